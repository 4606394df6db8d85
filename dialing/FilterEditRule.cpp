#include "dialing/FilterEditRule.h"

namespace corvane {

namespace {

// Lower-case letters of ASCII and Latin-1 that have an upper-case form there.
char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

}  // namespace

FilterEditOutcome FilterEditChar(int mode, char32_t typed) {
  switch (mode) {
    case static_cast<int>(FilterEditMode::DigitsOnly):
      if ((typed >= U'0' && typed <= U'9') || typed == kBackspace) return {true, typed, false};
      return {false, 0, true};
    case static_cast<int>(FilterEditMode::UpperCase):
      return {true, UpperOf(typed), false};
    default:
      return {false, 0, false};
  }
}

}  // namespace corvane
