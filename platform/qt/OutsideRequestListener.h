#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/window/OutsideRequests.h"
#include "platform/window/Scheduler.h"
#include "platform/window/WindowMessages.h"

class QSocketNotifier;
class QWidget;

namespace corvane {

// Takes requests from other programs of the same user for one window, on
// the socket named after the window's handle (folder 0700, socket 0600),
// and delivers each outside request as a sent message to the handler on the
// GUI thread. Connections are read without blocking as their bytes arrive;
// one whose request is not complete within kOutsideRequestDeadlineMs of its
// connecting is refused, so a slow or silent peer never holds the window.
// The socket is removed with the listener, which is a child of the window.
class OutsideRequestListener final : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<std::int32_t(const WindowMessage&)>;

  // Assigns the window a handle when it has none. Check Listening().
  // `deadlines`, when given, times the requests (it must outlive the
  // listener); otherwise the listener's own timers do.
  OutsideRequestListener(QWidget* window, Handler handler, Scheduler* deadlines = nullptr);
  ~OutsideRequestListener() override;

  bool Listening() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  std::uint32_t Handle() const { return handle_; }
  // Connections whose request is still arriving.
  std::size_t PendingCount() const { return pending_.size(); }

 private:
  struct Pending {
    QSocketNotifier* notifier = nullptr;
    Scheduler::TaskId deadline = 0;
    unsigned char bytes[kOutsideRequestSize] = {};
    std::size_t have = 0;
  };
  void Accept();
  void Read(int connection);
  // Forgets the connection and answers it (when `status` is given) before closing it.
  void Finish(int connection, std::optional<OutsideRequestResult> status);

  Handler handler_;
  Scheduler* deadlines_ = nullptr;
  std::uint32_t handle_ = 0;
  int fd_ = -1;
  std::string path_;
  std::string error_;
  QSocketNotifier* notifier_ = nullptr;
  std::map<int, Pending> pending_;
};

}  // namespace corvane
