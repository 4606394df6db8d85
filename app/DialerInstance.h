#pragma once

#include <sys/stat.h>

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/DeviceRoot.h"

class QSocketNotifier;
class QWidget;

namespace corvane {

// The one dialer of a device. The running dialer listens on a socket in the
// device's runtime folder; a later start on the same device finds it there,
// asks it to bring its window forward and ends instead of running a second
// window, tray icon and call over the same hive. A socket left behind by a
// dialer that was killed answers no one and is taken over.
//
// The wire format: the request "CVFW", the answer "CVOK" once the running
// dialer has brought its window forward.
class DialerInstance final : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    First,        // this process is the device's dialer; Serve answers later starts
    Forwarded,    // another dialer runs and brought its window forward
    NoAnswer,     // another dialer holds the socket but did not answer in time
    Unavailable,  // no runtime folder or socket: nothing guards this run
  };

  // <runtime folder>/device-<16 hex digits>: the digits are a hash of the
  // device root's full path, links resolved, so that every way of naming
  // one device finds the same folder.
  static std::filesystem::path DeviceRuntimeFolder(const DeviceRoot& root);

  // Claims the device for this process. First gives the instance, which
  // listens from then on; the others give none, with the reason in `note`
  // for NoAnswer and Unavailable. Claims of one device are taken one at a
  // time (a lock file beside the socket), so that two starts at once never
  // both take a stale socket over. Waits at most `answerTimeoutMs` for a
  // running dialer's answer.
  static Claim ClaimDevice(const DeviceRoot& root, std::unique_ptr<DialerInstance>& instance, std::string& note,
                           int answerTimeoutMs = 10000);

  ~DialerInstance() override;
  DialerInstance(const DialerInstance&) = delete;
  DialerInstance& operator=(const DialerInstance&) = delete;

  // Answers each later start on the GUI thread: runs `comeForward`, then
  // answers. Before Serve, a start waits (the socket queues it).
  void Serve(std::function<void()> comeForward);
  // Stops listening and removes the socket, so that a start that follows the
  // end of this program becomes the device's dialer. The destructor does it
  // too.
  void Close();

  const std::filesystem::path& SocketPath() const { return path_; }

 private:
  DialerInstance(int fd, std::filesystem::path path);
  void Answer();

  int fd_;
  std::filesystem::path path_;
  struct stat bound_ {};  // the socket's file as bound
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> comeForward_;
};

// The window a later start brings forward: the active modal window (the
// Connection Status dialog during a call, or a box over it), else `main`.
// Null when neither is there.
QWidget* WindowToBringForward(QWidget* main);
// Shows `window` if it is hidden or minimised, raises and activates it.
void BringForward(QWidget* window);

}  // namespace corvane
