/*
 * Table test of FilterEditChar: each row gives a mode, one typed character and the complete
 * outcome expected. Mode 0 passes digits and backspace, mode 1 passes characters in upper case
 * where they have one, and modes 2 and -1 accept nothing.
 */
#include "dialing/FilterEditRule.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FilterEditRuleTest, ModesTable) {
  struct Case {
    int mode;
    char32_t typed;
    FilterEditOutcome expected;
  } cases[] = {
      {0, U'0', {true, U'0', false}},
      {0, U'9', {true, U'9', false}},
      {0, kBackspace, {true, kBackspace, false}},
      {0, U'a', {false, 0, true}},
      {0, U'-', {false, 0, true}},
      {0, U' ', {false, 0, true}},
      {0, 0x0663, {false, 0, true}},  // a digit of another script
      {1, U'a', {true, U'A', false}},
      {1, U'z', {true, U'Z', false}},
      {1, U'Q', {true, U'Q', false}},
      {1, U'5', {true, U'5', false}},
      {1, 0xE9, {true, 0xC9, false}},  // é
      {1, 0xF7, {true, 0xF7, false}},  // ÷ has no upper case
      {2, U'5', {false, 0, false}},
      {-1, U'a', {false, 0, false}},
  };
  // The cast prints the code point as a number, since C++20 streams do not accept char32_t
  // directly.
  for (const Case& c : cases) {
    EXPECT_EQ(FilterEditChar(c.mode, c.typed), c.expected)
        << "mode " << c.mode << " char " << static_cast<unsigned>(c.typed);
  }
}

}  // namespace
}  // namespace corvane
