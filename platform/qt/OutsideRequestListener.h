#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/WindowMessages.h"

class QSocketNotifier;
class QWidget;

namespace corvane {

// Takes requests from other programs of the same user for one window, on
// the socket named after the window's handle (folder 0700, socket 0600),
// and delivers each as a sent message to the handler on the GUI thread.
// The socket is removed with the listener, which is a child of the window.
class OutsideRequestListener final : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<std::int32_t(const WindowMessage&)>;

  // Assigns the window a handle when it has none. Check Listening().
  OutsideRequestListener(QWidget* window, Handler handler);
  ~OutsideRequestListener() override;

  bool Listening() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  std::uint32_t Handle() const { return handle_; }

 private:
  void Accept();

  Handler handler_;
  std::uint32_t handle_ = 0;
  int fd_ = -1;
  std::string path_;
  std::string error_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvane
