#pragma once

#include <string>
#include <string_view>

#include "phonebook/PopRecord.h"

namespace corvane {

// The texts of an access-point row, produced on request. Never cut.
// City column: CITY.
std::string_view CityColumnText(const PopRecord& pop);
// Number column: "(%s) %s" with AREA_CODE and PHONE_NUMBER, or PHONE_NUMBER
// alone when AREA_CODE is empty.
std::string NumberColumnText(const PopRecord& pop);

}  // namespace corvane
