/*
 * Listens on a local socket for one window and serves one request for each connection it accepts,
 * from the event loop. The constructor goes from handle to folder to socket to notifier, and a
 * step that fails ends it with fd_ negative, so Listening() is false and the destructor has
 * nothing to remove.
 */
#include "platform/qt/OutsideRequestListener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

#include "platform/qt/WindowIdentity.h"
#include "platform/window/LocalSockets.h"
#include "platform/window/OutsideRequests.h"

namespace corvane {

OutsideRequestListener::OutsideRequestListener(QWidget* window, Handler handler)
    : QObject(window), handler_(std::move(handler)) {
  handle_ = AssignWindowHandle(window);
  if (handle_ == 0) {
    error_ = "no window handle left";
    return;
  }
  if (!EnsureWindowRuntimeFolder(&error_)) return;
  path_ = WindowSocketPath(handle_).string();
  fd_ = ListenOnLocalSocket(path_, &error_);
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

OutsideRequestListener::~OutsideRequestListener() {
  if (fd_ >= 0) {
    // The notifier watches fd_, so it must go before the descriptor is closed and its number can
    // be reused.
    delete notifier_;
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

void OutsideRequestListener::Accept() {
  ScopedFd connection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (connection.get() < 0) return;
  // Reads are bounded by the socket's timeout, not by non-blocking mode.
  ::fcntl(connection.get(), F_SETFL, 0);
  // The handler may destroy the window and this listener with it.
  Handler handler = handler_;
  ServeOutsideRequest(connection.get(), handler);
}

}  // namespace corvane
