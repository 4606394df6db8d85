/*
 * Converts between C++ values and the raw bytes a registry value stores: UTF-16LE text with 16-bit
 * NULs, or a four-byte little-endian number. The factories add the terminators, while the readers
 * check the type first and, for text, split at the NULs, so they also cope with data the factories
 * would not produce.
 */
#include <cstring>

#include "platform/registry/RegistryHive.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Built by count, because a "\0\0" literal would convert to an empty string.
const std::string kTerminator(2, '\0');

// Splits UTF-16LE bytes at each 16-bit NUL; a trailing odd byte is ignored.
// The piece after the last NUL (unterminated text) is returned last.
std::vector<std::string_view> SplitUtf16Strings(std::string_view bytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t i = 0;
  // Moves in whole units: in 61 00 00 00 the zeros at offsets 1 and 2 are no terminator, but those
  // at 2 and 3 are.
  for (; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
      pieces.push_back(bytes.substr(start, i - start));
      start = i + 2;
    }
  }
  // Runs even for empty input, so the result has at least one piece and AsString may call front().
  pieces.push_back(bytes.substr(start, i - start));
  return pieces;
}

}  // namespace

RegValue RegValue::String(std::string_view utf8) {
  return RegValue{RegType::String, Utf8ToUtf16LeBytes(utf8) + kTerminator};
}

RegValue RegValue::Dword(std::uint32_t n) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return RegValue{RegType::Dword, data};
}

RegValue RegValue::Binary(std::string_view bytes) {
  return RegValue{RegType::Binary, std::string(bytes)};
}

RegValue RegValue::MultiString(const std::vector<std::string>& utf8Strings) {
  std::string data;
  // An empty string in the list would read back as its end.
  for (const auto& s : utf8Strings) data += Utf8ToUtf16LeBytes(s) + kTerminator;
  data += kTerminator;
  return RegValue{RegType::MultiString, data};
}

std::optional<std::string> RegValue::AsString() const {
  if (type != RegType::String && type != RegType::ExpandString) return std::nullopt;
  return Utf16LeBytesToUtf8(SplitUtf16Strings(data).front());
}

std::optional<std::uint32_t> RegValue::AsDword() const {
  if (type != RegType::Dword || data.size() != 4) return std::nullopt;
  std::uint32_t n = 0;
  // Starts from the highest byte; the unsigned cast prevents sign extension.
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(data[i]);
  return n;
}

std::optional<std::vector<std::string>> RegValue::AsMultiString() const {
  if (type != RegType::MultiString) return std::nullopt;
  std::vector<std::string> strings;
  for (std::string_view piece : SplitUtf16Strings(data)) {
    if (piece.empty()) break;
    strings.push_back(Utf16LeBytesToUtf8(piece));
  }
  return strings;
}

}  // namespace corvane
