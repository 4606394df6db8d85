#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// One line of "ceregion.txt".
struct RegionEntry {
  std::string countryCode;   // as in the phonebook's COUNTRY column
  std::string regionCode;    // as in the phonebook's REGION column
  std::string name;          // shown in the State picker
  std::string regionKey;     // short key (e.g. a state abbreviation) linking cities to it
  std::int16_t hasCities = 0;  // set to 1 by MarkRegionsWithCities
};

}  // namespace corvane
