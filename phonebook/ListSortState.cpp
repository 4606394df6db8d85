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

// The leading bytes of a text as two numbers that order like those bytes
// (missing bytes count as 0), and its length: equal heads of two texts that
// both fit in them are told apart by the length alone, as the shorter text
// is then the longer one's beginning.
constexpr std::size_t kHeadBytes = 16;
constexpr int kUndecided = 2;

struct TextHead {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t size = 0;
};

std::uint64_t BigEndianBytes(std::string_view text) {
  unsigned char bytes[8] = {};
  if (!text.empty()) std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 8));
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = v << 8 | b;
  return v;
}

TextHead HeadOf(std::string_view text) {
  TextHead head;
  head.high = BigEndianBytes(text);
  if (text.size() > 8) head.low = BigEndianBytes(text.substr(8));
  head.size = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
  return head;
}

// The sign of the texts' comparison, or kUndecided when only the whole texts
// can tell.
int CompareHeads(const TextHead& a, const TextHead& b) {
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  if (a.size > kHeadBytes || b.size > kHeadBytes) return kUndecided;
  return (a.size > b.size) - (a.size < b.size);
}

// A 32-bit value as an unsigned number of the same order.
std::uint64_t Biased(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

// Everything the sort compares, taken from the record once, so that the
// comparisons read the records only for texts longer than their heads.
// City order: the all-city group, CITY, then SORT_ORDER (already turned for
// the direction) above the area code's value in `middle`, then
// PHONE_NUMBER. Number order: the area code's value in `middle`, then
// PHONE_NUMBER.
struct SortKey {
  TextHead city;
  std::uint64_t middle;
  TextHead phone;
  const PopRecord* pop;
  std::uint32_t index;
  std::int32_t group;
};

int CompareCity(const SortKey& a, const SortKey& b) {
  const int c = CompareHeads(a.city, b.city);
  return c != kUndecided ? c : Sign(a.pop->CITY().compare(b.pop->CITY()));
}

int ComparePhone(const SortKey& a, const SortKey& b) {
  const int c = CompareHeads(a.phone, b.phone);
  return c != kUndecided ? c : Sign(a.pop->PHONE_NUMBER().compare(b.pop->PHONE_NUMBER()));
}

}  // namespace

void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state) {
  const int column = state.sortColumn;
  if (column != kSortByCity && column != kSortByNumber) return;
  const int placement = state.allCityPlacement;
  const bool ascending = state.direction > 0;
  std::vector<SortKey> keys;
  keys.reserve(pops.size());
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const PopRecord* p = pops[i];
    SortKey k{{}, 0, HeadOf(p->PHONE_NUMBER()), p, static_cast<std::uint32_t>(i), 0};
    if (column == kSortByCity) {
      k.city = HeadOf(p->CITY());
      if (p->ALL_CITY() != 0) k.group = (placement > 0) - (placement < 0);
      const std::uint64_t order = Biased(p->SORT_ORDER());
      k.middle = (ascending ? order : order ^ 0xFFFFFFFFu) << 32 | Biased(p->AreaCodeValue());
    } else {
      k.middle = Biased(p->AreaCodeValue());
    }
    keys.push_back(k);
  }
  // Ties keep the list order.
  if (column == kSortByCity) {
    std::sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
      if (a.group != b.group) return a.group < b.group;
      if (int c = CompareCity(a, b)) return ascending ? c < 0 : c > 0;
      if (a.middle != b.middle) return a.middle < b.middle;
      if (int c = ComparePhone(a, b)) return c < 0;
      return a.index < b.index;
    });
  } else {
    std::sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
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
