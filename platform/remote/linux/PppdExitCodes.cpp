/*
 * Translates what pppd reports into the dialer's terms: an exit status becomes a RAS error by a
 * table lookup, and a line of output becomes a progress step by its fixed words. Both are
 * stateless, so the caller must keep track of how far the call has come.
 */
#include "platform/remote/linux/PppdExitCodes.h"

#include <string>

#include "platform/remote/RasRecords.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// Rows stay in ascending order without gaps, since the unit test compares each status with its
// position; the lookup itself searches by status.
constexpr PppdExitCode kCodes[] = {
    {0, "pppd ended without an error (the link went down normally)", kRasErrRemoteDisconnection},
    {1, "fatal error", kRasErrRasmanCannotInitialize},
    {2, "error in the options", kRasErrRasmanCannotInitialize},
    {3, "pppd is not setuid-root and the user is not root", kRasErrRasmanCannotInitialize},
    {4, "the kernel does not support PPP", kRasErrRasmanCannotInitialize},
    {5, "ended by SIGINT, SIGTERM or SIGHUP", kRasErrUserDisconnection},
    {6, "the serial port could not be locked", kRasErrPortNotAvailable},
    {7, "the serial port could not be opened", kRasErrPortNotAvailable},
    {8, "the connect script failed", kRasErrUnrecognizedResponse},
    {9, "the pty command could not be run", kRasErrServerNotResponding},
    {10, "PPP negotiation failed", kRasErrPppTimeout},
    {11, "the peer failed to authenticate itself", kRasErrPppTimeout},
    {12, "the link was idle too long", kRasErrIdleDisconnected},
    {13, "the connect time limit was reached", kRasErrRemoteDisconnection},
    {14, "callback negotiated", kRasErrRemoteDisconnection},
    {15, "the peer stopped answering echo requests", kRasErrPppTimeout},
    {16, "the modem hung up", kRasErrRemoteDisconnection},
    {17, "loopback detected", kRasErrPppLoopbackDetected},
    {18, "the init script failed", kRasErrUnrecognizedResponse},
    {19, "authentication to the peer failed", kRasErrAuthenticationFailure},
    {20, "the traffic limit was reached", kRasErrRemoteDisconnection},
    {21, "the caller's number is not authorised", kRasErrNoDialinPermission},
};

std::string Collapse(std::string_view line) {
  std::string out;
  for (char c : line) {
    if ((c == ' ' || c == '\t') && (out.empty() || out.back() == ' ')) continue;
    out += c == '\t' ? ' ' : c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  return out;
}

// The size test comes first because the subtraction would wrap around for a shorter line and
// substr would throw.
bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

std::span<const PppdExitCode> PppdExitCodes() { return kCodes; }

// Takes the decoded exit status, not the wait status: 4864, the wait status for exit 19, matches
// no row and would end in the fallback.
std::uint32_t PppdExitToRasError(int status) {
  for (const auto& c : kCodes)
    if (c.status == status) return c.rasError;
  return kRasErrRemoteDisconnection;
}

// Authentication is matched at the line's end because the protocol name in front varies; the other
// two must start the line, so "remote IP address" gives None.
PppdProgress ClassifyPppdLine(std::string_view raw) {
  const std::string line = Collapse(raw);
  if (line.rfind("Connect: ", 0) == 0) return PppdProgress::LinkStarted;
  if (EndsWith(line, "authentication succeeded")) return PppdProgress::AuthSucceeded;
  if (EndsWith(line, "authentication failed")) return PppdProgress::AuthFailed;
  if (line.rfind("local IP address ", 0) == 0) return PppdProgress::IpUp;
  return PppdProgress::None;
}

}  // namespace corvane
