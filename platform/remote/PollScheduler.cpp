/*
 * Keeps delayed tasks in a map ordered by due time and then by id, so the first element is the
 * next to run and tasks due at the same millisecond run in the order they were scheduled.
 */
#include "platform/remote/PollScheduler.h"

#include <algorithm>

namespace corvane {

Scheduler::TaskId PollScheduler::Schedule(std::uint32_t delayMs, std::function<void()> task) {
  TaskId id = ++lastId_;
  tasks_.emplace(std::make_pair(clock_.SteadyMs() + delayMs, id), std::move(task));
  return id;
}

void PollScheduler::Cancel(TaskId id) {
  // The id is the second half of the key, so the whole map is searched; an unknown id removes
  // nothing.
  std::erase_if(tasks_, [id](const auto& t) { return t.first.second == id; });
}

int PollScheduler::RunDue() {
  int ran = 0;
  const std::uint64_t now = clock_.SteadyMs();
  while (!tasks_.empty() && tasks_.begin()->first.first <= now) {
    auto it = tasks_.begin();
    std::function<void()> task = std::move(it->second);
    // Removed before it runs, so the task may itself call Schedule or Cancel.
    tasks_.erase(it);
    task();
    ++ran;
  }
  return ran;
}

std::optional<std::uint64_t> PollScheduler::NextDueMs() const {
  if (tasks_.empty()) return std::nullopt;
  const std::uint64_t now = clock_.SteadyMs();
  const std::uint64_t due = tasks_.begin()->first.first;
  // The comparison keeps the unsigned subtraction from wrapping when the task is overdue.
  return due > now ? due - now : 0;
}

void PollScheduler::RunUntil(std::uint64_t untilMs, bool stopWhenIdle) {
  for (;;) {
    RunDue();
    const std::uint64_t now = clock_.SteadyMs();
    if (now >= untilMs) return;
    std::optional<std::uint64_t> next = NextDueMs();
    if (!next && stopWhenIdle) return;
    std::uint64_t wait = std::min<std::uint64_t>(next.value_or(untilMs - now), untilMs - now);
    // Sleeps at most 100 ms at a time, then checks again.
    if (wait > 0) clock_.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(wait, 100)));
  }
}

}  // namespace corvane
