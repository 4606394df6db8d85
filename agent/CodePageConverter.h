#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// Conversions between the programs' text (UTF-8) and the handheld's code
// pages ("OEM" and "ANSI", given by number as the handheld numbers them:
// 437, 850, 932, 1252, 65001 ...). The single-byte code pages of
// TableCodePages go through a table made from iconv's own mapping of their
// 256 bytes, which gives iconv's bytes without its cost per character; the
// others go through iconv.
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

  // The code pages converted through a table: single-byte, stateless, each
  // byte one character and each character at most one byte. A table is
  // made on first use; a code page that iconv does not know, or whose bytes
  // turn out not to form such a table, goes through iconv.
  static std::span<const unsigned> TableCodePages();
  // Whether `codePage` is converted through its table (made now if need be).
  static bool ConvertsByTable(unsigned codePage);

  // The same conversions through iconv alone, for every code page: what the
  // tables give, byte for byte.
  struct ThroughIconv {
    static std::optional<std::string> FromUtf8(std::string_view utf8, unsigned codePage);
    static std::optional<std::string> FromUtf16Le(std::string_view utf16le, unsigned codePage);
    static std::optional<std::string> ToUtf8(std::string_view bytes, unsigned codePage);
  };
};

}  // namespace corvane
