#pragma once

namespace corvane {

// The filter of the dialer's filtering edit control, apart from the control.
// Mode 0 (digits only, every area-code box): digits and backspace pass, any
// other character is refused with the exclamation beep. Mode 1 (upper case):
// lower-case letters become upper case, everything else passes. Any other
// mode refuses every character, silently.
enum class FilterEditMode : int { DigitsOnly = 0, UpperCase = 1 };

struct FilterEditOutcome {
  bool accept = false;  // the character goes on to the control
  char32_t character = 0;  // the character that goes on (when accepted)
  bool beep = false;    // refused with the exclamation beep

  bool operator==(const FilterEditOutcome&) const = default;
};

inline constexpr char32_t kBackspace = 0x08;

FilterEditOutcome FilterEditChar(int mode, char32_t typed);

}  // namespace corvane
