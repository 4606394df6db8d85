#include "connection/RedialPlan.h"

#include <algorithm>

#include "phonebook/QualityFigures.h"

namespace corvane {

bool RedialPlan::IsRedialable(std::uint32_t error) {
  switch (error) {
    case 676: case 677: case 678: case 679: case 680:  // the line
    case 630: case 633: case 651: case 652: case 660: case 666: case 692:  // the device
    case 638:  // the dial timeout
      return true;
    default: return false;
  }
}

RedialPlan::RedialPlan(const std::vector<const PopRecord*>& selected, const std::vector<PopRecord>* phonebook,
                       const QualityFigures* figures, int redialAttempts)
    : order_(selected), attempts_(1 + std::max(0, redialAttempts)) {
  if (!figures || !figures->Present() || !phonebook || order_.empty()) return;
  const PopRecord& first = *order_.front();
  std::vector<const PopRecord*> fallbacks;
  for (const PopRecord& pop : *phonebook) {
    if (std::find(order_.begin(), order_.end(), &pop) != order_.end()) continue;
    if (pop.COUNTRY() != first.COUNTRY() || pop.MEDIA() != first.MEDIA() || pop.ISDN() != first.ISDN()) continue;
    const bool sameCity = pop.REGION() == first.REGION() && pop.CITY() == first.CITY();
    const bool sameArea = !first.AREA_CODE().empty() && pop.AREA_CODE() == first.AREA_CODE();
    if (sameCity || sameArea) fallbacks.push_back(&pop);
  }
  for (const PopRecord* pop : figures->Rank(fallbacks)) order_.push_back(pop);
}

void RedialPlan::Next() {
  if (!HasNext()) return;
  ++attempt_;
  position_ = (position_ + 1) % order_.size();
}

void RedialPlan::Restart() { attempt_ = 0; }

}  // namespace corvane
