#pragma once

#include <string>

namespace corvane {

// Where the user dials from and how the local line is dialled: the "Prefix"
// group of the user's preferences, stored with them.
struct DialLocation {
  std::string fromCountryCode = "US";  // as in the phonebook's COUNTRY column
  std::string fromAreaCode;
  bool follow = true;  // "Same location": follows the selected access point
  int callType = 0;    // 0 "Normal", 1 "Dial area code", 2 "Dial 1 + area code"
  int tonePulse = 0;   // 0 tone, 1 pulse
  std::string access;       // dial prefix, dialled first
  std::string callWaiting;  // code that disables call waiting; empty: left alone

  bool operator==(const DialLocation&) const = default;
};

}  // namespace corvane
