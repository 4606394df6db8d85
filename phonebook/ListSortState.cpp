#include "phonebook/ListSortState.h"

#include "phonebook/TextKeys.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "phonebook/CityRanks.h"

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

// The order by comparisons of the keys above, for lists whose values do not
// pack into one 64-bit key.
void ComparisonSort(std::vector<const PopRecord*>& pops, const ListSortState& state) {
  const int column = state.sortColumn;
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
    SortKey k{0, 0, 0, 0, BigEndianHead(phone), p, static_cast<std::uint32_t>(i), 0, SizeOf(phone)};
    if (column == kSortByCity) {
      const std::string_view city = p->CITY();
      k.cityHigh = BigEndianHead(city);
      k.cityMiddle = city.size() > 8 ? BigEndianHead(city, 8) : 0;
      k.cityLow = city.size() > 16 ? BigEndianHead(city, 16) : 0;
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

// What SortPops compares after the packed key: the texts in full and the
// values the key holds, in the state's directions. 0 when equal (the list
// position decides then).
int CompareRest(const PopRecord& a, const PopRecord& b, int column, int d) {
  if (column == kSortByCity) {
    if (int c = a.CITY().compare(b.CITY())) return Sign(c) * d;
    if (a.SORT_ORDER() != b.SORT_ORDER()) return a.SORT_ORDER() < b.SORT_ORDER() ? -d : d;
    if (a.AreaCodeValue() != b.AreaCodeValue()) return a.AreaCodeValue() < b.AreaCodeValue() ? -1 : 1;
    return Sign(a.PHONE_NUMBER().compare(b.PHONE_NUMBER()));
  }
  if (a.AreaCodeValue() != b.AreaCodeValue()) return a.AreaCodeValue() < b.AreaCodeValue() ? -d : d;
  return Sign(a.PHONE_NUMBER().compare(b.PHONE_NUMBER())) * d;
}

std::uint32_t BitsFor(std::uint64_t range) { return static_cast<std::uint32_t>(std::bit_width(range)); }

// Least significant digit first over bits [low, 64) of 64-bit items, 11 bits
// a pass; a pass whose digits are all equal is left out. Stable.
constexpr std::uint32_t kDigit = 11, kBuckets = 1u << kDigit;

struct RadixPasses {
  explicit RadixPasses(std::uint32_t lowBit)
      : low(lowBit),
        passes((64 - lowBit + kDigit - 1) / kDigit),
        counts(static_cast<std::size_t>(passes) * kBuckets, 0) {}
  // Counts the digits of one item.
  void Count(std::uint64_t item) {
    const std::uint64_t top = item >> low;
    for (std::uint32_t p = 0; p < passes; ++p) ++counts[p * kBuckets + ((top >> (p * kDigit)) & (kBuckets - 1))];
  }
  void Sort(std::vector<std::uint64_t>& items) {
    if (passes == 0 || items.size() < 2) return;
    std::vector<std::uint64_t> other;
    for (std::uint32_t p = 0; p < passes; ++p) {
      std::uint32_t* count = &counts[p * kBuckets];
      bool single = false;
      for (std::uint32_t b = 0; b < kBuckets; ++b) {
        if (count[b] == items.size()) single = true;
        if (count[b] != 0) break;
      }
      if (single) continue;
      std::uint32_t sum = 0;
      for (std::uint32_t b = 0; b < kBuckets; ++b) {
        const std::uint32_t c = count[b];
        count[b] = sum;
        sum += c;
      }
      if (other.empty()) other.resize(items.size());
      const std::uint32_t shift = low + p * kDigit;
      std::uint64_t* to = other.data();
      for (const std::uint64_t item : items) to[count[(item >> shift) & (kBuckets - 1)]++] = item;
      items.swap(other);
    }
  }

  std::uint32_t low, passes;
  std::vector<std::uint32_t> counts;
};

}  // namespace

void SortPops(std::vector<const PopRecord*>& pops, const ListSortState& state, const CityRanks* ranks) {
  const int column = state.sortColumn;
  if (column != kSortByCity && column != kSortByNumber) return;
  const std::size_t n = pops.size();
  if (n < 2) return;
  if (n > UINT32_MAX) return ComparisonSort(pops, state);
  const bool ascending = state.direction > 0;
  const int d = ascending ? 1 : -1;

  // The fields' ranges give each one as many bits as it needs.
  std::int32_t minArea = INT32_MAX, maxArea = INT32_MIN, minOrder = INT32_MAX, maxOrder = INT32_MIN;
  bool covered = ranks != nullptr;
  for (const PopRecord* p : pops) {
    const std::int32_t area = p->AreaCodeValue(), order = p->SORT_ORDER();
    minArea = std::min(minArea, area);
    maxArea = std::max(maxArea, area);
    minOrder = std::min(minOrder, order);
    maxOrder = std::max(maxOrder, order);
    covered = covered && ranks->Covers(p);
  }
  const std::uint64_t areaRange = static_cast<std::uint64_t>(std::int64_t{maxArea} - minArea);
  const std::uint64_t orderRange = static_cast<std::uint64_t>(std::int64_t{maxOrder} - minOrder);
  const std::uint32_t areaBits = BitsFor(areaRange);
  std::vector<std::uint32_t> cityRank;
  std::uint32_t groupBits = 0, rankBits = 0, orderBits = 0, maxRank = 0;
  const int placement = state.allCityPlacement;
  if (column == kSortByCity) {
    groupBits = placement != 0 ? 1 : 0;
    orderBits = BitsFor(orderRange);
    std::uint32_t distinct;
    if (covered) {
      distinct = ranks->Distinct();
    } else {
      cityRank.resize(n);
      distinct = RankTexts(
          n, [&pops](std::size_t i) { return pops[i]->CITY(); }, cityRank.data());
    }
    maxRank = distinct - 1;
    rankBits = BitsFor(maxRank);
  }
  const std::uint32_t used = groupBits + rankBits + orderBits + areaBits;
  if (used > 64) return ComparisonSort(pops, state);

  // One 64-bit item a row: the packed key (the fields in its top `used`
  // bits, turned for the direction, then as many of the number's leading
  // bits as fit) above the row's position. The items are sorted by radix
  // passes; rows whose keys agree as far as they fit beside the position
  // (mostly none: one city's rows of one SORT_ORDER and area code whose
  // numbers begin alike) are then put in order by their records.
  const std::uint32_t rowBits = BitsFor(n - 1);
  const std::uint64_t rowMask = (std::uint64_t{1} << rowBits) - 1;
  RadixPasses radix(rowBits);
  std::vector<std::uint64_t> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const PopRecord* p = pops[i];
    std::uint64_t top = 0;
    const auto area = static_cast<std::uint64_t>(std::int64_t{p->AreaCodeValue()} - minArea);
    std::uint64_t phone = BigEndianHead(p->PHONE_NUMBER());
    if (column == kSortByCity) {
      const std::uint32_t r = covered ? ranks->Rank(p) : cityRank[i];
      const std::uint64_t rank = ascending ? r : maxRank - r;
      const auto order = static_cast<std::uint64_t>(std::int64_t{p->SORT_ORDER()} - minOrder);
      if (groupBits) top = (p->ALL_CITY() != 0) == (placement > 0) ? 1 : 0;
      top = (((top << rankBits | rank) << orderBits) | (ascending ? order : orderRange - order)) << areaBits | area;
    } else {
      top = ascending ? area : areaRange - area;
      if (!ascending) phone = ~phone;
    }
    const std::uint64_t key = (used == 0 ? 0 : top << (64 - used)) | (used == 64 ? 0 : phone >> used);
    const std::uint64_t item = (key & ~rowMask) | i;
    items[i] = item;
    radix.Count(item);
  }
  std::vector<std::uint32_t>().swap(cityRank);
  radix.Sort(items);

  // When the items hold every field, rows of one run differ in their numbers
  // at most (the number runs the state's direction only in Number order).
  const bool fieldsHeld = used <= 64 - rowBits;
  const int phoneDirection = column == kSortByCity ? 1 : d;
  auto less = [&](std::uint64_t a, std::uint64_t b) {
    const PopRecord& x = *pops[a & rowMask];
    const PopRecord& y = *pops[b & rowMask];
    const int c =
        fieldsHeld ? Sign(x.PHONE_NUMBER().compare(y.PHONE_NUMBER())) * phoneDirection : CompareRest(x, y, column, d);
    if (c != 0) return c < 0;
    return (a & rowMask) < (b & rowMask);
  };
  // The runs first, from the items alone; then their records, which lie
  // anywhere in memory, fetched a few runs ahead of their comparisons.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t first = 0; first < n;) {
    std::size_t end = first + 1;
    const std::uint64_t key = items[first] & ~rowMask;
    while (end < n && (items[end] & ~rowMask) == key) ++end;
    if (end - first > 1) runs.emplace_back(first, end);
    first = end;
  }
  constexpr std::size_t kAhead = 8;
  auto fetch = [&](std::size_t r, int level) {
    const auto [first, end] = runs[r];
    for (std::size_t i = first; i < end && i < first + 4; ++i) {
      const PopRecord* const* slot = &pops[items[i] & rowMask];
      if (level == 0)
        __builtin_prefetch(slot);
      else if (level == 1)
        __builtin_prefetch(*slot);
      else
        __builtin_prefetch((*slot)->PHONE_NUMBER().data());
    }
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (r + 3 * kAhead < runs.size()) fetch(r + 3 * kAhead, 0);
    if (r + 2 * kAhead < runs.size()) fetch(r + 2 * kAhead, 1);
    if (r + kAhead < runs.size()) fetch(r + kAhead, 2);
    const auto [first, end] = runs[r];
    if (end - first <= 16) {
      for (std::size_t i = first + 1; i < end; ++i) {
        const std::uint64_t item = items[i];
        std::size_t j = i;
        for (; j > first && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
      }
    } else {
      std::sort(items.begin() + static_cast<std::ptrdiff_t>(first), items.begin() + static_cast<std::ptrdiff_t>(end),
                less);
    }
  }
  // The records in the items' place, then back into the list: no third list.
  constexpr std::size_t kGatherAhead = 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kGatherAhead < n) __builtin_prefetch(&pops[items[i + kGatherAhead] & rowMask]);
    items[i] = reinterpret_cast<std::uintptr_t>(pops[items[i] & rowMask]);
  }
  for (std::size_t i = 0; i < n; ++i) pops[i] = reinterpret_cast<const PopRecord*>(items[i]);
}

