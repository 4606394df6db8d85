#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// One line of "cecountry.txt".
struct CountryEntry {
  std::string code;                     // as in the phonebook's COUNTRY column, e.g. "US"
  std::int32_t tapiCountryCode = 0;     // 0 when the country has none
  std::string name;                     // display name of the Country pickers
  // Never 0 (a 0 or non-numeric field is stored as -1). Negative: access points
  // valid in all cities come first in the city-ordered list; positive: last.
  std::int32_t allCityPlacement = -1;
  // 1: the country has cities and is offered on the main form; 0: listed only
  // because it is the dialing location's country.
  int shown = 0;
};

}  // namespace corvane
