/*
 * Checks counting and cutting by code point, the replacement of invalid bytes, and the way to
 * UTF-16 and back, with expected results written as explicit bytes or units.
 */
#include "platform/system/Utf8.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Utf8, CountsAndCutsByCodePoint) {
  // The five characters take 1, 2, 3, 4 and 1 bytes, so every UTF-8 length is covered and a cut by
  // bytes would show.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(CharCount(text), 5u);
  EXPECT_EQ(FirstChars(text, 2), "a\xC3\xA9");
  EXPECT_EQ(FirstChars(text, 9), text);
  EXPECT_EQ(FirstChars(text, 0), "");
  EXPECT_EQ(LastChars(text, 2), "\xF0\x9F\x98\x80z");
  EXPECT_EQ(LastChars(text, 9), text);
  EXPECT_EQ(LastChars(text, 0), "");
}

TEST(Utf8, EveryInvalidByteBecomesReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  // Some literals are split, as in "\xFF" "b", because a hex escape takes in every hex digit that
  // follows it.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC0\xAF", r + r},            // overlong "/"
      {"\xED\xA0\x80", r + r + r},    // surrogate
      {"\xE2\x82" "A", r + r + "A"},  // truncated sequence
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80", r},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}

TEST(Utf8, Utf16RoundTripWithSurrogatePairs) {
  const std::string text = "x\xC3\xA9\xF0\x9F\x98\x80";
  std::u16string units = Utf8ToUtf16(text);
  EXPECT_EQ(units, (std::u16string{u'x', 0xE9, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(units), text);
  std::string le = Utf8ToUtf16LeBytes("A\xC3\xA9");
  // The length is given because the text contains NUL bytes.
  EXPECT_EQ(le, std::string("A\0\xE9\0", 4));
  EXPECT_EQ(Utf16LeBytesToUtf8(le), "A\xC3\xA9");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD" "a");  // lone surrogate
  EXPECT_EQ(Utf16LeBytesToUtf8(std::string("A\0B", 3)), "A\xEF\xBF\xBD");    // stray byte
}

}  // namespace
}  // namespace corvane
