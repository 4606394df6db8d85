#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/window/Scheduler.h"

namespace corvane {

// A scheduler whose time moves only when the test advances it.
class ManualScheduler final : public Scheduler {
 public:
  TaskId Schedule(std::uint32_t delayMs, std::function<void()> task) override {
    TaskId id = ++lastId_;
    tasks_.emplace(std::make_pair(nowMs_ + delayMs, id), std::move(task));
    return id;
  }
  void Cancel(TaskId id) override {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
      if (it->first.second == id) {
        tasks_.erase(it);
        return;
      }
    }
  }

  // Moves time forward by `ms`, running every task that falls due on the way
  // (also those scheduled by tasks run meanwhile) at its own time.
  void Advance(std::uint64_t ms) {
    const std::uint64_t end = nowMs_ + ms;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
      auto it = tasks_.begin();
      nowMs_ = it->first.first;
      std::function<void()> task = std::move(it->second);
      tasks_.erase(it);
      task();
    }
    nowMs_ = end;
  }
  // Runs the tasks due now.
  void RunDue() { Advance(0); }
  // Runs tasks until none is left; false when `limitMs` passes first.
  bool RunAll(std::uint64_t limitMs = 24ull * 3600 * 1000) {
    const std::uint64_t end = nowMs_ + limitMs;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) Advance(tasks_.begin()->first.first - nowMs_);
    return tasks_.empty();
  }

  std::uint64_t NowMs() const { return nowMs_; }
  std::size_t PendingCount() const { return tasks_.size(); }

 private:
  std::uint64_t nowMs_ = 0;
  TaskId lastId_ = 0;
  std::map<std::pair<std::uint64_t, TaskId>, std::function<void()>> tasks_;
};

}  // namespace corvane
