#pragma once

#include <string>

#include "phonebook/PopRecord.h"

namespace corvane {

// The choice of the main form at one rebuild. Every field has its own
// any-flag ("nothing chosen"); texts compare exactly.
struct PopFilter {
  bool anyCountry = true;
  std::string country;       // code of the chosen CountryEntry
  bool anyRegion = true;
  std::string region;        // region code of the chosen RegionEntry
  bool anyCity = true;
  std::string city;          // city name of the chosen CityEntry
  std::string cityRegion;    // and its region code
  bool anyAreaCode = true;
  std::string areaCode;      // the text typed into the area-code box
};

// Whether `pop` belongs in the list for `filter`. An access point without a
// region matches every chosen region of its country; a chosen city needs the
// same CITY and the same REGION; the area code compares as whole text.
bool MatchesFilter(const PopFilter& filter, const PopRecord& pop);

}  // namespace corvane
