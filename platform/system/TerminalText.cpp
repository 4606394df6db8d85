/*
 * Copies runs of printable ASCII whole and takes what lies between them one character at a time,
 * either escaping it or writing it back as UTF-8.
 */
#include "platform/system/TerminalText.h"

#include "platform/system/Utf8.h"

namespace corvane {
namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static const char kHex[] = "0123456789abcdef";
  out += prefix;
  // The highest digit comes first: 0x9b with four digits gives "009b".
  for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
}

}  // namespace

void AppendTerminalText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII is appended in one piece: most text is.
    std::size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
           static_cast<unsigned char>(text[end]) < 0x7F)
      ++end;
    out.append(text.data() + i, end - i);
    if ((i = end) == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      AppendHex(out, "\\x", c, 2);
      ++i;
      continue;
    }
    // C1 is judged on the decoded character, because bytes 0x80 to 0x9F also occur inside ordinary
    // UTF-8 characters.
    char32_t cp;
    i += DecodeUtf8(text.substr(i), cp);
    if (cp >= 0x80 && cp < 0xA0)
      AppendHex(out, "\\u", cp, 4);
    else
      AppendUtf8(out, cp);
  }
}

std::string TerminalText(std::string_view text) {
  std::string out;
  AppendTerminalText(out, text);
  return out;
}

}  // namespace corvane
