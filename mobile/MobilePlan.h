#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mobile/MobileProviders.h"

namespace corvane {

// One plan of a mobile operator (one of its APNs), which the dialer offers on
// a mobile line where a modem line offers an access point of the phonebook.
struct MobilePlan {
  std::string countryCode;   // the database's two letters, lower case
  std::string operatorName;  // the operator's name as the database gives it
  std::string mccmnc;        // the operator's first network ("26201"); empty when it lists none
  MobileApn apn;
  bool fromBundle = false;   // the operator came from the bundle's mobile.xml
};

// A mobile line dials this number when the plan names none of its own.
inline constexpr const char* kMobileDialNumber = "*99#";
// An access point's id holds this many characters in the quality record.
inline constexpr std::size_t kMobilePlanIdChars = 32;

// The plan's id as an access point: "MCCMNC:APN", cut to kMobilePlanIdChars
// characters (whole UTF-8 characters). Stable: the quality records and the
// published figures of a plan are found by it.
std::string MobilePlanId(std::string_view mccmnc, std::string_view apn);
inline std::string MobilePlanId(const MobilePlan& plan) { return MobilePlanId(plan.mccmnc, plan.apn.apn); }

// The plans of one operator of `country`, in the file's order: its APNs
// whose usage is unstated or names "internet" among its purposes
// ("internet", "mms-internet-hipri"); MMS and WAP APNs carry no internet.
// An operator with no such APN has no plans.
std::vector<MobilePlan> PlansOf(const MobileCountry& country, const MobileOperator& op);

}  // namespace corvane
