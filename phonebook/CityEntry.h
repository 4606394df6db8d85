#pragma once

#include <string>

namespace corvane {

// One line of "cecity.txt" (or one city derived from the access points).
struct CityEntry {
  std::string countryCode;  // as in the phonebook's COUNTRY column
  std::string regionCode;   // as in the phonebook's REGION column; may be empty
  std::string cityName;     // as in the phonebook's CITY column
  std::string regionKey;    // the regionKey of the city's region, or empty
};

}  // namespace corvane
