#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Text inside the programs is UTF-8; a "character" is a Unicode code point.

// Number of code points in valid UTF-8.
std::size_t CharCount(std::string_view utf8);
// The first `n` characters of `utf8` (the whole text when it is shorter).
std::string_view FirstChars(std::string_view utf8, std::size_t n);
// The last `n` characters of `utf8`.
std::string_view LastChars(std::string_view utf8, std::size_t n);
// Decodes possibly invalid UTF-8; every invalid byte becomes U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// UTF-16LE bytes (no byte-order mark, no terminator) and back.
std::string Utf8ToUtf16LeBytes(std::string_view utf8);
std::string Utf16LeBytesToUtf8(std::string_view bytes);

// Decodes the character at the start of `bytes` into `codePoint` and returns
// how many bytes it took. An invalid or truncated sequence gives U+FFFD and
// takes one byte, so every invalid byte becomes one U+FFFD. 0 for empty input.
std::size_t DecodeUtf8(std::string_view bytes, char32_t& codePoint);
// Appends the UTF-8 form of `codePoint` (U+FFFD for a surrogate or a value
// past U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace corvane
