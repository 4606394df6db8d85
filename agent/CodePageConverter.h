#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Conversions between the programs' text (UTF-8) and the handheld's code
// pages ("OEM" and "ANSI", given by number as the handheld numbers them:
// 437, 850, 932, 1252, 65001 ...), through iconv.
class CodePageConverter {
 public:
  // The iconv name of a code page: "UTF-8" for 65001, "CP<n>" otherwise.
  static std::string IconvName(unsigned codePage);

  // Text into the code page; a character the code page lacks becomes "?".
  // nullopt when the code page is unknown.
  static std::optional<std::string> FromUtf8(std::string_view utf8, unsigned codePage);

  // UTF-16LE bytes (whole units) into the code page in one pass, as
  // FromUtf8 of their UTF-8 would give: a lone surrogate is U+FFFD, a
  // character the code page lacks "?". nullopt when the code page is unknown.
  static std::optional<std::string> FromUtf16Le(std::string_view utf16le, unsigned codePage);

  // Bytes of the code page into text; a byte sequence that is not valid in
  // it becomes U+FFFD. nullopt when the code page is unknown.
  static std::optional<std::string> ToUtf8(std::string_view bytes, unsigned codePage);
};

}  // namespace corvane
