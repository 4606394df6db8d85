#include "phonebook/PopRecord.h"

#include <cstdint>
#include <cstring>

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

namespace {

// memcpy for the short texts of a record, without a call for each.
inline void CopyText(char* to, const char* from, std::size_t n) {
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

PopRecord::PopRecord(const PopFields& f, TextArena& arena)
    : maxSpeed_(f.MAX_SPEED),
      allCity_(f.ALL_CITY),
      sortOrder_(f.SORT_ORDER),
      staticDns_(f.STATIC_DNS),
      isdn_(f.ISDN),
      timeStart_(f.TIME_START),
      timeEnd_(f.TIME_END),
      fromPhonebook_(f.fromPhonebook),
      areaCodeValue_(ReadLeadingInt(f.AREA_CODE)) {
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
  char* p = total == 0 ? nullptr : arena.Allocate(total);
  text_ = p;
  std::size_t end = 0;
  for (unsigned i = 0; i < kTextCount; ++i) {
    CopyText(p + end, texts[i].data(), texts[i].size());
    end += texts[i].size();
    ends_[i] = static_cast<std::uint16_t>(end);
  }
}

}  // namespace corvane
