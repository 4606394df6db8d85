/*
 * Accepts local socket connections, collects one fixed-size request from each and passes it to a
 * handler, whose value is sent back. Socket notifiers drive Accept and Read from the event loop,
 * while pending_ keeps the bytes so far, the notifier and the deadline under each descriptor. A
 * connection leaves pending_ in Read when its request is complete and valid, otherwise through
 * Finish; whichever removes it also closes the descriptor.
 */
#include "platform/qt/OutsideRequestListener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>

#include "platform/qt/QtScheduler.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

// More requests at once than any honest caller makes; further connections
// are refused until these are done.
constexpr std::size_t kMaxPending = 8;

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
// would end the process by default.
void SendWithoutWaiting(int fd, OutsideRequestResult status, std::int32_t value) {
  const std::string out = OutsideReplyBytes(status, value);
  // A fresh connection's buffer takes the 12 bytes at once; a peer that is
  // gone or full gets nothing.
  (void)!::send(fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace

OutsideRequestListener::OutsideRequestListener(QWidget* window, Handler handler, Scheduler* deadlines)
    : QObject(window), handler_(std::move(handler)), deadlines_(deadlines) {
  if (!deadlines_) deadlines_ = new QtScheduler(this);
  handle_ = AssignWindowHandle(window);
  if (handle_ == 0) {
    error_ = "no window handle left";
    return;
  }
  if (!EnsureWindowRuntimeFolder(&error_)) {
    DefaultDiagnostics().Line("outside requests: " + error_);
    return;
  }
  path_ = WindowSocketPath(handle_).string();
  fd_ = ListenOnLocalSocket(path_, &error_);
  if (fd_ < 0) {
    DefaultDiagnostics().Line("outside requests: " + error_);
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

// Finish erases its entry, so the loop ends. An owned QtScheduler is still alive here, because
// QObject deletes children after this body.
OutsideRequestListener::~OutsideRequestListener() {
  while (!pending_.empty()) Finish(pending_.begin()->first, std::nullopt);
  if (fd_ >= 0) {
    // The notifier goes before its descriptor is closed, so Qt never watches a closed or reused
    // number.
    delete notifier_;
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

void OutsideRequestListener::Accept() {
  ScopedFd connection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (connection.get() < 0) return;
  std::optional<uid_t> peer = LocalPeerUid(connection.get());
  if (!peer || *peer != geteuid() || pending_.size() >= kMaxPending) {
    SendWithoutWaiting(connection.get(), OutsideRequestResult::Refused, 0);
    return;
  }
  const int c = connection.release();
  Pending& p = pending_[c];
  p.notifier = new QSocketNotifier(c, QSocketNotifier::Read, this);
  connect(p.notifier, &QSocketNotifier::activated, this, [this, c] { Read(c); });
  p.deadline = deadlines_->Schedule(kOutsideRequestDeadlineMs,
                                    [this, c] { Finish(c, OutsideRequestResult::Refused); });
  // This may already finish and erase the entry, so p must not be used afterwards.
  Read(c);  // what arrived with the connection
}

void OutsideRequestListener::Read(int connection) {
  auto it = pending_.find(connection);
  if (it == pending_.end()) return;
  Pending& p = it->second;
  // Only the missing bytes are asked for, so a request split over several arrivals continues at
  // p.have and cannot overrun the buffer.
  while (p.have < kOutsideRequestSize) {
    const ssize_t n = ::recv(connection, p.bytes + p.have, kOutsideRequestSize - p.have, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest comes later
    if (n <= 0) {
      Finish(connection, std::nullopt);  // the peer gave up
      return;
    }
    p.have += static_cast<std::size_t>(n);
  }
  const std::optional<WindowMessage> m = ParseOutsideRequest(p.bytes);
  if (!m) {
    Finish(connection, OutsideRequestResult::Refused);
    return;
  }
  // The handler may destroy the window and this listener with it: the
  // connection is taken out first and answered on its own.
  p.notifier->setEnabled(false);
  p.notifier->deleteLater();
  deadlines_->Cancel(p.deadline);
  // Both p and it are invalid from here on; m is a separate value and stays usable.
  pending_.erase(it);
  ScopedFd owned(connection);
  // The copy keeps the callable alive if the listener is destroyed during the call. No member may
  // be touched after it.
  Handler handler = handler_;
  const std::int32_t value = handler ? handler(*m) : 0;
  SendWithoutWaiting(owned.get(), OutsideRequestResult::Delivered, value);
}

void OutsideRequestListener::Finish(int connection, std::optional<OutsideRequestResult> status) {
  auto it = pending_.find(connection);
  if (it == pending_.end()) return;
  it->second.notifier->setEnabled(false);
  // Finish can run inside this notifier's own signal, so deletion waits for the event loop.
  it->second.notifier->deleteLater();
  deadlines_->Cancel(it->second.deadline);
  pending_.erase(it);
  if (status) SendWithoutWaiting(connection, *status, 0);
  ::close(connection);
}

}  // namespace corvane
