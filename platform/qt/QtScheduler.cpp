/*
 * Runs delayed tasks on single-shot Qt timers, found by task id in a map until they fire or are
 * cancelled.
 */
#include "platform/qt/QtScheduler.h"

#include <QTimer>

namespace corvane {

QtScheduler::~QtScheduler() = default;

Scheduler::TaskId QtScheduler::Schedule(std::uint32_t delayMs, std::function<void()> task) {
  const TaskId id = ++lastId_;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)] {
    // The entry goes before the task runs, so a task that cancels its own id does nothing and
    // PendingCount no longer includes it. The timer is still emitting its signal here, hence
    // deleteLater.
    timers_.erase(id);
    timer->deleteLater();
    task();
  });
  timers_[id] = timer;
  // QTimer takes a signed int; a larger delay would turn negative, so it is capped at 0x7FFFFFFF
  // ms.
  timer->start(static_cast<int>(std::min<std::uint32_t>(delayMs, 0x7FFFFFFF)));
  return id;
}

void QtScheduler::Cancel(TaskId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace corvane
