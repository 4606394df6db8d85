/*
 * Hands a window's messages to its handler, either later through the Qt event queue or directly
 * within the call.
 */
#include "platform/qt/QtMessagePort.h"

namespace corvane {

void QtMessagePort::Post(const WindowMessage& message) {
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        // The handler is looked up on delivery, so a message reaches whichever one is set by then.
        if (handler_) handler_(message);
      },
      Qt::QueuedConnection);
}

std::int32_t QtMessagePort::Send(const WindowMessage& message) { return handler_ ? handler_(message) : 0; }

}  // namespace corvane
