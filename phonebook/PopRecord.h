#pragma once

#include <cstdint>
#include <string_view>

#include "phonebook/TextArena.h"

namespace corvane {

// The values of one access point, as views and integers, in the record's field
// order. Used to build a PopRecord (designated initializers keep this order).
struct PopFields {
  std::string_view POP{}, COUNTRY{}, REGION{}, CITY{}, AREA_CODE{}, PHONE_NUMBER{}, SUPPORT_PHONE{};
  std::int32_t MAX_SPEED = 0;
  std::string_view SCRIPT{}, PREFIX{}, SUFFIX{};
  std::int32_t ALL_CITY = 0, SORT_ORDER = 0, STATIC_DNS = 0;
  std::string_view DNS_IP{};
  std::int32_t ISDN = 0, TIME_START = 0, TIME_END = 0;
  std::string_view MEDIA{}, BILL_CODE{};
  std::int32_t fromPhonebook = 0;
};

// One access point of the phonebook.
//
// Compact on purpose (a phonebook holds a million of them): 32 bytes, no
// allocation of its own. The texts lie one after another in a TextArena and
// the record keeps where they begin and where each one ends; the integers are
// packed. A record whose texts are longer than 255 bytes together, or whose
// integers leave the packed ranges (SORT_ORDER, TIME_START and TIME_END
// within 16 bits, MAX_SPEED and the area code's value within 0..65535,
// ALL_CITY, STATIC_DNS, ISDN and fromPhonebook 0 or 1), keeps its ends and
// integers in full in the arena, just before its texts. Either way every
// field is read in constant time and gives what it was built from.
//
// The arena must outlive the record; copies of a record share its texts. The
// combined texts of one record are limited to 65535 bytes (a phonebook line
// holds at most 1023 characters); longer hand-built texts are cut at a
// character boundary.
class PopRecord {
 public:
  PopRecord(const PopFields& fields, TextArena& arena);

  std::string_view POP() const { return Text(kPop); }
  std::string_view COUNTRY() const { return Text(kCountry); }
  std::string_view REGION() const { return Text(kRegion); }
  std::string_view CITY() const { return Text(kCity); }
  std::string_view AREA_CODE() const { return Text(kAreaCode); }
  std::string_view PHONE_NUMBER() const { return Text(kPhoneNumber); }
  std::string_view SUPPORT_PHONE() const { return Text(kSupportPhone); }
  std::int32_t MAX_SPEED() const { return Wide() ? Full().maxSpeed : maxSpeed_; }
  std::string_view SCRIPT() const { return Text(kScript); }
  std::string_view PREFIX() const { return Text(kPrefix); }
  std::string_view SUFFIX() const { return Text(kSuffix); }
  std::int32_t ALL_CITY() const { return Wide() ? Full().allCity : Flag(kAllCityBit); }
  std::int32_t SORT_ORDER() const { return Wide() ? Full().sortOrder : sortOrder_; }
  std::int32_t STATIC_DNS() const { return Wide() ? Full().staticDns : Flag(kStaticDnsBit); }
  std::string_view DNS_IP() const { return Text(kDnsIp); }
  std::int32_t ISDN() const { return Wide() ? Full().isdn : Flag(kIsdnBit); }
  std::int32_t TIME_START() const { return Wide() ? Full().timeStart : timeStart_; }
  std::int32_t TIME_END() const { return Wide() ? Full().timeEnd : timeEnd_; }
  std::string_view MEDIA() const { return Text(kMedia); }
  std::string_view BILL_CODE() const { return Text(kBillCode); }
  std::int32_t fromPhonebook() const { return Wide() ? Full().fromPhonebook : Flag(kFromPhonebookBit); }

  // AREA_CODE converted to an integer (leading blanks and sign, digits up to
  // the first other character, 0 without digits); kept so that ordering by
  // number converts nothing.
  std::int32_t AreaCodeValue() const { return Wide() ? Full().areaCodeValue : areaCodeValue_; }

 private:
  enum TextIndex : unsigned {
    kPop, kCountry, kRegion, kCity, kAreaCode, kPhoneNumber, kSupportPhone,
    kScript, kPrefix, kSuffix, kDnsIp, kMedia, kBillCode, kTextCount
  };
  enum FlagBit : unsigned { kWideBit, kAllCityBit, kStaticDnsBit, kIsdnBit, kFromPhonebookBit };

  // The full form, in the arena before the texts of a wide record.
  struct FullFields {
    std::uint16_t ends[kTextCount];
    std::int32_t maxSpeed, allCity, sortOrder, staticDns, isdn, timeStart, timeEnd, fromPhonebook, areaCodeValue;
  };

  bool Wide() const { return flags_ & (1u << kWideBit); }
  std::int32_t Flag(FlagBit bit) const { return (flags_ >> bit) & 1u; }
  const FullFields& Full() const { return *reinterpret_cast<const FullFields*>(text_ - sizeof(FullFields)); }
  std::string_view Text(unsigned i) const {
    if (Wide()) {
      const std::uint16_t* ends = Full().ends;
      const std::uint16_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(text_ + begin, ends[i] - begin);
    }
    const std::uint8_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_ + begin, ends_[i] - begin);
  }

  const char* text_;
  std::uint8_t ends_[kTextCount];
  std::uint8_t flags_;
  std::int16_t sortOrder_, timeStart_, timeEnd_;
  std::uint16_t maxSpeed_;
  std::uint16_t areaCodeValue_;
};

}  // namespace corvane
