#include "phonebook/ListSortState.h"

#include <algorithm>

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

void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state) {
  const int column = state.sortColumn;
  std::stable_sort(pops.begin(), pops.end(), [&](const PopRecord* a, const PopRecord* b) {
    return CompareKeys(*a, *b, column, state) < 0;
  });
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
