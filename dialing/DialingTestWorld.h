#pragma once

// Test support shared by the dialing tests: a device root with small rule
// files and a country list, and hand-built access points.

#include <deque>
#include <string>
#include <string_view>

#include "dialing/CountryRuleTable.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"
#include "platform/system/DeviceRoot.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "testing/TempDir.h"

namespace corvane::dialing_testing {

// Patterns are told apart by their leading marks: same area "G", long
// distance "1FG", international "011EFG", all-city "*FG".
inline constexpr std::string_view kCountryRules =
    "# name,tapi,calling,same,long,intl,allcity\n"
    "United States,1,1,G,1FG,011EFG,*FG\n"
    "Canada,2,1,G,1FG,011EFG,*FG\n"
    "Japan,81,81,G,0FG,010EFG,#FG\n"
    "France,33,33,G,0FG,00EFG,#FG\n";

inline constexpr std::string_view kAreaCodeRules =
    "US,415,7G\n"
    "XX,55,9G\n";  // must never apply: XX has no TAPI country code

// ZZ has a TAPI country code without a rule; XX has none at all.
inline constexpr std::string_view kCities =
    "US,NY,New York,NY\n"
    "CA,ON,Toronto,ON\n"
    "JP,13,Tokyo,\n"
    "FR,75,Paris,\n"
    "XX,,Nowhere,\n"
    "ZZ,,Zed City,\n";

inline constexpr std::string_view kCountries =
    "US,1,United States,0\n"
    "CA,2,Canada,0\n"
    "JP,81,Japan,0\n"
    "FR,33,France,0\n"
    "XX,0,Nowhere Land,0\n"
    "ZZ,999,Zedland,0\n";

struct PopValues {
  std::string_view country;
  std::string_view city;
  std::string_view areaCode;
  std::string_view number;
  int allCity = 0;
};

class DialingWorld {
 public:
  explicit DialingWorld(bool withCountryRules = true) : root_(dir_.path()) {
    if (withCountryRules) WriteCountryRules();
    dir_.Write("Program Files/Nomra/cedr_areacode.txt", kAreaCodeRules);
    dir_.Write("Program Files/Nomra/cecity.txt", kCities);
    dir_.Write("Program Files/Nomra/cecountry.txt", kCountries);
    phonebook_.LoadCityList(root_.Map("\\Program Files\\Nomra\\cecity.txt"));
    phonebook_.LoadCountryList(root_.Map("\\Program Files\\Nomra\\cecountry.txt"), "US");
  }

  void WriteCountryRules() { dir_.Write("Program Files/Nomra/cedr_country.txt", kCountryRules); }

  const PopRecord& Pop(const PopValues& s) {
    PopFields f;
    f.POP = "P1";
    f.COUNTRY = s.country;
    f.CITY = s.city;
    f.AREA_CODE = s.areaCode;
    f.PHONE_NUMBER = s.number;
    f.ALL_CITY = s.allCity;
    f.fromPhonebook = 1;
    return pops_.emplace_back(f, arena_);
  }

  const DeviceRoot& Root() const { return root_; }
  const Phonebook& Book() const { return phonebook_; }
  CountryRuleTable& Rules() { return rules_; }
  RecordingMessageBox& Messages() { return messages_; }

 private:
  testing::TempDir dir_;
  DeviceRoot root_;
  Phonebook phonebook_;
  TextArena arena_;
  std::deque<PopRecord> pops_;
  CountryRuleTable rules_;
  RecordingMessageBox messages_;
};

}  // namespace corvane::dialing_testing
