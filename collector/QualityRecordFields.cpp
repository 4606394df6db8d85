/*
 * Turns an upload body into records of 39 strings and names the column of each position.
 * SplitQualityRecords cuts the body at line ends and hands each line to SplitLine; one bad line
 * rejects the whole body, so callers never get part of an upload.
 */
#include "collector/QualityRecordFields.h"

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
