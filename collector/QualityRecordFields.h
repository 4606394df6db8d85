#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The agent's quality record: 39 double-quoted fields separated by commas,
// ended by "\r\n". Quotes and commas inside a value are not escaped, so a
// record is split at the three characters `","` only.
inline constexpr std::size_t kQualityRecordFieldCount = 39;
using QualityRecordFields = std::array<std::string, kQualityRecordFieldCount>;

// The column name of each field, in record order; "" for the fields the agent
// always leaves empty.
const std::array<const char*, kQualityRecordFieldCount>& QualityRecordColumns();

// The most characters (code points) a field holds as the agent writes it: its
// command line's capacities (user name 256, access-point ID 32, country code
// 2, ...), the RAS values it cuts (device name 80, device type 35, area code
// 10, entry number 32), the widths of its numbers and times; 0 for the
// fields it always leaves empty.
std::size_t QualityRecordFieldLimit(std::size_t field);
// The first field of `fields` longer than its limit; nullopt when all fit.
std::optional<std::size_t> OversizedField(const QualityRecordFields& fields);

// The records of an upload body (already UTF-8). nullopt unless the body is
// whole records: every line begins and ends with a double quote, splits into
// exactly 39 fields and ends with "\r\n". An empty body is zero records.
std::optional<std::vector<QualityRecordFields>> SplitQualityRecords(std::string_view body);

}  // namespace corvane
