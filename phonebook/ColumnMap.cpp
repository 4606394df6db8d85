/*
 * Links header names to columns and columns to row positions: a name's index in one table is the
 * column's number, which also selects the position that Assign overwrites.
 */
#include "phonebook/ColumnMap.h"

namespace corvane {

namespace {

// Must keep the order of PopColumn, since indexes are cast to the enum and back.
constexpr std::string_view kNames[kPopColumnCount] = {
    "COUNTRY",   "REGION",     "CITY",     "AREA_CODE",     "PHONE_NUMBER", "POP",
    "SCRIPT",    "PREFIX",     "SUFFIX",   "DOW",           "TIME_START",   "TIME_END",
    "USAGE_START", "USAGE_END", "PRICE",   "MAX_SPEED",     "ISDN",         "PAP",
    "CHAP",      "STATIC_DNS", "DNS_IP",   "QOS",           "SUPPORT_PHONE", "SUPPORT_MESG",
    "ALL_CITY",  "SORT_ORDER", "MEDIA",    "BILL_CODE"};

}  // namespace

std::optional<PopColumn> PopColumnByName(std::string_view name) {
  for (int i = 0; i < kPopColumnCount; ++i) {
    if (kNames[i] == name) return static_cast<PopColumn>(i);
  }
  return std::nullopt;
}

std::string_view PopColumnName(PopColumn column) { return kNames[static_cast<int>(column)]; }

void ColumnMap::Reset() {
  for (int i = 0; i < kPopColumnCount; ++i) positions_[i] = static_cast<std::uint8_t>(i);
}

void ColumnMap::Assign(std::string_view name, int position) {
  // Data rows are read with at least 28 fields, so only positions 0..27 can
  // be honoured.
  if (position < 0 || position >= kPopColumnCount) return;
  // Other columns do not move: CITY at position 5 sets slot 2 to 5, and POP still reads position 5
  // too.
  if (auto column = PopColumnByName(name)) {
    positions_[static_cast<int>(*column)] = static_cast<std::uint8_t>(position);
  }
}

}  // namespace corvane
