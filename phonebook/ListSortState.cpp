#include "phonebook/ListSortState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// ComparePops without its tie answers: 0 when the keys are all equal.
int CompareKeys(const PopRecord& a, const PopRecord& b, int column, const ListSortState& s) {
  const int d = s.direction;
  if (column == kSortByCity) {
    bool allA = a.ALL_CITY() != 0;
    bool allB = b.ALL_CITY() != 0;
    if (allA != allB) return allA ? s.allCityPlacement : -s.allCityPlacement;
    if (int c = a.CITY().compare(b.CITY())) return Sign(c) * d;
    if (a.SORT_ORDER() != b.SORT_ORDER()) return a.SORT_ORDER() < b.SORT_ORDER() ? -d : d;
    if (a.AreaCodeValue() != b.AreaCodeValue()) return a.AreaCodeValue() < b.AreaCodeValue() ? -1 : 1;
    return Sign(a.PHONE_NUMBER().compare(b.PHONE_NUMBER()));
  }
  if (column == kSortByNumber) {
    if (a.AreaCodeValue() != b.AreaCodeValue()) return a.AreaCodeValue() < b.AreaCodeValue() ? -d : d;
    return Sign(a.PHONE_NUMBER().compare(b.PHONE_NUMBER())) * d;
  }
  return 0;
}

}  // namespace

int ComparePops(const PopRecord& a, const PopRecord& b, int column, const ListSortState& state) {
  int c = CompareKeys(a, b, column, state);
  if (c != 0) return c;
  if (column == kSortByCity) return 1;
  if (column == kSortByNumber) return state.direction;
  return 0;
}

namespace {

// The leading bytes of a text as numbers that order like those bytes
// (missing bytes count as 0), and its length: equal heads of two texts that
// both fit in them are told apart by the length alone, as the shorter text
// is then the longer one's beginning. (A record's texts are shorter than
// 65536 bytes together.)

std::uint64_t BigEndianBytes(std::string_view text) {
  unsigned char bytes[8] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 8));
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = v << 8 | b;
  return v;
}

std::uint16_t SizeOf(std::string_view text) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), UINT16_MAX));
}

// A 32-bit value as an unsigned number of the same order.
std::uint64_t Biased(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

// Everything the sort compares, taken from the record once, so that the
// comparisons read the records only for texts longer than their heads:
// CITY's first 24 bytes (most city names fit), then SORT_ORDER (already turned for the direction)
// above the area code's value in `middle`, then PHONE_NUMBER's first 8
// bytes. Number order: the area code's value in `middle`, then
// PHONE_NUMBER. 56 bytes.
struct SortKey {
  std::uint64_t cityHigh, cityMiddle, cityLow, middle, phoneHead;
  const PopRecord* pop;
  std::uint32_t index;
  std::uint16_t citySize, phoneSize;
};

int CompareCity(const SortKey& a, const SortKey& b) {
  if (a.cityHigh != b.cityHigh) return a.cityHigh < b.cityHigh ? -1 : 1;
  if (a.cityMiddle != b.cityMiddle) return a.cityMiddle < b.cityMiddle ? -1 : 1;
  if (a.cityLow != b.cityLow) return a.cityLow < b.cityLow ? -1 : 1;
  if (a.citySize > 24 || b.citySize > 24) return Sign(a.pop->CITY().compare(b.pop->CITY()));
  return (a.citySize > b.citySize) - (a.citySize < b.citySize);
}

int ComparePhone(const SortKey& a, const SortKey& b) {
  if (a.phoneHead != b.phoneHead) return a.phoneHead < b.phoneHead ? -1 : 1;
  if (a.phoneSize > 8 || b.phoneSize > 8) return Sign(a.pop->PHONE_NUMBER().compare(b.pop->PHONE_NUMBER()));
  return (a.phoneSize > b.phoneSize) - (a.phoneSize < b.phoneSize);
}

}  // namespace

void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state) {
  const int column = state.sortColumn;
  if (column != kSortByCity && column != kSortByNumber) return;
  const int placement = state.allCityPlacement;
  const bool ascending = state.direction > 0;
  std::vector<SortKey> keys(pops.size());
  // City order puts the all-city group first or last whatever the direction:
  // the keys are laid out in that group order and each part sorted alone.
  const int allCityGroup = column == kSortByCity ? (placement > 0) - (placement < 0) : 0;
  std::size_t firstOthers = 0, firstLast = pops.size();
  if (allCityGroup != 0) {
    std::size_t allCity = 0;
    for (const PopRecord* p : pops) allCity += p->ALL_CITY() != 0;
    firstOthers = allCityGroup < 0 ? allCity : 0;
    firstLast = allCityGroup < 0 ? pops.size() : pops.size() - allCity;
  }
  std::size_t nextFirst = 0, nextOther = firstOthers, nextLast = firstLast;
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const PopRecord* p = pops[i];
    const std::string_view phone = p->PHONE_NUMBER();
    SortKey k{0, 0, 0, 0, BigEndianBytes(phone), p, static_cast<std::uint32_t>(i), 0, SizeOf(phone)};
    if (column == kSortByCity) {
      const std::string_view city = p->CITY();
      k.cityHigh = BigEndianBytes(city);
      k.cityMiddle = city.size() > 8 ? BigEndianBytes(city.substr(8)) : 0;
      k.cityLow = city.size() > 16 ? BigEndianBytes(city.substr(16)) : 0;
      k.citySize = SizeOf(city);
      const std::uint64_t order = Biased(p->SORT_ORDER());
      k.middle = (ascending ? order : order ^ 0xFFFFFFFFu) << 32 | Biased(p->AreaCodeValue());
    } else {
      k.middle = Biased(p->AreaCodeValue());
    }
    std::size_t& at = allCityGroup == 0 || p->ALL_CITY() == 0 ? nextOther : allCityGroup < 0 ? nextFirst : nextLast;
    keys[at++] = k;
  }
  // Ties keep the list order.
  auto sortParts = [&](auto less) {
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(firstOthers), less);
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(firstOthers),
              keys.begin() + static_cast<std::ptrdiff_t>(firstLast), less);
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(firstLast), keys.end(), less);
  };
  if (column == kSortByCity) {
    sortParts([ascending](const SortKey& a, const SortKey& b) {
      if (int c = CompareCity(a, b)) return ascending ? c < 0 : c > 0;
      if (a.middle != b.middle) return a.middle < b.middle;
      if (int c = ComparePhone(a, b)) return c < 0;
      return a.index < b.index;
    });
  } else {
    sortParts([ascending](const SortKey& a, const SortKey& b) {
      if (a.middle != b.middle) return ascending ? a.middle < b.middle : a.middle > b.middle;
      if (int c = ComparePhone(a, b)) return ascending ? c < 0 : c > 0;
      return a.index < b.index;
    });
  }
  for (std::size_t i = 0; i < keys.size(); ++i) pops[i] = keys[i].pop;
}

void ClickColumn(ListSortState& state, int column) {
  if (column == state.sortColumn) {
    state.direction = -state.direction;
  } else {
    state.direction = 1;
    state.sortColumn = column;
  }
}

}  // namespace corvane
