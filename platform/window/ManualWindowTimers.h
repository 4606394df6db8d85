#pragma once

#include <cstdint>
#include <map>

#include "platform/window/WindowTimers.h"

namespace corvane {

// Timers that move only when the test advances them.
class ManualWindowTimers final : public WindowTimers {
 public:
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  bool SetTimer(std::uint32_t id, std::uint32_t elapseMs) override {
    if (id == 0) return false;
    timers_[id] = Entry{elapseMs, nowMs_ + elapseMs};
    return true;
  }
  void KillTimer(std::uint32_t id) override { timers_.erase(id); }
  bool IsRunning(std::uint32_t id) const override { return timers_.count(id) != 0; }

  // The period of a running id, 0 when it does not run.
  std::uint32_t PeriodOf(std::uint32_t id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.periodMs;
  }

  // Moves time on by `ms`, firing every expiry on the way in time order (ties
  // by id). A handler may start or stop timers, its own included.
  void Advance(std::uint64_t ms) {
    const std::uint64_t end = nowMs_ + ms;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.dueMs <= end && (next == timers_.end() || it->second.dueMs < next->second.dueMs))
          next = it;
      }
      if (next == timers_.end()) break;
      const std::uint32_t id = next->first;
      nowMs_ = next->second.dueMs;
      // A zero period fires once per Advance step so that a 0-ms timer cannot spin.
      next->second.dueMs = nowMs_ + (next->second.periodMs == 0 ? end + 1 - nowMs_ : next->second.periodMs);
      if (handler_) handler_(id);
    }
    nowMs_ = end;
  }

  // Calls the handler for `id` now when it runs, as if it had expired.
  bool Fire(std::uint32_t id) {
    if (!IsRunning(id)) return false;
    if (handler_) handler_(id);
    return true;
  }

 private:
  struct Entry {
    std::uint32_t periodMs;
    std::uint64_t dueMs;
  };
  Handler handler_;
  std::map<std::uint32_t, Entry> timers_;
  std::uint64_t nowMs_ = 0;
};

}  // namespace corvane
