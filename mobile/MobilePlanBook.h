#pragma once

#include <string_view>
#include <vector>

#include "mobile/MobilePlan.h"
#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"

namespace corvane {

// A mobile line's plans as access points of their own, for the main form's
// list, the call and its redial order, the event actions, the RAS entries and
// the quality records, which know only access points.
//
// Each plan becomes a PopRecord with: POP its MobilePlanId; COUNTRY the
// database's code in capitals (as the phonebook's COUNTRY column writes
// it); REGION and CITY the operator's name (at most 32 characters, whole
// UTF-8 characters); PHONE_NUMBER kMobileDialNumber; MEDIA kMobileMedia (so
// that no dial-up script applies); fromPhonebook 1 (it counts as read from
// the phonebook); every other field empty or 0.
class MobilePlanBook {
 public:
  static constexpr const char* kMobileMedia = "MOBILE";
  static constexpr std::size_t kMaxLocationChars = 32;

  MobilePlanBook() = default;
  MobilePlanBook(const MobilePlanBook&) = delete;
  MobilePlanBook& operator=(const MobilePlanBook&) = delete;

  // Replaces the book's plans; records and plans handed out before become
  // invalid.
  void Assign(std::vector<MobilePlan> plans);

  // One record per plan, in the order given.
  const std::vector<PopRecord>& Pops() const { return pops_; }
  const std::vector<MobilePlan>& Plans() const { return plans_; }
  // The plan of one of Pops()' records; nullptr for any other record.
  const MobilePlan* PlanOf(const PopRecord* pop) const;
  // The record of the plan whose APN is `apn`; nullptr when none.
  const PopRecord* FindApn(std::string_view apn) const;
  bool Empty() const { return pops_.empty(); }

 private:
  TextArena arena_;
  std::vector<MobilePlan> plans_;
  std::vector<PopRecord> pops_;
};

}  // namespace corvane
