#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote/RasErrors.h"
#include "platform/remote/linux/ModemLine.h"
#include "platform/system/Clock.h"

namespace corvane {

// The command phase of a Hayes-compatible modem on an open line: result
// lines are read up to the wanted answer, skipping blank lines and the
// modem's echo of the command. Timeouts run on `clock`.
class ModemSession {
 public:
  // Returned when the line's wait was cancelled: the caller is hanging up.
  static constexpr std::uint32_t kCancelled = kRasErrUserDisconnection;

  // The line and the clock must outlive the session.
  ModemSession(ModemLine& line, Clock& clock) : line_(line), clock_(clock) {}

  // Sends "AT" and then `init` (given "AT" when it lacks it), each answered
  // "OK" within `timeoutMs`. 0, ERROR_DEVICE_NOT_READY (666) when the modem
  // stays silent, ERROR_UNRECOGNIZED_RESPONSE (652) for any other answer,
  // ERROR_PORT_DISCONNECTED (619) when the line goes away.
  std::uint32_t Initialize(std::string_view init, std::uint32_t timeoutMs);

  // Dials "ATDT" (tone) or "ATDP" (pulse) and `number`. 0 on a "CONNECT"
  // answer (its whole line in `connectLine`), else the RAS error of the
  // answer: BUSY 676, NO ANSWER 678, NO CARRIER 679, NO DIALTONE or
  // NO DIAL TONE 680, ERROR 652, no answer within `timeoutMs` 678.
  std::uint32_t Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs, std::string& connectLine);

  // The RAS error for a modem result line; 0 for "CONNECT ...", nullopt
  // when the line is not a final answer to a dial command.
  static std::optional<std::uint32_t> DialResultError(std::string_view line);

  // What arrived after the last result line (the start of the data phase).
  std::string TakePending();

 private:
  enum class Wait { Line, Timeout, Closed, Cancelled };
  // The next non-empty line other than `echo`, within the deadline.
  Wait NextLine(std::string& line, std::string_view echo, std::uint64_t deadlineMs);
  std::uint32_t Command(std::string_view command, std::uint32_t timeoutMs);

  ModemLine& line_;
  Clock& clock_;
  std::string buffer_;
};

}  // namespace corvane
