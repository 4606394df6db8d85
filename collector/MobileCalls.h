#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collector/RecordStore.h"

namespace corvane {

class MobileProviders;

// Mobile calls among the records: calls of a mobile operator's plan, which
// the dialer reports as an access point of its own whose id is the plan's
// MobilePlanId, "MCCMNC:APN" (mobile/MobilePlan.h), with the operator's name
// as region and city.
//
// The id alone tells them: five or six ASCII digits (the operator's network,
// MCC and MNC) or none (an operator that lists no network), a colon, and an
// APN of at least one character. The figures are grouped by id, and a
// phonebook's access-point ids hold no such prefix. The modem number ("*99#"
// after the "/" of an empty area code with the sample actions) is not
// used: an action line need not pass it, and the figures are not grouped
// by it.
bool IsMobilePlanId(std::string_view popId);

// One plan's figures with the parts of its id.
struct MobilePlanFigures {
  AccessPointFigures figures;
  std::string mccmnc;        // "" when the operator lists no network
  std::string apn;           // as the id holds it (perhaps cut with the id)
  std::string operatorName;  // the records' region, else their city
};

// The mobile plans of `points`, by operator: ordered by country, operator
// name and MCCMNC (bytewise), an operator's plans in the order given.
std::vector<MobilePlanFigures> MobilePlansByOperator(const std::vector<AccessPointFigures>& points);

// `points` without the mobile plans, in the order given.
std::vector<AccessPointFigures> AccessPointsWithoutMobilePlans(std::vector<AccessPointFigures> points);

// The ids of every plan `providers` lists (each operator's internet APNs,
// PlansOf), appended to `ids`.
void AppendMobilePlanIds(const MobileProviders& providers, std::vector<std::string>& ids);

}  // namespace corvane
