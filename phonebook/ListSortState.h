#pragma once

#include <cstddef>
#include <vector>

#include "phonebook/PopRecord.h"

namespace corvane {

class CityRanks;

inline constexpr int kSortByCity = 0;
inline constexpr int kSortByNumber = 1;

// How the access-point list is ordered. The main form keeps one for the run.
struct ListSortState {
  int sortColumn = kSortByCity;
  int direction = 1;            // 1 ascending, -1 descending
  int allCityPlacement = 1;     // allCityPlacement of the country chosen last
};

// Negative when `a` goes first, positive when `b` goes first, 0 for a column
// that is neither City nor Number.
//
// City: all-city access points (ALL_CITY non-zero) first when the placement
// is negative and last when positive, whatever the direction; then CITY (in
// the direction), SORT_ORDER (in the direction), area code as a number
// (always ascending), PHONE_NUMBER (always ascending; equal numbers give 1).
// Number: area code as a number, then PHONE_NUMBER, both in the direction
// (equal numbers give the direction).
int ComparePops(const PopRecord& a, const PopRecord& b, int column, const ListSortState& state);

// Sorts by the state's column. Access points that ComparePops cannot tell
// apart keep their order; the ordering is consistent in both directions (a
// sort with ComparePops' tie answers could run outside the list when
// descending by number).
//
// The order comes from one packed 64-bit key per row (the all-city group, the
// city's rank, SORT_ORDER and the area code as offsets from their least
// values, then the number's first bytes) that shares its word with the row's
// position, sorted by radix passes; only rows whose keys agree as far as they
// fit there are compared as records. `ranks`, when it covers every row,
// gives the cities' ranks; without it they are found from the rows. Fields
// that do not fit 64 bits together (values far apart) take a comparison sort
// with the same result. Needs memory for two words a row besides the list.
void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state, const CityRanks* ranks = nullptr);

// Puts the first min(`count`, size) rows of SortPops' order at the front, in
// that order; the others follow in their list order. SortPops over the result
// gives what SortPops over the list gives. One pass over the rows.
void OrderFirstPops(std::vector<const PopRecord*>& pops, const ListSortState& state, std::size_t count);

// A click on a column header: the same column reverses the direction, another
// column becomes the sort column, ascending.
void ClickColumn(ListSortState& state, int column);

}  // namespace corvane
