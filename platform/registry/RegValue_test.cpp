/*
 * Pins down the byte layout RegValue produces and how its readers treat data that is cut short,
 * overlong or of another type. Expected bytes are written as s literals, since a plain literal
 * would stop at its first NUL.
 */
#include <gtest/gtest.h>

#include "platform/registry/RegistryHive.h"

namespace corvane {
namespace {

using namespace std::string_literals;

TEST(RegValueTest, StringsAreUtf16LeWithTerminator) {
  RegValue v = RegValue::String("A\xC3\xA9");  // "Aé"
  EXPECT_EQ(v.type, RegType::String);
  // The two UTF-8 bytes C3 A9 become the single unit E9 00, followed by the terminator.
  EXPECT_EQ(v.data, "A\0\xE9\0\0\0"s);
  EXPECT_EQ(v.AsString(), "A\xC3\xA9");
  EXPECT_EQ(RegValue::String("").data, "\0\0"s);
}

TEST(RegValueTest, TextEndsAtFirstTerminatorAndToleratesMissingOne) {
  struct Case {
    std::string data;
    std::string text;
  } cases[] = {
      {"a\0b\0\0\0"s, "ab"},
      {"a\0\0\0b\0\0\0"s, "a"},  // stops at the first terminator
      {"a\0b\0"s, "ab"},         // unterminated
      {"a\0b"s, "a"},            // odd trailing byte ignored
      {""s, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((RegValue{RegType::String, c.data}.AsString()), c.text);
    // Expandable text must read exactly like plain text.
    EXPECT_EQ((RegValue{RegType::ExpandString, c.data}.AsString()), c.text);
  }
}

TEST(RegValueTest, DwordIsLittleEndian) {
  RegValue v = RegValue::Dword(0x12345678);
  EXPECT_EQ(v.data, "\x78\x56\x34\x12"s);
  EXPECT_EQ(v.AsDword(), 0x12345678u);
  // All bits set catches sign extension while the bytes are put back together.
  EXPECT_EQ(RegValue::Dword(0xFFFFFFFF).AsDword(), 0xFFFFFFFFu);
  // Three bytes are refused, not padded to four.
  EXPECT_EQ((RegValue{RegType::Dword, "\1\2\3"s}.AsDword()), std::nullopt);
}

TEST(RegValueTest, MultiStringEndsWithEmptyString) {
  RegValue v = RegValue::MultiString({"ab", "c"});
  EXPECT_EQ(v.data, "a\0b\0\0\0c\0\0\0\0\0"s);
  EXPECT_EQ(v.AsMultiString(), (std::vector<std::string>{"ab", "c"}));
  // An empty list is just the closing NUL, which reads back as no strings, not as one empty
  // string.
  EXPECT_EQ(RegValue::MultiString({}).data, "\0\0"s);
  EXPECT_EQ(RegValue::MultiString({}).AsMultiString(), std::vector<std::string>{});
  // Strings after the empty one are not part of the list; a missing final
  // terminator still gives the last string.
  EXPECT_EQ((RegValue{RegType::MultiString, "a\0\0\0\0\0b\0\0\0"s}.AsMultiString()),
            std::vector<std::string>{"a"});
  EXPECT_EQ((RegValue{RegType::MultiString, "a\0\0\0b\0"s}.AsMultiString()),
            (std::vector<std::string>{"a", "b"}));
}

TEST(RegValueTest, TypedReadsRefuseOtherTypes) {
  RegValue dword = RegValue::Dword(1);
  RegValue text = RegValue::String("1");
  EXPECT_EQ(dword.AsString(), std::nullopt);
  EXPECT_EQ(dword.AsMultiString(), std::nullopt);
  EXPECT_EQ(text.AsDword(), std::nullopt);
  // The type decides, so binary data is refused whatever its bytes hold.
  EXPECT_EQ(RegValue::Binary("x").AsString(), std::nullopt);
}

}  // namespace
}  // namespace corvane
