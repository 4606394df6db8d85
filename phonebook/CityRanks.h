#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "phonebook/PopRecord.h"

namespace corvane {

// Ranks texts by their byte order: `ranks[i]` becomes the number of distinct
// texts of the list that order before `texts(i)`, so equal texts share a
// rank. Returns the number of distinct texts. `texts(i)` is asked for once
// per element, in index order, then again only for the distinct ones.
template <class TextOf>
std::uint32_t RankTexts(std::size_t count, TextOf texts, std::uint32_t* ranks);

// The rank of the CITY of each record of one contiguous array of records (a
// phonebook's list), so that ordering by city needs one integer per record
// instead of a text comparison.
class CityRanks {
 public:
  CityRanks() = default;
  CityRanks(const PopRecord* first, std::size_t count);

  // Whether `pop` is one of the ranked records.
  bool Covers(const PopRecord* pop) const {
    return pop >= first_ && pop < first_ + ranks_.size();
  }
  // Only for a record it covers.
  std::uint32_t Rank(const PopRecord* pop) const { return ranks_[static_cast<std::size_t>(pop - first_)]; }
  std::uint32_t Distinct() const { return distinct_; }
  std::size_t Bytes() const { return ranks_.capacity() * sizeof(std::uint32_t); }

 private:
  const PopRecord* first_ = nullptr;
  std::vector<std::uint32_t> ranks_;
  std::uint32_t distinct_ = 0;
};

namespace city_ranks_detail {
std::uint32_t HashText(std::string_view text);
// Sorts the distinct texts and writes each one's rank over its id.
void RankDistinct(const std::vector<std::string_view>& distinct, std::vector<std::uint32_t>& rankOfId);
}  // namespace city_ranks_detail

template <class TextOf>
std::uint32_t RankTexts(std::size_t count, TextOf texts, std::uint32_t* ranks) {
  using namespace city_ranks_detail;
  // Distinct texts by an open-addressing table of (hash, id) slots; each
  // element gets its text's id, the ids are then turned into ranks.
  struct Slot {
    std::uint32_t tag, id;
  };
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::vector<Slot> table(1024, Slot{0, kEmpty});
  std::vector<std::string_view> distinct;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = texts(i);
    const std::uint32_t tag = HashText(text);
    std::size_t mask = table.size() - 1;
    std::size_t j = tag & mask;
    for (; table[j].id != kEmpty; j = (j + 1) & mask) {
      if (table[j].tag == tag && distinct[table[j].id] == text) break;
    }
    if (table[j].id != kEmpty) {
      ranks[i] = table[j].id;
      continue;
    }
    const auto id = static_cast<std::uint32_t>(distinct.size());
    table[j] = {tag, id};
    distinct.push_back(text);
    ranks[i] = id;
    if (distinct.size() * 2 > table.size()) {
      std::vector<Slot> bigger(table.size() * 2, Slot{0, kEmpty});
      mask = bigger.size() - 1;
      for (const Slot& slot : table) {
        if (slot.id == kEmpty) continue;
        std::size_t m = slot.tag & mask;
        while (bigger[m].id != kEmpty) m = (m + 1) & mask;
        bigger[m] = slot;
      }
      table.swap(bigger);
    }
  }
  std::vector<Slot>().swap(table);
  std::vector<std::uint32_t> rankOfId;
  RankDistinct(distinct, rankOfId);
  for (std::size_t i = 0; i < count; ++i) ranks[i] = rankOfId[ranks[i]];
  return static_cast<std::uint32_t>(distinct.size());
}

}  // namespace corvane
