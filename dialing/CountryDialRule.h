#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// How numbers are dialled from one country: its international calling code and
// the four rule patterns. In a pattern, E stands for the calling code of the
// access point's country, F and I for its area code, G for its local number and
// H for an extra text; every other character is dialled as it is.
struct CountryDialRule {
  std::int32_t callingCode = 0;  // countries sharing a code form one zone
  std::string sameAreaRule;      // a number in the caller's own area
  std::string longDistanceRule;  // another area of the caller's zone
  std::string internationalRule; // another calling-code zone
  std::string allCityRule;       // an access number valid in all cities of its country

  bool operator==(const CountryDialRule&) const = default;
};

}  // namespace corvane
