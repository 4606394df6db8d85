#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "settings/EventAction.h"

namespace corvane {

// The actions of one event, in load order; owns them.
class EventActionList {
 public:
  void Append(std::unique_ptr<EventAction> action);
  void Clear();

  std::size_t Count() const { return actions_.size(); }
  bool Empty() const { return actions_.empty(); }
  const EventAction& At(std::size_t i) const { return *actions_.at(i); }

  auto begin() const { return actions_.cbegin(); }
  auto end() const { return actions_.cend(); }

 private:
  std::vector<std::unique_ptr<EventAction>> actions_;
};

}  // namespace corvane
