#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Formats with a printf-style text ("%s", "%d", "%ld", "%u", "%x", "%02d" ...).
// The format must be a constant; the compiler checks the arguments against it.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Format with the arguments as a va_list (left as vsnprintf leaves it).
std::string FormatList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The leading-number conversion: optional leading blanks and sign, then
// digits; conversion stops at the first other character; no digits gives 0.
// Saturates at the limits of int.
int ReadLeadingInt(std::string_view text);

// `text` without the blanks and tabs at its start, and without the blanks,
// tabs and line-end characters at its end: a line of a configuration file
// ready for parsing.
std::string_view TrimLine(std::string_view text);

// ASCII case-insensitive comparison; other characters compare exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Whether `s` begins with `prefix`, compared as EqualsNoCase does.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
int CompareNoCase(std::string_view a, std::string_view b);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

}  // namespace corvane
