/*
 * Checks the conversions in both directions against exact bytes, including characters a code page
 * lacks, invalid input and an unknown page number.
 */
#include "agent/CodePageConverter.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CodePageConverter, FromTextMissingCharactersBecomeQuestionMarks) {
  struct {
    unsigned codePage;
    const char* text;
    std::string bytes;
  } cases[] = {
      {437, "José €5", "Jos\x82 ?5"},
      {1252, "José €5", "Jos\xE9 \x80" "5"},
      {932, "山田 é", "\x8E\x52\x93\x63 ?"},
      {65001, "山😀", "山😀"},
      {437, "a\xFF" "b", "a?b"},  // a stray byte of the programs' own text
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodePageConverter::FromUtf8(c.text, c.codePage), c.bytes) << c.codePage << " " << c.text;
}

TEST(CodePageConverter, ToTextInvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(CodePageConverter::ToUtf8("HTTP/1.0 200 \x80", 1252), "HTTP/1.0 200 €");
  // 0x8E 0x52 is one two-byte character, while 0x81 is a lead byte with nothing after it, so that
  // single byte is skipped and becomes one U+FFFD.
  EXPECT_EQ(CodePageConverter::ToUtf8("\x8E\x52\x81", 932), "山\xEF\xBF\xBD");
}

TEST(CodePageConverter, UnknownCodePage) {
  EXPECT_EQ(CodePageConverter::FromUtf8("x", 99999), std::nullopt);
  EXPECT_EQ(CodePageConverter::ToUtf8("x", 99999), std::nullopt);
}

}  // namespace
}  // namespace corvane
