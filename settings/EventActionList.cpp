/*
 * Keeps owned actions in the order of appending; a null action is dropped.
 */
#include "settings/EventActionList.h"

namespace corvane {

void EventActionList::Append(std::unique_ptr<EventAction> action) {
  if (action) actions_.push_back(std::move(action));
}

void EventActionList::Clear() { actions_.clear(); }

}  // namespace corvane