namespace {

// A cheap key that orders like the list order wherever it differs: the group
// bit, then CITY's first bytes (City), or the area code and the number's
// first bytes (Number), turned for the direction.
std::uint64_t HeadKey(const PopRecord& p, const ListSortState& s) {
  const bool ascending = s.direction > 0;
  if (s.sortColumn == kSortByCity) {
    std::uint64_t city = BigEndianHead(p.CITY()) >> 1;
    if (!ascending) city = ~city & (UINT64_MAX >> 1);
    const std::uint64_t group = s.allCityPlacement == 0 ? 0 : (p.ALL_CITY() != 0) == (s.allCityPlacement > 0);
    return group << 63 | city;
  }
  std::uint64_t v = Biased(p.AreaCodeValue()) << 32 | BigEndianHead(p.PHONE_NUMBER()) >> 32;
  return ascending ? v : ~v;
}

}  // namespace

void OrderFirstPops(std::vector<const PopRecord*>& pops, const ListSortState& state, std::size_t count) {
  const int column = state.sortColumn;
  if (column != kSortByCity && column != kSortByNumber) return;
  count = std::min(count, pops.size());
  if (count == 0) return;
  const int d = state.direction > 0 ? 1 : -1;
  struct Candidate {
    std::uint64_t head;
    std::size_t row;
  };
  // Whether `a` comes before `b` in SortPops' order.
  auto before = [&](const Candidate& a, const Candidate& b) {
    if (a.head != b.head) return a.head < b.head;
    if (int c = CompareRest(*pops[a.row], *pops[b.row], column, d)) return c < 0;
    return a.row < b.row;
  };
  // A heap of the best `count` rows so far, the last of them on top; a row
  // that its cheap key puts after that one is passed over at once.
  std::vector<Candidate> best;
  best.reserve(count);
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const Candidate c{HeadKey(*pops[i], state), i};
    if (best.size() < count) {
      best.push_back(c);
      std::push_heap(best.begin(), best.end(), before);
    } else if (c.head <= best.front().head && before(c, best.front())) {
      std::pop_heap(best.begin(), best.end(), before);
      best.back() = c;
      std::push_heap(best.begin(), best.end(), before);
    }
  }
  std::sort_heap(best.begin(), best.end(), before);
  std::vector<char> chosen(pops.size(), 0);
  std::vector<const PopRecord*> ordered;
  ordered.reserve(pops.size());
  for (const Candidate& c : best) {
    ordered.push_back(pops[c.row]);
    chosen[c.row] = 1;
  }
  for (std::size_t i = 0; i < pops.size(); ++i)
    if (!chosen[i]) ordered.push_back(pops[i]);
  pops.swap(ordered);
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
