#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryHive.h"

namespace corvane {

// The platform's dialing location, which every dial of a dial-up entry goes
// through: value "0" of this key under the current user, a multi-string of at
// most 1024 bytes (docs/EMULATOR.md, docs/LINUX-DIALING.md).
inline constexpr const char* kDialingLocationsKey = "ControlPanel\\Dial\\Locations";
inline constexpr const char* kDialingLocationValue = "0";
inline constexpr std::size_t kMaxDialingLocationBytes = 1024;

// What a dial takes from the value's strings: the dial prefix is the first
// dialing pattern (the second string) up to its last "g", which stands for
// the number (no "g": no prefix); the call-waiting code is the sixth string;
// pulse dialing when the eighth string is "1".
struct LineDialingLocation {
  std::string prefix;
  std::string callWaiting;
  bool pulse = false;
};

// The current location; nullopt when there is no multi-string value (a dial
// then uses the number as it stands, by tone).
std::optional<LineDialingLocation> ReadLineDialingLocation(RegistryHive& hive);

// What the line is dialled for `number`: the prefix and "," when there is a
// prefix, then the call-waiting code as stored, then the number; the prefix
// and the code lose their blanks, so that the result is the dialer's dial
// string with its blanks removed. The number is not changed.
std::string ApplyDialingLocation(const LineDialingLocation& location, std::string_view number);

// The location a device ships with: "Work", no prefix, no area code, no
// call-waiting code, country 1, tone dialing.
RegValue DefaultDialingLocationValue();

// Writes the default location when the key has no value "0", so that the
// dialer's rewrite of the value and its restore after a call have a value to
// work on. True when the value exists afterwards.
bool EnsureDialingLocation(RegistryHive& hive);

}  // namespace corvane
