#include "agent/CodePageConverter.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <random>

#include "platform/system/Utf8.h"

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

// iconv's bytes for each character of the basic plane but the surrogates
// and the line feed, in order, "?" for one the code page lacks: each
// character goes with a line feed after it, which //IGNORE keeps alone where
// it leaves the character out.
std::string IconvBytesOfTheBasicPlane(unsigned codePage) {
  std::string in;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u == '\n') continue;
    in += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8), '\n', '\0'};
  }
  const iconv_t cd = ::iconv_open((CodePageConverter::IconvName(codePage) + "//IGNORE").c_str(), "UTF-16LE");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(in.size(), '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  // //IGNORE stops now and then with EILSEQ after leaving something out.
  while (inLeft > 0 && ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) &&
         errno == EILSEQ) {
  }
  ::iconv_close(cd);
  EXPECT_EQ(inLeft, 0u);
  out.resize(static_cast<std::size_t>(outPtr - out.data()));
  std::string bytes;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    bytes += end == at ? std::string("?") : out.substr(at, end - at);
  return bytes;
}

// The tables give iconv's bytes: for every byte of each code page, every
// character of the basic plane, characters beyond it, lone surrogates and
// malformed UTF-8.
TEST(CodePageConverter, TablesGiveIconvsBytes) {
  using Iconv = CodePageConverter::ThroughIconv;
  std::string allBytes;
  for (unsigned b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  std::string plane16, plane8;
  for (unsigned u = 0; u < 0x10000; ++u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u == '\n') continue;
    plane16 += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  }
  plane8 = Utf16LeBytesToUtf8(plane16);
  // Surrogates alone, in pairs, reversed and at the end; characters beyond
  // the basic plane.
  const std::string surrogates = std::string(
                                     "\x00\xD8"
                                     "a\x00"
                                     "\x00\xDC"
                                     "\x00\xDC\x00\xD8"
                                     "\x3D\xD8\x00\xDE",
                                     14) +
                                 Utf8ToUtf16LeBytes("\xF4\x8F\xBF\xBF") + std::string("\xFF\xDB", 2);
  // Malformed UTF-8: overlong forms, surrogates, stray and cut-off bytes.
  std::vector<std::string> malformed = {"\xC0\x81",
                                        "\xC1\xBF",
                                        "\xE0\x80\x80",
                                        "\xE0\x9F\xBF",
                                        "\xED\xA0\x80",
                                        "\xF0\x80\x80\x80",
                                        "\xF4\x90\x80\x80",
                                        "\xF5\x80",
                                        "\x80",
                                        "\xE9",
                                        "\xE2\x82",
                                        "a\xC3",
                                        "\xF0\x9F\x98\x80",
                                        std::string(1, '\0') + "x"};
  std::mt19937 random(7);
  const unsigned char alphabet[] = {0x41, 0x7F, 0x80, 0xA0, 0xBF, 0xC2, 0xC3, 0xC0,
                                    0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xFF};
  for (int i = 0; i < 300; ++i) {
    std::string text;
    for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) text += static_cast<char>(alphabet[random() % 15]);
    malformed.push_back(text);
  }

  for (const unsigned codePage : CodePageConverter::TableCodePages()) {
    SCOPED_TRACE(codePage);
    ASSERT_TRUE(CodePageConverter::ConvertsByTable(codePage));
    EXPECT_EQ(CodePageConverter::ToUtf8(allBytes, codePage), Iconv::ToUtf8(allBytes, codePage));
    for (unsigned b = 0; b < 256; ++b) {
      const std::string text = Iconv::ToUtf8(std::string(1, static_cast<char>(b)), codePage).value();
      EXPECT_EQ(CodePageConverter::FromUtf8(text, codePage), Iconv::FromUtf8(text, codePage)) << b;
      EXPECT_EQ(CodePageConverter::FromUtf16Le(Utf8ToUtf16LeBytes(text), codePage),
                Iconv::FromUtf16Le(Utf8ToUtf16LeBytes(text), codePage))
          << b;
    }
    const std::string plane = IconvBytesOfTheBasicPlane(codePage);
    EXPECT_EQ(CodePageConverter::FromUtf16Le(plane16, codePage), plane);
    EXPECT_EQ(CodePageConverter::FromUtf8(plane8, codePage), plane);
    EXPECT_EQ(CodePageConverter::FromUtf16Le(surrogates, codePage), Iconv::FromUtf16Le(surrogates, codePage));
    for (const std::string& text : malformed)
      ASSERT_EQ(CodePageConverter::FromUtf8(text, codePage), Iconv::FromUtf8(text, codePage)) << text;
  }
  // The multi-byte code pages go through iconv.
  EXPECT_FALSE(CodePageConverter::ConvertsByTable(932));
  EXPECT_FALSE(CodePageConverter::ConvertsByTable(65001));
}

}  // namespace
}  // namespace corvane
