/*
 * Runs a table of filters over seven access points that differ in one or two fields each. The ids
 * are single letters, so the ids of the matching records, joined in record order, form the
 * expected string.
 */
#include "phonebook/PopFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

TEST(MatchesFilterTest, EveryRule) {
  // Declared before the records, whose texts lie in it, so that it is destroyed after them.
  TextArena arena;
  struct Pop {
    const char *id, *country, *region, *city, *area;
  };
  const std::vector<Pop> pops = {
      {"a", "US", "NY", "New York", "212"},  {"b", "US", "NY", "New York", "2120"},
      {"c", "US", "NY", "New York", "21"},   {"d", "CA", "ON", "Toronto", "212"},
      {"e", "US", "", "Anywhere", "800"},    {"f", "US", "NJ", "New York", "212"},
      {"g", "US", "NY", "new york", "212"},
  };
  std::vector<PopRecord> records;
  for (const auto& p : pops) {
    records.emplace_back(PopFields{.POP = p.id, .COUNTRY = p.country, .REGION = p.region, .CITY = p.city,
                                   .AREA_CODE = p.area},
                         arena);
  }
  // Each helper takes a filter by value and returns it with one more part chosen, so calls nest
  // and `none` stays unchanged.
  auto country = [](PopFilter f, std::string c) { f.anyCountry = false; f.country = c; return f; };
  auto region = [](PopFilter f, std::string r) { f.anyRegion = false; f.region = r; return f; };
  auto city = [](PopFilter f, std::string name, std::string r) {
    f.anyCity = false; f.city = name; f.cityRegion = r; return f;
  };
  auto area = [](PopFilter f, std::string a) { f.anyAreaCode = false; f.areaCode = a; return f; };
  const PopFilter none;

  struct Case {
    const char* name;
    PopFilter filter;
    std::string matches;
  };
  // Area code "212" drops b ("2120") and c ("21"). Region "NY" within "US" drops f (NJ) but keeps
  // e, whose region is empty. City "New York" then drops e as well, and g for its lower-case
  // spelling.
  const std::vector<Case> cases = {
      {"nothing chosen", none, "abcdefg"},
      {"area code alone, whole text, every country", area(none, "212"), "adfg"},
      {"country", country(none, "US"), "abcefg"},
      {"region keeps region-less access points", region(country(none, "US"), "NY"), "abceg"},
      {"city needs its region and exact name", city(region(country(none, "US"), "NY"), "New York", "NY"), "abc"},
      {"city of a region-less entry", city(country(none, "US"), "Anywhere", ""), "e"},
      {"all four", area(city(country(none, "US"), "New York", "NY"), "212"), "a"},
      {"country code compared exactly", country(none, "us"), ""},
  };
  for (const auto& c : cases) {
    std::string got;
    for (const auto& r : records) {
      if (MatchesFilter(c.filter, r)) got += r.POP();
    }
    EXPECT_EQ(got, c.matches) << c.name;
  }
}

}  // namespace
}  // namespace corvane
