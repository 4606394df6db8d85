/*
 * Fixes the order in which one call's attempts dial access points and decides which errors lead to
 * another attempt. The constructor appends ranked neighbours to the selected points, then Next
 * walks that order in a circle while attempt_ counts towards attempts_. Redials chooses its error
 * table by the current point's media, so its answer belongs to the current position.
 */
#include "connection/RedialPlan.h"

#include <algorithm>
#include <iterator>

#include "mobile/MobilePlanBook.h"
#include "phonebook/QualityFigures.h"
#include "platform/system/TextFormat.h"

namespace corvane {

namespace {

constexpr std::uint32_t kRedialableErrors[] = {
    676, 677, 678, 679, 680,            // the line
    630, 633, 651, 652, 660, 666, 692,  // the device
    638,                                // the dial timeout
};

constexpr std::uint32_t kMobileRedialableErrors[] = {
    679, 678, 638,  // the dial: no data call set up, no answer, the dial timeout
    718, 650, 721,  // the link's negotiation
    629,            // the network ended the link before it was up
    691, 5,         // the APN's login refused
};

template <std::size_t N>
bool Lists(const std::uint32_t (&errors)[N], std::uint32_t error) {
  return std::find(std::begin(errors), std::end(errors), error) != std::end(errors);
}

}  // namespace

bool RedialPlan::IsRedialable(std::uint32_t error) { return Lists(kRedialableErrors, error); }

bool RedialPlan::IsMobileRedialable(std::uint32_t error) { return Lists(kMobileRedialableErrors, error); }

bool RedialPlan::Redials(std::uint32_t error) const {
  return EqualsNoCase(Current()->MEDIA(), MobilePlanBook::kMobileMedia) ? IsMobileRedialable(error)
                                                                        : IsRedialable(error);
}

RedialPlan::RedialPlan(const std::vector<const PopRecord*>& selected, const std::vector<PopRecord>* phonebook,
                       const QualityFigures* figures, int redialAttempts)
    : order_(selected), attempts_(1 + std::max(0, redialAttempts)) {
  // Leaving here keeps the selected points alone; the empty check also has to come before front().
  if (!figures || !figures->Present() || !phonebook || order_.empty()) return;
  const PopRecord& first = *order_.front();
  std::vector<const PopRecord*> fallbacks;
  for (const PopRecord& pop : *phonebook) {
    // Compares addresses, so a selected record is recognised only if it points into this same
    // phonebook.
    if (std::find(order_.begin(), order_.end(), &pop) != order_.end()) continue;
    if (pop.COUNTRY() != first.COUNTRY() || pop.MEDIA() != first.MEDIA() || pop.ISDN() != first.ISDN()) continue;
    const bool sameCity = pop.REGION() == first.REGION() && pop.CITY() == first.CITY();
    // Without the empty check, two records lacking an area code, such as two operators' mobile
    // plans, would count as neighbours.
    const bool sameArea = !first.AREA_CODE().empty() && pop.AREA_CODE() == first.AREA_CODE();
    if (sameCity || sameArea) fallbacks.push_back(&pop);
  }
  for (const PopRecord* pop : figures->Rank(fallbacks)) order_.push_back(pop);
}

void RedialPlan::Next() {
  if (!HasNext()) return;
  ++attempt_;
  // With five points, position 4 is followed by 0.
  position_ = (position_ + 1) % order_.size();
}

void RedialPlan::Restart() { attempt_ = 0; }

}  // namespace corvane
