/*
 * Turns one collected dial attempt into a line of the data file, and finds where the last complete
 * line of such a file ends. Formatting works on UTF-8 text and the search on the file's UTF-16LE
 * bytes, so the two must agree on the "\r\n" that closes a record.
 */
#include "agent/QualityRecord.h"

#include <array>

#include "platform/system/TextFormat.h"

namespace corvane {

std::string FormatRecordTime(const SystemTime& t) {
  return Format("%d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.milliseconds);
}

std::int32_t ConnectionSeconds(const SystemTime& start, const SystemTime& stop) {
  // The times count units of 100 ns. Both are made signed before the subtraction, so a stop before
  // the start gives a negative result: -19000000 units become -1 second.
  const auto difference =
      static_cast<std::int64_t>(ToFileTime(stop)) - static_cast<std::int64_t>(ToFileTime(start));
  return static_cast<std::int32_t>(difference / 10000000);
}

std::string FormatQualityRecord(const QualityRecord& r) {
  auto time = [](const std::optional<SystemTime>& t) {
    return t ? FormatRecordTime(*t) : std::string();
  };
  std::string connectionTime;
  // Stays empty when either end is missing, so an unknown duration does not read as 0.
  if (r.dialStart && r.stop) connectionTime = Format("%d", ConnectionSeconds(*r.dialStart, *r.stop));

  // A field is known by its position alone, so the empty strings hold places. With fewer than 39
  // entries this would still compile, the missing ones becoming empty fields at the end.
  const std::array<std::string, 39> fields = {
      r.userName,                                  // 1
      r.systemVersion,                             // 2
      r.agentVersion,                              // 3
      "",                                          // 4
      r.deviceName,                                // 5
      r.deviceType,                                // 6
      "", "", "",                                  // 7-9
      r.entryCountry,                              // 10
      r.entryAreaCode,                             // 11
      r.entryPhoneNumber,                          // 12
      r.accessPointId,                             // 13
      r.entryScript,                               // 14
      r.dialKind,                                  // 15
      Format("%d", r.softwareCompression),         // 16
      Format("%d", r.lcpExtensions),               // 17
      time(r.dialStart),                           // 18
      time(r.stop),                                // 19
      connectionTime,                              // 20
      "", "", "", "", "", "", "", "", "",          // 21-29
      Format("%d", r.errorCode),                   // 30
      r.dialerVersion,                             // 31
      r.profileId,                                 // 32
      r.fullUserName,                              // 33
      r.modemNumber,                               // 34
      time(r.negotiation),                         // 35
      r.accessPointType,                           // 36
      r.countryCode,                               // 37
      r.regionCode,                                // 38
      r.city,                                      // 39
  };
  std::string line = "\"";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += "\",\"";
    line += fields[i];
  }
  line += "\"\r\n";
  return line;
}

std::size_t WholeRecordBytes(std::string_view bytes) {
  static constexpr std::string_view kRecordEnd("\r\0\n\0", 4);
  for (std::size_t at = bytes.rfind(kRecordEnd); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : bytes.rfind(kRecordEnd, at - 1)) {
    // The same four bytes can also straddle units: 41 0D 00 0A 00 42 matches at offset 1, in the
    // middle of three other characters. Such a match is passed over and the search goes on towards
    // the start.
    if (at % 2 == 0) return at + kRecordEnd.size();
  }
  return 0;
}

}  // namespace corvane
