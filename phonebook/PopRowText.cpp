/*
 * Builds a row's column texts: the city as a view into the record's arena, the number as a string
 * of its own.
 */
#include "phonebook/PopRowText.h"

namespace corvane {

std::string_view CityColumnText(const PopRecord& pop) { return pop.CITY(); }

std::string NumberColumnText(const PopRecord& pop) {
  if (pop.AREA_CODE().empty()) return std::string(pop.PHONE_NUMBER());
  std::string text;
  // The 3 covers both parentheses and the blank.
  text.reserve(pop.AREA_CODE().size() + pop.PHONE_NUMBER().size() + 3);
  text.append("(").append(pop.AREA_CODE()).append(") ").append(pop.PHONE_NUMBER());
  return text;
}

}  // namespace corvane
