#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialing/AreaCodeRuleMap.h"
#include "dialing/CountryRuleTable.h"

namespace corvane {

class DeviceRoot;
class MessageBoxService;
class Phonebook;
class PopRecord;

inline constexpr const char* kCountryRulesFile = "\\Program Files\\Nomra\\cedr_country.txt";
inline constexpr const char* kAreaCodeRulesFile = "\\Program Files\\Nomra\\cedr_areacode.txt";

// Whether a dial from a location in `locationCountry` dials `pop` as a PHS
// access point: the country is "JP" and the CITY contains "PHS" (letter case
// significant). Its dial string has no dial prefix and no call-waiting code.
bool IsPhsAccessPoint(std::string_view locationCountry, const PopRecord& pop);

// Composes the string to dial for an access point from the dialing location.
//
// Construction reads the area-code file into this object's own map and, unless
// that already happened in this process, the country file into the shared
// `countryRules` table. Lookup failures are shown through `messages`; the
// operation then goes on as documented at each function. `phonebook` supplies
// the country list (country code to display name and TAPI country code).
class DialRules {
 public:
  DialRules(const Phonebook& phonebook, const DeviceRoot& root, MessageBoxService& messages,
            CountryRuleTable& countryRules = CountryRuleTable::Process());
  virtual ~DialRules();

  // Chooses the dialing location and loads its rules. A country code that is
  // not in the country list changes nothing. A country without TAPI country
  // code dials every number as "FG". A TAPI country code without rule shows
  // "ERROR: Unable to get dialing rules for TAPI country code %d (SetLocation)"
  // and keeps the calling code and patterns the object had.
  void SetLocation(std::string_view countryCode, std::string_view areaCode);
  // Replaces only the location area code; the same-area pattern stays.
  void SetAreaCode(std::string_view areaCode);

  // Whether `pop` lies in the caller's calling-code zone. An unknown country,
  // or a country without rule (after its message), counts as domestic.
  bool DomesticCall(const PopRecord& pop);

  // Expands `pattern` for `pop`: E gives " <calling code>", F and I
  // " <AREA_CODE>", G " <PHONE_NUMBER>", H " <extra>"; every other character
  // is kept. For E, a country missing from the country list shows its message
  // and returns what was built so far; a country without rule shows its
  // message and adds nothing for that E.
  std::string Translate(const PopRecord& pop, std::string_view pattern, std::string_view extra);

  // The dial string for `pop`: "<prefix>, " when a prefix is given,
  // "<callWaiting> " when a code is given, then the translation of the pattern
  // the call needs (international, all-city, long distance, by `areaRule` in
  // a calling-code-1 area, same area). The translation alone is appended to
  // `numberPart`; `displayCopy`, when given, receives the dial string. From a
  // location in "JP" an access point whose CITY contains "PHS" is dialled as
  // "0FG" without prefix and call-waiting code, and `numberPart` becomes the
  // dial string.
  std::string ComposeDialString(const PopRecord& pop, std::string_view dialPrefix, int areaRule,
                                std::string_view callWaiting, std::string& numberPart,
                                std::string* displayCopy = nullptr);

  const std::string& LocationCountry() const { return locationCountry_; }
  const std::string& LocationAreaCode() const { return locationAreaCode_; }
  std::int32_t TapiCountryCode() const { return tapiCountryCode_; }
  std::int32_t CallingCode() const { return callingCode_; }
  const std::string& SameAreaRule() const { return sameAreaRule_; }
  const std::string& LongDistanceRule() const { return longDistanceRule_; }
  const std::string& InternationalRule() const { return internationalRule_; }
  const std::string& AllCityRule() const { return allCityRule_; }
  const AreaCodeRuleMap& AreaCodeRules() const { return areaCodeRules_; }

 private:
  const Phonebook& phonebook_;
  MessageBoxService& messages_;
  CountryRuleTable& countryRules_;

  std::string locationCountry_;
  std::string locationAreaCode_;
  std::int32_t tapiCountryCode_ = 0;
  std::int32_t callingCode_ = 0;
  std::string sameAreaRule_;
  std::string longDistanceRule_;
  std::string internationalRule_;
  std::string allCityRule_;
  AreaCodeRuleMap areaCodeRules_;
};

}  // namespace corvane
