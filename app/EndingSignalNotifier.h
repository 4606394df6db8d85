#pragma once

#include <signal.h>
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace corvane {

// SIGTERM, SIGINT and SIGHUP as calls on the toolkit's event loop: while an
// object lives, the handler only writes the signal's number to a pipe (the
// self-pipe), and the event loop hands it to `onSignal` on the thread that
// made the object. At most one object at a time; destroying it puts the
// earlier handlers back. The pipe's ends are close-on-exec, so no program
// the dialer starts inherits them.
class EndingSignalNotifier final : public QObject {
 public:
  explicit EndingSignalNotifier(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~EndingSignalNotifier() override;
  EndingSignalNotifier(const EndingSignalNotifier&) = delete;
  EndingSignalNotifier& operator=(const EndingSignalNotifier&) = delete;

  // False when the pipe could not be made (the signals then keep their
  // earlier handling).
  bool Installed() const { return notifier_ != nullptr; }

  static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

 private:
  void ReadSignals();

  std::function<void(int)> onSignal_;
  int readEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction old_[3]{};
};

}  // namespace corvane
