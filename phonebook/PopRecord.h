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
// Compact on purpose (a phonebook holds 100,000 of them): the texts lie one
// after another in a TextArena and the record keeps where each one ends. The
// arena must outlive the record; copies of a record share its texts. The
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
  std::int32_t MAX_SPEED() const { return maxSpeed_; }
  std::string_view SCRIPT() const { return Text(kScript); }
  std::string_view PREFIX() const { return Text(kPrefix); }
  std::string_view SUFFIX() const { return Text(kSuffix); }
  std::int32_t ALL_CITY() const { return allCity_; }
  std::int32_t SORT_ORDER() const { return sortOrder_; }
  std::int32_t STATIC_DNS() const { return staticDns_; }
  std::string_view DNS_IP() const { return Text(kDnsIp); }
  std::int32_t ISDN() const { return isdn_; }
  std::int32_t TIME_START() const { return timeStart_; }
  std::int32_t TIME_END() const { return timeEnd_; }
  std::string_view MEDIA() const { return Text(kMedia); }
  std::string_view BILL_CODE() const { return Text(kBillCode); }
  std::int32_t fromPhonebook() const { return fromPhonebook_; }

  // AREA_CODE converted to an integer (leading blanks and sign, digits up to
  // the first other character, 0 without digits); kept so that ordering by
  // number converts nothing.
  std::int32_t AreaCodeValue() const { return areaCodeValue_; }

 private:
  enum TextIndex : unsigned {
    kPop, kCountry, kRegion, kCity, kAreaCode, kPhoneNumber, kSupportPhone,
    kScript, kPrefix, kSuffix, kDnsIp, kMedia, kBillCode, kTextCount
  };
  std::string_view Text(unsigned i) const {
    std::uint16_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_ + begin, ends_[i] - begin);
  }

  const char* text_;
  std::uint16_t ends_[kTextCount];
  std::int32_t maxSpeed_, allCity_, sortOrder_, staticDns_, isdn_, timeStart_, timeEnd_,
      fromPhonebook_, areaCodeValue_;
};

}  // namespace corvane
