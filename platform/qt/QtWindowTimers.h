#pragma once

#include <QObject>
#include <map>
#include <memory>

#include "platform/window/WindowTimers.h"

class QTimer;

namespace corvane {

// A window's timers by id as Qt timers. Parent it to the window, so that the
// timers stop when the window is destroyed.
class QtWindowTimers final : public QObject, public WindowTimers {
  Q_OBJECT
 public:
  explicit QtWindowTimers(QObject* parent = nullptr);
  ~QtWindowTimers() override;

  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  bool SetTimer(std::uint32_t id, std::uint32_t elapseMs) override;
  void KillTimer(std::uint32_t id) override;
  bool IsRunning(std::uint32_t id) const override;
  // The period of a running id, -1 when it does not run.
  int IntervalOf(std::uint32_t id) const;

 private:
  Handler handler_;
  std::map<std::uint32_t, QTimer*> timers_;
};

}  // namespace corvane
