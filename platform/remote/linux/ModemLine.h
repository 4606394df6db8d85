#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The line under a modem's command phase and a login script: what they
// read, write and wait for, and nothing of how the line was opened.
// Deadlines are instants of the steady scale of the Clock the reader was
// given (Clock::SteadyMs), so that tests move time by hand.
class ModemLine {
 public:
  enum class ReadResult { Data, Timeout, Closed, Cancelled };

  virtual ~ModemLine() = default;

  // Appends what arrives before `deadlineMs` to `out`: Data as soon as
  // something came, Timeout when the deadline passed first (at once when it
  // has passed already), Closed when the line went away, Cancelled when the
  // caller is hanging up.
  virtual ReadResult Read(std::string& out, std::uint64_t deadlineMs) = 0;
  // False when the bytes could not all be written.
  virtual bool Write(std::string_view bytes) = 0;
  // Waits `ms` milliseconds without reading; false when cancelled meanwhile.
  virtual bool Pause(std::uint32_t ms) = 0;
  // Lowers DTR: the modem hangs up.
  virtual void HangUp() = 0;
};

}  // namespace corvane
