#include "platform/remote/LineDialingLocation.h"

#include <vector>

#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Every string of a multi-string value, empty ones included (the value's
// strings may be empty, so it cannot end at the first empty one).
std::vector<std::string> AllStrings(std::string_view bytes) {
  std::string text = Utf16LeBytesToUtf8(bytes.substr(0, bytes.size() & ~std::size_t{1}));
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '\0') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

std::optional<LineDialingLocation> ReadLineDialingLocation(RegistryHive& hive) {
  std::optional<RegValue> value = hive.QueryValue(kDialingLocationsKey, kDialingLocationValue);
  if (!value || value->type != RegType::MultiString) return std::nullopt;
  const std::vector<std::string> parts = AllStrings(value->data);
  LineDialingLocation location;
  if (parts.size() > 1) {
    const std::size_t g = parts[1].rfind('g');
    if (g != std::string::npos) location.prefix = parts[1].substr(0, g);
  }
  if (parts.size() > 5) location.callWaiting = parts[5];
  location.pulse = parts.size() > 7 && parts[7] == "1";
  return location;
}

std::string ApplyDialingLocation(const LineDialingLocation& location, std::string_view number) {
  std::string line;
  const std::string prefix = WithoutBlanks(location.prefix);
  if (!prefix.empty()) line += prefix + ",";
  line += WithoutBlanks(location.callWaiting);
  line += number;
  return line;
}

RegValue DefaultDialingLocationValue() {
  // Each string ended by a NUL, then two more, as the dialer writes its own.
  const std::string strings("Work\0g\0g\0g\0\0\0" "1\0\0\0\0", 18);
  return RegValue{RegType::MultiString, Utf8ToUtf16LeBytes(strings)};
}

bool EnsureDialingLocation(RegistryHive& hive) {
  RegistryHive::Transaction t(hive);
  if (hive.QueryValue(kDialingLocationsKey, kDialingLocationValue)) return true;
  const bool written = hive.OpenKey(kDialingLocationsKey, true) &&
                       hive.SetValue(kDialingLocationsKey, kDialingLocationValue, DefaultDialingLocationValue());
  return written && t.Commit();
}

}  // namespace corvane
