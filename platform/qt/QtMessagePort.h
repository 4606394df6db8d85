#pragma once

#include <QObject>

#include "platform/window/WindowMessages.h"

namespace corvane {

// Messages to one window on its Qt thread: posted ones through the event
// queue in order, sent ones at once. Posted messages still queued when the
// port is destroyed are dropped. Parent it to the window.
class QtMessagePort final : public QObject, public WindowMessagePort {
  Q_OBJECT
 public:
  explicit QtMessagePort(QObject* parent = nullptr) : QObject(parent) {}
  void SetHandler(Handler handler) override { handler_ = std::move(handler); }
  void Post(const WindowMessage& message) override;
  std::int32_t Send(const WindowMessage& message) override;

 private:
  Handler handler_;
};

}  // namespace corvane
