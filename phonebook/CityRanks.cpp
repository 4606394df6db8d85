/*
 * Does the part of ranking texts by byte order that needs no template: RankTexts numbers the
 * distinct texts through HashText, RankDistinct turns those ids into sorted positions, and the
 * constructor runs this over the records' CITY texts.
 */
#include "phonebook/CityRanks.h"

#include <algorithm>
#include <cstring>

#include "phonebook/TextKeys.h"

namespace corvane {

namespace city_ranks_detail {

std::uint32_t HashText(std::string_view text) { return HashTag(MixText(kTextHashSeed, text)); }

void RankDistinct(const std::vector<std::string_view>& distinct, std::vector<std::uint32_t>& rankOfId) {
  // By the first sixteen bytes as numbers; texts compared only when those
  // agree.
  struct Key {
    std::uint64_t high, low;
    std::uint32_t id;
  };
  std::vector<Key> keys(distinct.size());
  for (std::uint32_t id = 0; id < distinct.size(); ++id)
    keys[id] = {BigEndianHead(distinct[id], 0), BigEndianHead(distinct[id], 8), id};
  std::sort(keys.begin(), keys.end(), [&distinct](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return distinct[a.id] < distinct[b.id];
  });
  rankOfId.resize(distinct.size());
  // Inverts the sorted order: for "Ulm", "Bonn", "Kiel" the ids sort as 1, 2, 0, so rankOfId
  // becomes 2, 0, 1.
  for (std::uint32_t rank = 0; rank < keys.size(); ++rank) rankOfId[keys[rank].id] = rank;
}

}  // namespace city_ranks_detail

// Sizes ranks_ first, as RankTexts writes through a bare pointer.
CityRanks::CityRanks(const PopRecord* first, std::size_t count) : first_(first), ranks_(count) {
  distinct_ = RankTexts(
      count, [first](std::size_t i) { return first[i].CITY(); }, ranks_.data());
}

}  // namespace corvane
