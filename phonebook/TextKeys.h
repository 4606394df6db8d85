#pragma once

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The phonebook's packed text keys and hashes, shared by the load's city list
// and the sort's city ranks.

namespace corvane {

// The first eight bytes of text (missing ones as zero) as one number that
// orders as the bytes do.
inline std::uint64_t BigEndianHead(std::string_view text, std::size_t from = 0) {
  std::uint64_t v = 0;
  if (text.size() > from) std::memcpy(&v, text.data() + from, std::min<std::size_t>(text.size() - from, 8));
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Mixes a text into a hash, eight bytes at a time.
inline std::uint64_t MixText(std::uint64_t h, std::string_view text) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t w = 0;
  if (i < text.size()) std::memcpy(&w, text.data() + i, text.size() - i);
  h = (h ^ w ^ (static_cast<std::uint64_t>(text.size()) << 56)) * kMul;
  return h ^ (h >> 32);
}

inline constexpr std::uint64_t kTextHashSeed = 0x51AFD7ED558CCD1Dull;

// A mixed hash's last scramble, cut to a table tag.
inline std::uint32_t HashTag(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

}  // namespace corvane
