#pragma once

// Small fixture builders shared by the phonebook tests.

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "phonebook/PopRecord.h"
#include "testing/TempDir.h"

namespace corvane::testing {

// A phonebook data row of `count` fields: COUNTRY US, REGION MA, CITY Boston,
// AREA_CODE 617, PHONE_NUMBER 5550100, POP `pop`, the rest empty, then the
// fields given by position.
inline std::string PopRow(std::string pop, std::map<int, std::string> fields = {}, int count = 28) {
  std::map<int, std::string> all = {{0, "US"}, {1, "MA"}, {2, "Boston"}, {3, "617"}, {4, "5550100"},
                                    {5, std::move(pop)}};
  for (auto& [pos, text] : fields) all[pos] = text;
  std::string row;
  for (int i = 0; i < count; ++i) {
    if (i > 0) row += ',';
    auto it = all.find(i);
    if (it != all.end()) row += it->second;
  }
  return row + "\n";
}

// A row at a location: COUNTRY, REGION, CITY, AREA_CODE, POP.
inline std::string PopAt(std::string country, std::string region, std::string city,
                         std::string areaCode, std::string pop) {
  return PopRow(std::move(pop), {{0, std::move(country)}, {1, std::move(region)},
                                 {2, std::move(city)}, {3, std::move(areaCode)}});
}

// The location files of a device under `dir` ("Program Files/Nomra/<name>").
inline std::string NomraFile(std::string_view name) { return "Program Files/Nomra/" + std::string(name); }

}  // namespace corvane::testing
