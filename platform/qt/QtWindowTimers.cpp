/*
 * Keeps a window's repeating timers in a map by id and passes the id of an expired one to the
 * handler. An entry exists exactly while its timer runs.
 */
#include "platform/qt/QtWindowTimers.h"

#include <QTimer>

namespace corvane {

QtWindowTimers::QtWindowTimers(QObject* parent) : QObject(parent) {}

QtWindowTimers::~QtWindowTimers() = default;

bool QtWindowTimers::SetTimer(std::uint32_t id, std::uint32_t elapseMs) {
  if (id == 0) return false;
  // A new id gets a null entry here, filled in below through the reference. A known id keeps its
  // QTimer, and start() gives it the new period from now on.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id] {
      if (handler_) handler_(id);
    });
  }
  timer->start(static_cast<int>(std::min<std::uint32_t>(elapseMs, 0x7FFFFFFF)));
  return true;
}

void QtWindowTimers::KillTimer(std::uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  // Deleted later: the id's own handler may be the caller.
  it->second->deleteLater();
  timers_.erase(it);
}

bool QtWindowTimers::IsRunning(std::uint32_t id) const { return timers_.count(id) != 0; }

int QtWindowTimers::IntervalOf(std::uint32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? -1 : it->second->interval();
}

}  // namespace corvane
