#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/remote/RasErrors.h"

namespace corvane {

// One exit status of pppd and the RAS error it becomes.
struct PppdExitCode {
  int status;
  const char* meaning;  // pppd's own description
  std::uint32_t rasError;
};

// pppd's exit statuses 0 to 21 (docs/LINUX-DIALING.md repeats the table).
std::span<const PppdExitCode> PppdExitCodes();

// The RAS error for pppd's exit status; an unknown status is a remote
// disconnection. A pppd killed by a signal is a user disconnection.
std::uint32_t PppdExitToRasError(int status);

// What a progress line of pppd tells about the call.
enum class PppdProgress {
  None,
  LinkStarted,    // "Connect: ppp0 <--> /dev/..." : LCP runs, authentication follows
  AuthSucceeded,  // "PAP authentication succeeded", "CHAP authentication succeeded", ...
  AuthFailed,     // "... authentication failed"
  IpUp,           // "local  IP address 10.0.0.2"
};
PppdProgress ClassifyPppdLine(std::string_view line);

}  // namespace corvane
