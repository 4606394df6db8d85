/*
 * Changes the country and area code of a location in place. Two of the functions fill an empty
 * country code and leave a set one alone, so whichever runs first decides; the third overwrites it
 * while follow is set.
 */
#include "dialing/DialLocationRules.h"

#include "phonebook/PopRecord.h"

namespace corvane {

bool EnsureLocationCountry(DialLocation& location) {
  if (!location.fromCountryCode.empty()) return false;
  location.fromCountryCode = "US";
  return true;
}

bool AdoptCountryOfPop(DialLocation& location, const PopRecord& pop) {
  if (!location.fromCountryCode.empty()) return false;
  location.fromCountryCode = pop.COUNTRY();
  return true;
}

bool FollowSelectedPop(DialLocation& location, const PopRecord& pop) {
  if (!location.follow) return false;
  location.fromCountryCode = pop.COUNTRY();
  if (pop.ALL_CITY() == 0) location.fromAreaCode = pop.AREA_CODE();
  return true;
}

}  // namespace corvane
