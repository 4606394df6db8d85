#include "app/EndingSignalNotifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace corvane {
namespace {

// The pipe's write end, for the handler; -1 while no object lives.
volatile sig_atomic_t g_writeEnd = -1;

void OnSignal(int signal) {
  const int saved = errno;
  const int fd = g_writeEnd;
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds signals enough to end the program.
    [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
  }
  errno = saved;
}

}  // namespace

EndingSignalNotifier::EndingSignalNotifier(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  int ends[2];
  if (g_writeEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  g_writeEnd = ends[1];
  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadSignals(); });
  struct sigaction a {};
  a.sa_handler = OnSignal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &a, &old_[i]);
}

EndingSignalNotifier::~EndingSignalNotifier() {
  if (!notifier_) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  const int writeEnd = g_writeEnd;
  g_writeEnd = -1;
  delete notifier_;
  ::close(writeEnd);
  ::close(readEnd_);
}

void EndingSignalNotifier::ReadSignals() {
  unsigned char numbers[16];
  const ssize_t n = ::read(readEnd_, numbers, sizeof numbers);
  // The first signal is enough: the program is ending, a second one changes nothing.
  if (n > 0 && onSignal_) onSignal_(numbers[0]);
}

}  // namespace corvane
