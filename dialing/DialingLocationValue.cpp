/*
 * Swaps the platform's dialing location for the one a call needs and puts the old one back
 * afterwards. WriteDialingLocation copies the stored bytes into the caller's SavedDialingLocation
 * before overwriting them, and RestoreDialingLocation uses up that copy, so both have to be given
 * the same object.
 */
#include "dialing/DialingLocationValue.h"

#include <optional>
#include <string_view>

#include "phonebook/PopRecord.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/Utf8.h"

namespace corvane {

namespace {

constexpr std::size_t kMaxLocationNameChars = 127;
constexpr std::string_view kDefaultLocationName = "Work";

// The first string of a multi-string value's UTF-16LE bytes.
std::string FirstString(std::string_view bytes) {
  // Advances by whole UTF-16 units, because the zero high byte of an ASCII letter is no
  // terminator. Without a terminator an odd last byte is left out.
  std::size_t end = 0;
  while (end + 1 < bytes.size() && (bytes[end] != '\0' || bytes[end + 1] != '\0')) end += 2;
  return Utf16LeBytesToUtf8(bytes.substr(0, end));
}

void AppendString(std::u16string& list, std::string_view utf8) {
  list += Utf8ToUtf16(utf8);
  list += u'\0';
}

std::string ToLittleEndianBytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace

int WriteDialingLocation(RegistryHive& hive, const DialLocation& location, const PopRecord& pop,
                         SavedDialingLocation& saved) {
  if (!hive.OpenKey(kDialingLocationsKey, false)) return 0;

  std::string name(kDefaultLocationName);
  // Cleared before the query so that, when no value is stored, bytes from an earlier call cannot
  // be restored.
  saved.Clear();
  if (std::optional<RegValue> current = hive.QueryValue(kDialingLocationsKey, kDialingLocationValue)) {
    // A value that does not fit the saved buffer could not be put back after
    // the call; overwriting it would lose the user's location.
    if (current->data.size() > kMaxDialingLocationBytes) return 0;
    saved.bytes = current->data;
    name = std::string(FirstChars(FirstString(current->data), kMaxLocationNameChars));
  }

  const std::string dialPattern = location.access + "g";
  std::u16string list;
  AppendString(list, name);
  AppendString(list, dialPattern);
  AppendString(list, dialPattern);
  AppendString(list, dialPattern);
  AppendString(list, pop.AREA_CODE());
  AppendString(list, location.callWaiting);
  AppendString(list, "1");
  AppendString(list, location.tonePulse == 1 ? "1" : "");
  list += u'\0';
  list += u'\0';

  RegValue value{RegType::MultiString, ToLittleEndianBytes(list)};
  // The limit counts bytes: a 200-digit access prefix makes three strings of 202 units with "g"
  // and NUL, already 1212 bytes.
  if (value.data.size() > kMaxDialingLocationBytes) return 0;
  return hive.SetValue(kDialingLocationsKey, kDialingLocationValue, value) ? 1 : 0;
}

bool RestoreDialingLocation(RegistryHive& hive, SavedDialingLocation& saved) {
  if (saved.Size() == 0) return false;
  bool written = false;
  if (hive.OpenKey(kDialingLocationsKey, false)) {
    written = hive.SetValue(kDialingLocationsKey, kDialingLocationValue,
                            RegValue{RegType::MultiString, saved.bytes});
  }
  // Emptied whether or not the store succeeded, so a second call returns false.
  saved.Clear();
  return written;
}

}  // namespace corvane
