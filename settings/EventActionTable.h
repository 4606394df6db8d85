#pragma once

#include <array>

#include "settings/EventActionList.h"

namespace corvane {

// The configured actions per event number 0 to 10, one list each.
class EventActionTable {
 public:
  static constexpr int kEventCount = 11;

  // The list of `eventNumber`; nullptr outside 0 to 10.
  EventActionList* List(int eventNumber);
  const EventActionList* List(int eventNumber) const;

  // Destroys every action of every list.
  void Clear();
  // Total number of actions.
  std::size_t Count() const;

 private:
  std::array<EventActionList, kEventCount> lists_;
};

}  // namespace corvane
