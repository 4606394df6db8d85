#pragma once

#include <QObject>
#include <map>

#include "platform/window/Scheduler.h"

class QTimer;

namespace corvane {

// Scheduler tasks as single-shot Qt timers on the owner's thread.
class QtScheduler final : public QObject, public Scheduler {
  Q_OBJECT
 public:
  explicit QtScheduler(QObject* parent = nullptr) : QObject(parent) {}
  ~QtScheduler() override;
  TaskId Schedule(std::uint32_t delayMs, std::function<void()> task) override;
  void Cancel(TaskId id) override;
  std::size_t PendingCount() const { return timers_.size(); }

 private:
  TaskId lastId_ = 0;
  std::map<TaskId, QTimer*> timers_;
};

}  // namespace corvane
