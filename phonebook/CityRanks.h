#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/PopRecord.h"

namespace corvane {

// Ranks texts by their byte order: `ranks[i]` becomes the number of distinct
// texts of the list that order before `texts(i)`, so equal texts share a
// rank. Returns the number of distinct texts. `texts(i)` is asked for twice
// per element, in index order. The distinct texts together stay under 4 GiB
// (a phonebook's are a few megabytes).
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
    // As addresses: `pop` may belong to no array of these records at all.
    const auto at = reinterpret_cast<std::uintptr_t>(pop), first = reinterpret_cast<std::uintptr_t>(first_);
    return at >= first && at < first + ranks_.size() * sizeof(PopRecord) && (at - first) % sizeof(PopRecord) == 0;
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
  // Distinct texts by an open-addressing table of (hash, offset) slots; each
  // distinct text is copied once into `keys` (its size, then its bytes), so
  // a lookup reads one slot and one stretch of that buffer, not another
  // record. Each element gets its text's id, the ids are then turned into
  // ranks.
  //
  // With many elements the table and the buffer outgrow the caches, so each
  // element's slot is fetched some steps ahead of its lookup, and the key the
  // slot names halfway there: the lookups wait for memory together instead
  // of one after the other.
  struct Slot {
    std::uint32_t tag;     // the text's hash; it also places the slot
    std::uint32_t offset;  // of the text in `keys`, kEmpty when free
    std::uint32_t id;
  };
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  constexpr std::size_t kAhead = 16;
  std::vector<Slot> table(1024, Slot{0, kEmpty, 0});
  std::string keys;
  std::vector<std::uint32_t> offsetOfId;
  auto keyAt = [&keys](std::uint32_t offset) {
    std::uint32_t size;
    std::memcpy(&size, keys.data() + offset, sizeof size);
    return std::string_view(keys.data() + offset + sizeof size, size);
  };
  std::uint32_t tags[kAhead * 2];  // element i's tag at i % (2 * kAhead)
  for (std::size_t i = 0; i < count + kAhead; ++i) {
    if (i < count) {
      const std::uint32_t tag = HashText(texts(i));
      tags[i % (kAhead * 2)] = tag;
      __builtin_prefetch(&table[tag & (table.size() - 1)]);
    }
    if (i >= kAhead / 2 && i - kAhead / 2 < count) {
      const Slot& slot = table[tags[(i - kAhead / 2) % (kAhead * 2)] & (table.size() - 1)];
      if (slot.offset != kEmpty) __builtin_prefetch(keys.data() + slot.offset);
    }
    if (i < kAhead) continue;
    const std::size_t at = i - kAhead;
    const std::uint32_t tag = tags[at % (kAhead * 2)];
    const std::string_view text = texts(at);
    std::size_t mask = table.size() - 1;
    std::size_t j = tag & mask;
    for (; table[j].offset != kEmpty; j = (j + 1) & mask) {
      if (table[j].tag == tag && keyAt(table[j].offset) == text) break;
    }
    if (table[j].offset != kEmpty) {
      ranks[at] = table[j].id;
      continue;
    }
    const auto id = static_cast<std::uint32_t>(offsetOfId.size());
    const auto offset = static_cast<std::uint32_t>(keys.size());
    table[j] = {tag, offset, id};
    offsetOfId.push_back(offset);
    const auto size = static_cast<std::uint32_t>(text.size());
    keys.append(reinterpret_cast<const char*>(&size), sizeof size);
    keys.append(text);
    ranks[at] = id;
    if (offsetOfId.size() * 2 > table.size()) {
      std::vector<Slot> bigger(table.size() * 2, Slot{0, kEmpty, 0});
      mask = bigger.size() - 1;
      for (const Slot& slot : table) {
        if (slot.offset == kEmpty) continue;
        std::size_t m = slot.tag & mask;
        while (bigger[m].offset != kEmpty) m = (m + 1) & mask;
        bigger[m] = slot;
      }
      table.swap(bigger);
    }
  }
  std::vector<Slot>().swap(table);
  std::vector<std::string_view> distinct;
  distinct.reserve(offsetOfId.size());
  for (std::uint32_t offset : offsetOfId) distinct.push_back(keyAt(offset));
  std::vector<std::uint32_t> rankOfId;
  RankDistinct(distinct, rankOfId);
  for (std::size_t i = 0; i < count; ++i) ranks[i] = rankOfId[ranks[i]];
  return static_cast<std::uint32_t>(distinct.size());
}

}  // namespace corvane
