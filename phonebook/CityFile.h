#pragma once

#include <string>
#include <vector>

#include "phonebook/CityEntry.h"

namespace corvane {

// The text of a derived "cecity.txt": one line "country,region,city,regionKey"
// per entry, in list order. A field is quoted (inner double quotes doubled)
// when it holds a comma or begins with a double quote, and the first field
// also when it begins with a blank or "#", so that the line reads back as the
// same four fields instead of being split differently or skipped.
std::string FormatCityFile(const std::vector<CityEntry>& cities);

}  // namespace corvane
