/*
 * Turns the absolute deadlines of a modem line into the relative timeouts a serial port takes,
 * measured on the steady clock. Reads and pauses both watch the cancel descriptor but take nothing
 * from it, so once readable it ends later waits too.
 */
#include "platform/remote/linux/SerialModemLine.h"

#include <poll.h>

#include <cerrno>
#include <climits>

namespace corvane {

ModemLine::ReadResult SerialModemLine::Read(std::string& out, std::uint64_t deadlineMs) {
  const std::uint64_t now = clock_.SteadyMs();
  if (now >= deadlineMs) return ReadResult::Timeout;
  const std::uint64_t left = deadlineMs - now;
  // The cap keeps the cast from giving a negative timeout, which poll would take as waiting
  // without end.
  switch (port_.Read(out, left > INT_MAX ? INT_MAX : static_cast<int>(left), cancelFd_)) {
    case SerialPort::ReadResult::Data: return ReadResult::Data;
    case SerialPort::ReadResult::Timeout: return ReadResult::Timeout;
    case SerialPort::ReadResult::Closed: return ReadResult::Closed;
    case SerialPort::ReadResult::Cancelled: return ReadResult::Cancelled;
  }
  return ReadResult::Closed;
}

bool SerialModemLine::Write(std::string_view bytes) { return port_.Write(bytes); }

bool SerialModemLine::Pause(std::uint32_t ms) {
  if (cancelFd_ < 0) {
    clock_.Sleep(ms);
    return true;
  }
  const std::uint64_t deadline = clock_.SteadyMs() + ms;
  for (;;) {
    const std::uint64_t now = clock_.SteadyMs();
    if (now >= deadline) return true;
    pollfd p{cancelFd_, POLLIN, 0};
    // After a signal the loop works out the rest from the fixed deadline, so signals don't
    // lengthen the pause.
    int r = ::poll(&p, 1, static_cast<int>(deadline - now));
    if (r > 0) return false;
    if (r == 0) return true;
    if (errno != EINTR) return true;
  }
}

void SerialModemLine::HangUp() { port_.DropDtr(); }

}  // namespace corvane
