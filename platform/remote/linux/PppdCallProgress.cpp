/*
 * Cuts pppd's output into lines and turns what they report into RAS connection states, in order.
 * Feed and EndOfOutput hand lines to Line, which keeps the flags that decide what comes next and
 * records states through Step. Error reads those flags, so all output has to be fed before it is
 * asked.
 */
#include "platform/remote/linux/PppdCallProgress.h"

#include <sys/wait.h>

#include <utility>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"

namespace corvane {

std::vector<std::uint32_t> PppdCallProgress::Feed(std::string_view output) {
  std::vector<std::uint32_t> reached;
  pending_.append(output);
  std::size_t nl;
  // A piece may end inside a line: "Using inter" stays in pending_ until "face ppp0" and its line
  // feed arrive.
  while ((nl = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    Line(line, reached);
  }
  return reached;
}

std::vector<std::uint32_t> PppdCallProgress::EndOfOutput() {
  std::vector<std::uint32_t> reached = Feed("");
  // Emptying pending_ in the same step keeps a second call from reporting the line again.
  if (!pending_.empty()) Line(std::exchange(pending_, {}), reached);
  return reached;
}

void PppdCallProgress::Step(std::uint32_t state, std::vector<std::uint32_t>& reached) {
  state_ = state;
  reached.push_back(state);
}

void PppdCallProgress::Line(std::string_view line, std::vector<std::uint32_t>& reached) {
  // The name goes into a path under /sys/class/net: a plain name only.
  constexpr std::string_view kUsing = "Using interface ";
  if (std::size_t at = line.find(kUsing); at != std::string_view::npos && interface_.empty()) {
    std::string_view name = line.substr(at + kUsing.size());
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
    // Linux interface names have at most 15 characters. "." and ".." consist of allowed characters
    // but would lead to another directory.
    const bool plain = !name.empty() && name.size() < 16 && name != "." && name != ".." &&
                       name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") ==
                           std::string_view::npos;
    if (plain) interface_ = name;
  }
  switch (ClassifyPppdLine(line)) {
    case PppdProgress::LinkStarted:
      if (connected_) break;
      if (tunnel_) {
        Step(kRascsDeviceConnected, reached);
        Step(kRascsAllDevicesConnected, reached);
      }
      Step(kRascsAuthenticate, reached);
      break;
    case PppdProgress::AuthSucceeded:
      if (!authenticated_ && !connected_) Step(kRascsAuthenticated, reached);
      authenticated_ = true;
      break;
    case PppdProgress::IpUp:
      if (connected_) break;
      // Only states not yet reached are added, so a link that did authenticate does not report
      // them twice.
      if (state_ < kRascsAuthenticate) Step(kRascsAuthenticate, reached);
      if (!authenticated_) Step(kRascsAuthenticated, reached);
      authenticated_ = true;
      connected_ = true;
      Step(kRascsConnected, reached);
      break;
    case PppdProgress::AuthFailed: authFailed_ = true; break;
    case PppdProgress::None: break;
  }
}

std::uint32_t PppdCallProgress::Error(int waitStatus, bool lineLost, bool endedItself) const {
  std::uint32_t error = !WIFEXITED(waitStatus) ? kRasErrUserDisconnection : PppdExitToRasError(WEXITSTATUS(waitStatus));
  // pppd hangs the line up itself when it ends (after a failed login, say):
  // its own status wins when it ends soon after.
  if (lineLost && (!endedItself || error == kRasErrUserDisconnection)) error = kRasErrRemoteDisconnection;
  // Comes last so that it also overrides a lost line: a refused login followed by a hang-up gives
  // 691, not 629.
  if (!connected_ && authFailed_) error = kRasErrAuthenticationFailure;
  return error;
}

}  // namespace corvane
