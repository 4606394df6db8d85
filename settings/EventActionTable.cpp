/*
 * Finds the action list of an event number, and clears or counts over all lists.
 */
#include "settings/EventActionTable.h"

namespace corvane {

EventActionList* EventActionTable::List(int eventNumber) {
  if (eventNumber < 0 || eventNumber >= kEventCount) return nullptr;
  return &lists_[static_cast<std::size_t>(eventNumber)];
}

const EventActionList* EventActionTable::List(int eventNumber) const {
  // The other overload modifies nothing, so both can share its range check through this cast.
  return const_cast<EventActionTable*>(this)->List(eventNumber);
}

void EventActionTable::Clear() {
  for (auto& list : lists_) list.Clear();
}

std::size_t EventActionTable::Count() const {
  std::size_t n = 0;
  for (const auto& list : lists_) n += list.Count();
  return n;
}

}  // namespace corvane
