#include "phonebook/ListSortState.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace corvane {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// ComparePops without its tie answers: 0 when the keys are all equal.
// `allCityStep` false leaves out the all-city placement (the sort decides it
// beforehand, consistently even for a placement of 0).
int CompareKeys(const PopRecord& a, const PopRecord& b, int column, const ListSortState& s,
                bool allCityStep = true) {
  const int d = s.direction;
  if (column == kSortByCity) {
    bool allA = a.ALL_CITY() != 0;
    bool allB = b.ALL_CITY() != 0;
    if (allCityStep && allA != allB) return allA ? s.allCityPlacement : -s.allCityPlacement;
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

// What the sort compares first, packed so that most comparisons never touch
// a record: the all-city group, then the leading bytes of CITY (city order)
// or the area code's value (number order) as an unsigned number that orders
// like the text or value it comes from.
struct SortKey {
  std::uint64_t head;
  const PopRecord* pop;
  std::uint32_t index;
  std::int32_t group;
};

std::uint64_t LeadingBytes(std::string_view text) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    v = v << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  }
  return v;
}

}  // namespace

void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state) {
  const int column = state.sortColumn;
  if (column != kSortByCity && column != kSortByNumber) return;
  const int placement = state.allCityPlacement;
  std::vector<SortKey> keys;
  keys.reserve(pops.size());
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const PopRecord* p = pops[i];
    SortKey k{0, p, static_cast<std::uint32_t>(i), 0};
    if (column == kSortByCity) {
      k.head = LeadingBytes(p->CITY());
      if (p->ALL_CITY() != 0) k.group = (placement > 0) - (placement < 0);
    } else {
      k.head = static_cast<std::uint64_t>(static_cast<std::int64_t>(p->AreaCodeValue()) + (std::int64_t{1} << 31));
    }
    keys.push_back(k);
  }
  const bool ascending = state.direction > 0;
  // Equal heads leave the order to the whole comparison; ties keep the list order.
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.head != b.head) return ascending ? a.head < b.head : a.head > b.head;
    if (int c = CompareKeys(*a.pop, *b.pop, column, state, false)) return c < 0;
    return a.index < b.index;
  });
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
