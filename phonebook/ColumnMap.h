#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The 28 columns of the phonebook file, in their standard order.
enum class PopColumn : std::uint8_t {
  COUNTRY, REGION, CITY, AREA_CODE, PHONE_NUMBER, POP, SCRIPT, PREFIX, SUFFIX, DOW,
  TIME_START, TIME_END, USAGE_START, USAGE_END, PRICE, MAX_SPEED, ISDN, PAP, CHAP,
  STATIC_DNS, DNS_IP, QOS, SUPPORT_PHONE, SUPPORT_MESG, ALL_CITY, SORT_ORDER, MEDIA,
  BILL_CODE
};
inline constexpr int kPopColumnCount = 28;

// The column of a header name (exact, case-sensitive); none for other names.
std::optional<PopColumn> PopColumnByName(std::string_view name);
// The header name of a column.
std::string_view PopColumnName(PopColumn column);

// For every column, the field position of a data row it is read from.
// Standard order (column i from position i) until a "#HDR" line remaps it.
class ColumnMap {
 public:
  ColumnMap() { Reset(); }
  void Reset();
  // A header's field at `position` names `name`: that column is read from
  // `position` from now on. A name that is no column changes nothing.
  void Assign(std::string_view name, int position);
  int Position(PopColumn column) const { return positions_[static_cast<int>(column)]; }

 private:
  std::array<std::uint8_t, kPopColumnCount> positions_;
};

}  // namespace corvane
