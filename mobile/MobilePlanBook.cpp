/*
 * Keeps the plans and the access-point records built from them in two vectors of equal length and
 * order, so that an index into one also finds its partner in the other.
 */
#include "mobile/MobilePlanBook.h"

#include <string>

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

void MobilePlanBook::Assign(std::vector<MobilePlan> plans) {
  // The records were built with the arena, so they go before it is cleared.
  pops_.clear();
  arena_.Clear();
  plans_ = std::move(plans);
  pops_.reserve(plans_.size());
  for (const MobilePlan& plan : plans_) {
    const std::string id = MobilePlanId(plan);
    const std::string country = AsciiUpper(plan.countryCode);
    const std::string location(FirstChars(plan.operatorName, kMaxLocationChars));
    pops_.emplace_back(PopFields{.POP = id,
                                 .COUNTRY = country,
                                 .REGION = location,
                                 .CITY = location,
                                 .PHONE_NUMBER = kMobileDialNumber,
                                 .MEDIA = kMobileMedia,
                                 .fromPhonebook = 1},
                       arena_);
  }
}

const MobilePlan* MobilePlanBook::PlanOf(const PopRecord* pop) const {
  // Membership goes by address, not content, and is settled before the subtraction, which is
  // defined only within one array.
  if (pops_.empty() || pop < pops_.data() || pop >= pops_.data() + pops_.size()) return nullptr;
  return &plans_[static_cast<std::size_t>(pop - pops_.data())];
}

const PopRecord* MobilePlanBook::FindApn(std::string_view apn) const {
  // When several plans share an APN, the first one is found.
  for (std::size_t i = 0; i < plans_.size(); ++i) {
    if (plans_[i].apn.apn == apn) return &pops_[i];
  }
  return nullptr;
}

}  // namespace corvane
