#pragma once

#include "settings/DialLocation.h"

namespace corvane {

class PopRecord;

// The rules that keep the user's dialing location consistent. Each returns
// true when it changed the location, so that the caller can pass the new
// country and area code to its DialRules.

// A location without a country code gets "US" (when the main form starts).
bool EnsureLocationCountry(DialLocation& location);

// While the location has no country code, it takes the access point's
// COUNTRY (showing a dial string, opening Dial Properties with an access point).
bool AdoptCountryOfPop(DialLocation& location, const PopRecord& pop);

// With "Same location" set, the location follows the selected access point:
// its COUNTRY and, unless its ALL_CITY is non-zero, its AREA_CODE. True when
// "Same location" is set (the location was applied, changed or not).
bool FollowSelectedPop(DialLocation& location, const PopRecord& pop);

}  // namespace corvane
