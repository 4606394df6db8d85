#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace corvane {

// Runs callbacks later from the owner's event loop (a single-shot timer).
// A task never runs inside Schedule, and tasks run one at a time on the
// owner's thread, so a task may schedule or cancel others.
class Scheduler {
 public:
  using TaskId = std::uint64_t;  // 0 is never a task

  virtual ~Scheduler() = default;
  // Runs `task` once, `delayMs` milliseconds from now (0: at the next turn
  // of the event loop). Tasks due at the same time run in scheduling order.
  virtual TaskId Schedule(std::uint32_t delayMs, std::function<void()> task) = 0;
  // Forgets a task that has not run; no effect on a task that ran or was
  // cancelled, or on 0.
  virtual void Cancel(TaskId id) = 0;
};

}  // namespace corvane
