#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/Clock.h"

namespace corvane {

inline constexpr const char* kAgentVersion = "Nxr_CE 3.01";
inline constexpr const char* kDialKindRegular = "Regular";

// One dial attempt as the report run collects it. Everything starts empty or
// zero; the times carry their present flag as optional.
struct QualityRecord {
  std::string userName;
  std::string fullUserName;
  std::string dialerVersion;
  std::string profileId;
  std::string accessPointId;
  std::string modemNumber;
  std::string accessPointType;
  std::string countryCode;
  std::string regionCode;
  std::string city;
  std::int32_t errorCode = 0;
  std::string systemVersion;
  std::string agentVersion;
  std::string deviceName;
  std::string deviceType;
  std::string entryCountry;
  std::string entryAreaCode;
  std::string entryPhoneNumber;
  std::string entryScript;
  int softwareCompression = 0;
  int lcpExtensions = 0;
  std::string dialKind;
  std::optional<SystemTime> dialStart;
  std::optional<SystemTime> negotiation;
  std::optional<SystemTime> stop;
};

// "%d-%02d-%02d %02d:%02d:%02d.%02d": 5 ms gives ".05", 123 ms ".123".
std::string FormatRecordTime(const SystemTime& time);

// Whole seconds from `start` to `stop`, truncated toward zero, as a signed
// 32-bit number.
std::int32_t ConnectionSeconds(const SystemTime& start, const SystemTime& stop);

// The record as one line of the data file (UTF-8 here; the file holds
// UTF-16LE): 39 double-quoted fields separated by commas, then "\r\n".
// Quotes and commas inside values are written as they are: the servlet
// reads the file this way.
std::string FormatQualityRecord(const QualityRecord& record);

// How many bytes at the start of a data file (UTF-16LE) are whole records:
// up to and including the last record end, "\r\n" on a UTF-16 unit boundary.
// What follows is the beginning of a record whose writer was killed inside
// its write (the kernel stops a write at a page boundary for a fatal signal).
std::size_t WholeRecordBytes(std::string_view dataFileBytes);

}  // namespace corvane
