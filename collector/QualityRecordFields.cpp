#include "collector/QualityRecordFields.h"

#include "platform/system/Utf8.h"

namespace corvane {

const std::array<const char*, kQualityRecordFieldCount>& QualityRecordColumns() {
  static const std::array<const char*, kQualityRecordFieldCount> columns = {
      "user_name", "system_version", "agent_version", "", "device_name", "device_type", "", "", "",
      "entry_country", "entry_area_code", "entry_phone_number", "pop_id", "entry_script", "dial_kind",
      "sw_compression", "lcp_extensions", "dial_start", "stop_time", "connection_time",
      "", "", "", "", "", "", "", "", "",
      "error_code", "dialer_version", "profile_id", "full_user_name", "modem_phone", "negotiation_time",
      "pop_type", "country", "region", "city"};
  return columns;
}

std::size_t QualityRecordFieldLimit(std::size_t field) {
  // "%d" of a 32-bit number, and a time "%d-%02d-%02d %02d:%02d:%02d.%02d"
  // with room for a wide year.
  constexpr std::size_t kNumber = 11, kTime = 32;
  static const std::array<std::size_t, kQualityRecordFieldCount> limits = {
      256,  // user name
      200,  // system version: "WIN_CE %d.%d.%d" and the service pack's text
      32,   // agent version
      0,    //
      80,   // device name
      35,   // device type
      0,       0, 0,
      kNumber,  // entry country
      10,       // entry area code
      32,       // entry telephone number
      32,       // access-point ID
      260,      // entry script: a file name of the script path
      16,       // dial kind
      kNumber,  // software compression
      kNumber,  // LCP extensions
      kTime,    // dial start
      kTime,    // stop time
      kNumber,  // connection time
      0,       0, 0, 0, 0, 0, 0, 0, 0,
      kNumber,  // error code
      80,       // dialer version
      32,       // profile ID
      256,      // full user name
      32,       // modem telephone number
      kTime,    // negotiation time
      20,       // access-point type
      2,        // country code
      32,       // region code
      32,       // city
  };
  return field < limits.size() ? limits[field] : 0;
}

std::optional<std::size_t> OversizedField(const QualityRecordFields& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Bytes first: a field is never shorter in bytes than in characters.
    if (fields[i].size() > QualityRecordFieldLimit(i) && CharCount(fields[i]) > QualityRecordFieldLimit(i)) return i;
  }
  return std::nullopt;
}

namespace {

bool SplitLine(std::string_view line, QualityRecordFields& fields) {
  // The length check keeps a lone quote from counting as both the opening and the closing one.
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
  std::string_view inner = line.substr(1, line.size() - 2);
  std::size_t count = 0;
  for (;;) {
    // Stops before a 40th value would be written past the array.
    if (count == kQualityRecordFieldCount) return false;
    std::size_t sep = inner.find("\",\"");
    // Without a further separator, substr takes the whole rest as the last value.
    fields[count++] = std::string(inner.substr(0, sep));
    if (sep == std::string_view::npos) break;
    inner.remove_prefix(sep + 3);
  }
  return count == kQualityRecordFieldCount;
}

}  // namespace

std::optional<std::vector<QualityRecordFields>> SplitQualityRecords(std::string_view body) {
  std::vector<QualityRecordFields> records;
  while (!body.empty()) {
    // A line end inside a value would also end the record here.
    std::size_t end = body.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;  // a record cut short
    QualityRecordFields fields;
    if (!SplitLine(body.substr(0, end), fields)) return std::nullopt;
    records.push_back(std::move(fields));
    body.remove_prefix(end + 2);
  }
  return records;
}

}  // namespace corvane
