#pragma once

#include <cstddef>
#include <string>

#include "platform/remote/LineDialingLocation.h"
#include "settings/DialLocation.h"

namespace corvane {

class PopRecord;
class RegistryHive;

// The user's value as it was before a call, byte for byte; empty means there
// is nothing to restore.
struct SavedDialingLocation {
  std::string bytes;
  std::size_t Size() const { return bytes.size(); }
  void Clear() { bytes.clear(); }
};

// Saves the current value into `saved` and writes the location a dial from
// `location` to `pop` needs: the stored location's name (its first string, at
// most 127 characters; "Work" when there is no value), the dial prefix
// followed by "g" three times, the access point's AREA_CODE, the call-waiting
// code, "1", and "1" for pulse dialing (else empty), each string ended by a
// NUL, then two more NULs.
//
// Returns 1 when the value was written, else 0: the key cannot be opened, the
// store fails, or a value would exceed 1024 bytes. A stored value longer than
// 1024 bytes cannot be saved for the restore and is left alone; a new value
// longer than 1024 bytes is not written (the saved value stays for the restore).
int WriteDialingLocation(RegistryHive& hive, const DialLocation& location, const PopRecord& pop,
                         SavedDialingLocation& saved);

// Writes the saved bytes back as value "0" (multi-string type), exactly as
// they were read, and empties `saved`. Nothing happens when `saved` is empty.
// True when the value was written.
bool RestoreDialingLocation(RegistryHive& hive, SavedDialingLocation& saved);

}  // namespace corvane
