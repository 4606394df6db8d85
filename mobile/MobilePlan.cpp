/*
 * Turns an operator's APNs into plans, letting the usage text decide which ones qualify, and
 * builds the id that names a plan by network and APN.
 */
#include "mobile/MobilePlan.h"

#include "platform/system/Utf8.h"

namespace corvane {

std::string MobilePlanId(std::string_view mccmnc, std::string_view apn) {
  std::string whole;
  whole.reserve(mccmnc.size() + 1 + apn.size());
  whole.append(mccmnc).append(":").append(apn);
  return std::string(FirstChars(whole, kMobilePlanIdChars));
}

namespace {

// A usage names one purpose or several joined by '-' ("mms-internet-hipri").
bool CarriesInternet(std::string_view usage) {
  if (usage.empty()) return true;
  while (!usage.empty()) {
    const std::size_t dash = usage.find('-');
    // Whole parts are compared, so "mms-internetless" does not match. Without a dash, substr takes
    // all that is left.
    if (usage.substr(0, dash) == "internet") return true;
    if (dash == std::string_view::npos) break;
    usage.remove_prefix(dash + 1);
  }
  return false;
}

}  // namespace

std::vector<MobilePlan> PlansOf(const MobileCountry& country, const MobileOperator& op) {
  std::vector<MobilePlan> plans;
  std::string mccmnc;
  // Only the first network counts: {"262", "01"} before {"262", "06"} gives "26201" for every
  // plan.
  if (!op.networks.empty()) mccmnc = op.networks.front().mcc + op.networks.front().mnc;
  for (const MobileApn& apn : op.apns) {
    if (!CarriesInternet(apn.usage)) continue;
    plans.push_back(MobilePlan{country.code, op.name, mccmnc, apn, op.fromBundle});
  }
  return plans;
}

}  // namespace corvane
