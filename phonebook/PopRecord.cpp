/*
 * Builds the compact form of an access point. The constructor first limits the combined text
 * length, then chooses between the packed layout and the full one in the arena, and finally copies
 * the texts end to end and stores where each stops. The getters in the header rely on this exact
 * layout, so both sides must change together.
 */
#include "phonebook/PopRecord.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

namespace {

// memcpy for the short texts of a record, without a call for each.
inline void CopyText(char* to, const char* from, std::size_t n) {
  // Two fixed-size copies cover every length in the range by overlapping: for 11 bytes the head
  // covers 0 to 7 and the tail 3 to 10. The next branch does the same with 4-byte pieces.
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace

namespace {

// ReadLeadingInt, with a short way for a field of a few digits (nine digits or
// fewer cannot leave the integer's range).
std::int32_t LeadingNumber(std::string_view text) {
  // As an unsigned char, a character below '0' wraps to a large value, so one comparison rejects
  // everything but digits. A leading blank or sign goes to ReadLeadingInt.
  if (text.empty() || text.size() > 9 || static_cast<unsigned char>(text[0] - '0') > 9) return ReadLeadingInt(text);
  std::int32_t value = 0;
  for (char c : text) {
    if (static_cast<unsigned char>(c - '0') > 9) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsFlag(std::int32_t v) { return v == 0 || v == 1; }
bool Fits16(std::int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
bool FitsUnsigned16(std::int32_t v) { return v >= 0 && v <= UINT16_MAX; }

}  // namespace

// With an 8-byte pointer the members fill this exactly: 8 for the pointer, 13 ends, 1 flag byte
// and 10 for the five 16-bit numbers.
static_assert(sizeof(PopRecord) == 32, "a record is kept compact");

PopRecord::PopRecord(const PopFields& f, TextArena& arena) {
  // The order must be that of TextIndex, since the getters find a text by its position here.
  std::string_view texts[kTextCount] = {
      f.POP,    f.COUNTRY, f.REGION, f.CITY,   f.AREA_CODE, f.PHONE_NUMBER, f.SUPPORT_PHONE,
      f.SCRIPT, f.PREFIX,  f.SUFFIX, f.DNS_IP, f.MEDIA,     f.BILL_CODE};
  constexpr std::size_t kLimit = 0xFFFF;
  std::size_t total = 0;
  for (auto& t : texts) {
    if (total + t.size() > kLimit) {
      // Cut at a character boundary: back off over continuation bytes.
      std::size_t n = kLimit - total;
      while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
      t = t.substr(0, n);
    }
    total += t.size();
  }
  const std::int32_t areaCodeValue = LeadingNumber(f.AREA_CODE);
  // Every end is at most the total, so a total of 255 or less lets each end fit in one byte. A
  // single value out of range, such as a MAX_SPEED of 70000, makes the whole record wide.
  const bool narrow = total <= UINT8_MAX && IsFlag(f.ALL_CITY) && IsFlag(f.STATIC_DNS) && IsFlag(f.ISDN) &&
                      IsFlag(f.fromPhonebook) && Fits16(f.SORT_ORDER) && Fits16(f.TIME_START) && Fits16(f.TIME_END) &&
                      FitsUnsigned16(f.MAX_SPEED) && FitsUnsigned16(areaCodeValue);
  char* p;
  if (narrow) {
    // A record without any text takes nothing from the arena; its null pointer is only ever paired
    // with length 0.
    p = total == 0 ? nullptr : arena.Allocate(total);
    flags_ = static_cast<std::uint8_t>(f.ALL_CITY << kAllCityBit | f.STATIC_DNS << kStaticDnsBit | f.ISDN << kIsdnBit |
                                       f.fromPhonebook << kFromPhonebookBit);
    sortOrder_ = static_cast<std::int16_t>(f.SORT_ORDER);
    timeStart_ = static_cast<std::int16_t>(f.TIME_START);
    timeEnd_ = static_cast<std::int16_t>(f.TIME_END);
    maxSpeed_ = static_cast<std::uint16_t>(f.MAX_SPEED);
    areaCodeValue_ = static_cast<std::uint16_t>(areaCodeValue);
  } else {
    // The full fields first, aligned for their integers, then the texts.
    constexpr std::size_t kAlign = alignof(FullFields);
    // The spare bytes leave room to move the block up to an aligned address: with an alignment of
    // 4, an address with remainder 1 moves up by 3.
    char* block = arena.Allocate(sizeof(FullFields) + total + kAlign - 1);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(block) % kAlign;
    FullFields* full = new (block + (misalignment == 0 ? 0 : kAlign - misalignment))
        FullFields{{},     f.MAX_SPEED,  f.ALL_CITY, f.SORT_ORDER,    f.STATIC_DNS,
                   f.ISDN, f.TIME_START, f.TIME_END, f.fromPhonebook, areaCodeValue};
    // The texts must start right behind the full fields, because Full() steps back from text_ by
    // their size.
    p = reinterpret_cast<char*>(full + 1);
    flags_ = 1u << kWideBit;
    sortOrder_ = timeStart_ = timeEnd_ = 0;
    maxSpeed_ = areaCodeValue_ = 0;
  }
  text_ = p;
  std::uint16_t ends[kTextCount];
  std::size_t end = 0;
  for (unsigned i = 0; i < kTextCount; ++i) {
    CopyText(p + end, texts[i].data(), texts[i].size());
    end += texts[i].size();
    // Ends are running totals: lengths 3, 2 and 0 give 3, 5 and 5, so an empty text has the same
    // end as the one before it.
    ends[i] = static_cast<std::uint16_t>(end);
  }
  if (narrow) {
    for (unsigned i = 0; i < kTextCount; ++i) ends_[i] = static_cast<std::uint8_t>(ends[i]);
  } else {
    std::memset(ends_, 0, sizeof ends_);
    std::memcpy(reinterpret_cast<FullFields*>(p)[-1].ends, ends, sizeof ends);
  }
}

}  // namespace corvane
