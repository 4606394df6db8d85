/*
 * Checks formatting, number reading and ASCII case handling on small sets of inputs, and the
 * dotted text of an IP address.
 */
#include "platform/system/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/system/IpAddress.h"

namespace corvane {
namespace {

TEST(TextFormat, FormatsShortAndLongTexts) {
  EXPECT_EQ(Format("Ras Error %d : %s", 691, "ERROR_AUTHENTICATION_FAILURE"),
            "Ras Error 691 : ERROR_AUTHENTICATION_FAILURE");
  EXPECT_EQ(Format("%02d:%02d %x %ld %u", 5, 7, 255, -3L, 4u), "05:07 ff -3 4");
  // With the brackets this makes 1002 characters, more than Format's 256-byte buffer, so the
  // second formatting pass runs.
  std::string longText(1000, 'q');
  EXPECT_EQ(Format("<%s>", longText.c_str()), "<" + longText + ">");
}

// Blanks are skipped only before the sign, so "- 5" stops before any digit and gives 0. The
// eleven-digit values saturate instead of wrapping.
TEST(TextFormat, ReadLeadingInt) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12abc", 12}, {"abc", 0},       {"", 0},          {"-5", -5},
      {"  +7", 7},   {"\t42 ", 42},    {"- 5", 0},       {"60", 60},
      {"99999999999", INT_MAX},        {"-99999999999", INT_MIN},
      {"-2147483648", INT_MIN},        {"1 2", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLeadingInt(c.text), c.value) << c.text;
}

TEST(TextFormat, AsciiCaseOnly) {
  EXPECT_TRUE(EqualsNoCase("MoDeM", "modem"));
  EXPECT_FALSE(EqualsNoCase("modem", "modem "));
  EXPECT_FALSE(EqualsNoCase("\xC3\xA9", "\xC3\x89"));  // é and É differ
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  // When one text is the start of the other, the longer one sorts after it.
  EXPECT_GT(CompareNoCase("abc", "AB"), 0);
  EXPECT_EQ(AsciiLower("ISDN-\xC3\x89"), "isdn-\xC3\x89");
  EXPECT_EQ(AsciiUpper("isdn"), "ISDN");
}

TEST(IpAddress, DottedText) {
  EXPECT_EQ((IpAddress{{10, 0, 255, 1}}).ToString(), "10.0.255.1");
  EXPECT_TRUE(IpAddress{}.IsZero());
}

}  // namespace
}  // namespace corvane
