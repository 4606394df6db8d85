#include "phonebook/CityRanks.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace city_ranks_detail {

std::uint32_t HashText(std::string_view text) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0x51AFD7ED558CCD1Dull ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  if (i < text.size()) std::memcpy(&w, text.data() + i, text.size() - i);
  h = (h ^ w) * kMul;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

namespace {

std::uint64_t BigEndianHead(std::string_view text, std::size_t from) {
  unsigned char bytes[8] = {};
  if (text.size() > from) std::memcpy(bytes, text.data() + from, std::min<std::size_t>(text.size() - from, 8));
  std::uint64_t v = 0;
  for (unsigned char b : bytes) v = v << 8 | b;
  return v;
}

}  // namespace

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
  for (std::uint32_t rank = 0; rank < keys.size(); ++rank) rankOfId[keys[rank].id] = rank;
}

}  // namespace city_ranks_detail

CityRanks::CityRanks(const PopRecord* first, std::size_t count) : first_(first), ranks_(count) {
  distinct_ = RankTexts(
      count, [first](std::size_t i) { return first[i].CITY(); }, ranks_.data());
}

}  // namespace corvane
