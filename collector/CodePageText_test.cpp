#include "collector/CodePageText.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CodePageTextTest, DecodesTheOemCodePages) {
  EXPECT_EQ(CodePageToUtf8("Jos\x82 M\x81ller", 437), "Jos\xC3\xA9 M\xC3\xBCller");
  EXPECT_EQ(CodePageToUtf8("\x82", 1252), "\xE2\x80\x9A");
  EXPECT_EQ(CodePageToUtf8("\x83\x65", 932), "\xE3\x83\x86");  // a katakana letter
  EXPECT_EQ(CodePageToUtf8("plain", 850), "plain");
  EXPECT_EQ(CodePageToUtf8(std::string(10000, 'a'), 437)->size(), 10000u);
  EXPECT_FALSE(CodePageToUtf8("x", 99999));
  EXPECT_FALSE(CodePageToUtf8("\x81", 932));  // a lead byte without its trail byte
}

}  // namespace
}  // namespace corvane
