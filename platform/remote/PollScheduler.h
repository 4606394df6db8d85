#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/system/Clock.h"
#include "platform/window/Scheduler.h"

namespace corvane {

// A scheduler for programs without an event loop of their own (the
// command-line tools): the program calls RunDue in its own loop and may
// sleep until NextDueMs.
class PollScheduler final : public Scheduler {
 public:
  explicit PollScheduler(Clock& clock) : clock_(clock) {}

  TaskId Schedule(std::uint32_t delayMs, std::function<void()> task) override;
  void Cancel(TaskId id) override;

  // Runs every task due by now, in due order; returns how many ran.
  int RunDue();
  // Milliseconds until the next task is due (0 when one is due); nullopt when none waits.
  std::optional<std::uint64_t> NextDueMs() const;
  // Runs tasks, sleeping on the clock between them, until `untilMs` of the
  // clock's steady time or until no task is left and `stopWhenIdle`.
  void RunUntil(std::uint64_t untilMs, bool stopWhenIdle);

 private:
  Clock& clock_;
  TaskId lastId_ = 0;
  std::map<std::pair<std::uint64_t, TaskId>, std::function<void()>> tasks_;
};

}  // namespace corvane
