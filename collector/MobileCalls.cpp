/*
 * Splits access-point figures into those of mobile plans and the rest, going by the form of the
 * popId alone. MobilePlansByOperator and AccessPointsWithoutMobilePlans apply the same test,
 * IsMobilePlanId, so an entry lands in exactly one of the two results. AppendMobilePlanIds works
 * from the provider list instead, whatever has been recorded.
 */
#include "collector/MobileCalls.h"

#include <algorithm>
#include <tuple>

#include "mobile/MobilePlan.h"
#include "mobile/MobileProviders.h"

namespace corvane {

bool IsMobilePlanId(std::string_view popId) {
  const std::size_t colon = popId.find(':');
  if (colon == std::string_view::npos || colon + 1 == popId.size()) return false;
  // The first colon decides, so an APN may hold further colons.
  if (colon != 0 && colon != 5 && colon != 6) return false;
  return std::all_of(popId.begin(), popId.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<MobilePlanFigures> MobilePlansByOperator(const std::vector<AccessPointFigures>& points) {
  std::vector<MobilePlanFigures> plans;
  for (const AccessPointFigures& p : points) {
    if (!IsMobilePlanId(p.popId)) continue;
    const std::size_t colon = p.popId.find(':');
    // The test above guarantees a colon with text after it, so both substr calls stay in range:
    // ":internet" gives an empty mccmnc and the APN "internet".
    plans.push_back({p, p.popId.substr(0, colon), p.popId.substr(colon + 1), p.region.empty() ? p.city : p.region});
  }
  std::stable_sort(plans.begin(), plans.end(), [](const MobilePlanFigures& a, const MobilePlanFigures& b) {
    return std::tie(a.figures.country, a.operatorName, a.mccmnc) <
           std::tie(b.figures.country, b.operatorName, b.mccmnc);
  });
  return plans;
}

std::vector<AccessPointFigures> AccessPointsWithoutMobilePlans(std::vector<AccessPointFigures> points) {
  std::erase_if(points, [](const AccessPointFigures& p) { return IsMobilePlanId(p.popId); });
  return points;
}

void AppendMobilePlanIds(const MobileProviders& providers, std::vector<std::string>& ids) {
  for (const MobileCountry& country : providers.countries) {
    for (const MobileOperator& op : country.operators) {
      for (const MobilePlan& plan : PlansOf(country, op)) ids.push_back(MobilePlanId(plan));
    }
  }
}

}  // namespace corvane
