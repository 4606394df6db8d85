/*
 * Drives PppdCallProgress with lines as pppd prints them and checks the RAS states it returns, the
 * link's interface, and the error it derives when pppd ends. A test builds one object per call,
 * because the object remembers the partial line, the last state and a refused login. Output goes
 * in through Feed, EndOfOutput takes what is left without a newline, and Error combines the
 * remembered call with pppd's wait status and two flags about how the line and the process ended.
 */
#include "platform/remote/linux/PppdCallProgress.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"

namespace corvane {
namespace {

using States = std::vector<std::uint32_t>;

constexpr const char* kConnect = "Connect: ppp0 <--> /dev/ttyUSB0";
constexpr const char* kAuthOk = "PAP authentication succeeded";
constexpr const char* kAuthFailed = "PAP authentication failed";
// The two blanks after "local" are needed here: ClassifyPppdLine squeezes them to one before it
// compares.
constexpr const char* kIpUp = "local  IP address 10.0.0.2";

States FeedLines(PppdCallProgress& progress, const std::vector<std::string>& lines) {
  States out;
  for (const std::string& l : lines) {
    // Feed acts on complete lines, so the newline is put back; the states are joined in order,
    // which lets a case name one flat list.
    States s = progress.Feed(l + "\n");
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

// A milestone also yields the states skipped before it: the address line alone gives 5, 14 and
// 8192, and a tunnel, starting from kRascsConnectDevice, passes 3 and 4 before 5.
TEST(PppdCallProgress, LinesGiveTheStates) {
  struct Case {
    const char* name;
    bool tunnel;
    std::vector<std::string> lines;
    States states;
    bool connected;
  } cases[] = {
      {"a call", false,
       {"Using interface ppp0", kConnect, kAuthOk, kIpUp, "remote IP address 10.0.0.1"},
       {5, 14, 8192}, true},
      {"no authentication asked for", false, {kConnect, kIpUp}, {5, 14, 8192}, true},
      {"the address without a Connect line", false, {kIpUp}, {5, 14, 8192}, true},
      {"a tunnel", true, {kConnect, "MS-CHAP authentication succeeded", kIpUp}, {3, 4, 5, 14, 8192}, true},
      {"nothing after Connected changes the state", false,
       {kConnect, kIpUp, kConnect, kAuthOk, kIpUp}, {5, 14, 8192}, true},
      {"a refused login", false, {kConnect, kAuthFailed}, {5}, false},
      {"only chatter", false, {"Using interface ppp0", "Serial connection established."}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PppdCallProgress progress(c.tunnel, c.tunnel ? kRascsConnectDevice : kRascsAllDevicesConnected);
    EXPECT_EQ(FeedLines(progress, c.lines), c.states);
    EXPECT_EQ(progress.Connected(), c.connected);
    // With no state returned, State() must still be the constructor's: the chatter case expects 4.
    EXPECT_EQ(progress.State(), c.states.empty() ? (c.tunnel ? 2u : 4u) : c.states.back());
  }
}

TEST(PppdCallProgress, TheLinksInterfaceOnlyWhenItIsAPlainName) {
  // A slash in the name leaves it empty, and so does the Connect line, although it names ppp0.
  for (const auto& [line, name] :
       {std::pair{"Using interface ppp3", "ppp3"}, std::pair{"Using interface ../../etc", ""},
        std::pair{"Using interface a/b", ""}, std::pair{"Connect: ppp0 <--> /dev/ttyS0", ""}}) {
    PppdCallProgress progress(false, kRascsAllDevicesConnected);
    progress.Feed(std::string(line) + "\n");
    EXPECT_EQ(progress.Interface(), name) << line;
  }
}

TEST(PppdCallProgress, OutputInAnyPiecesAndALastLineWithoutItsEnd) {
  const std::string output = std::string(kConnect) + "\n" + kAuthOk + "\n" + kIpUp;
  PppdCallProgress progress(false, kRascsAllDevicesConnected);
  States got;
  for (char c : output) {
    States s = progress.Feed(std::string_view(&c, 1));
    got.insert(got.end(), s.begin(), s.end());
  }
  EXPECT_EQ(got, (States{5, 14})) << "a line counts once it is complete";
  // The address line has no newline, so 8192 waits for this call; the next one finds nothing left.
  EXPECT_EQ(progress.EndOfOutput(), (States{8192}));
  EXPECT_EQ(progress.EndOfOutput(), States{});
}

TEST(PppdCallProgress, ErrorsFromPppdsEnd) {
  // On Linux the low seven bits hold the signal, so its bare number is a valid status; W_EXITCODE
  // puts the exit status one byte higher, so 19 becomes 19 * 256 = 4864.
  const int killed = SIGKILL;  // a wait status of a process ended by a signal
  // A login refused before the link is up outranks the later status or lost line. With the line
  // lost, status 5 means a remote disconnection instead of the user's, but pppd's own status 19
  // still counts.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int waitStatus;
    bool lineLost;
    bool endedItself;
    std::uint32_t error;
  } cases[] = {
      {"ended without an error", {kConnect, kIpUp}, W_EXITCODE(0, 0), false, true, kRasErrRemoteDisconnection},
      {"the kernel has no PPP", {}, W_EXITCODE(4, 0), false, true, kRasErrRasmanCannotInitialize},
      {"ended by SIGTERM", {kConnect, kIpUp}, W_EXITCODE(5, 0), false, true, kRasErrUserDisconnection},
      {"killed", {kConnect}, killed, false, true, kRasErrUserDisconnection},
      {"refused login, status 19", {kConnect, kAuthFailed}, W_EXITCODE(19, 0), false, true,
       kRasErrAuthenticationFailure},
      {"refused login, then the provider hung up", {kConnect, kAuthFailed}, W_EXITCODE(16, 0), false, true,
       kRasErrAuthenticationFailure},
      {"refused login, then the line lost", {kConnect, kAuthFailed}, killed, true, false,
       kRasErrAuthenticationFailure},
      {"the line lost, pppd ended with its own status", {kConnect}, W_EXITCODE(19, 0), true, true,
       kRasErrAuthenticationFailure},
      {"the line lost, pppd ended by the hang-up signal", {kConnect, kIpUp}, W_EXITCODE(5, 0), true, true,
       kRasErrRemoteDisconnection},
      {"the line lost, pppd ended by the dialer", {kConnect, kIpUp}, W_EXITCODE(5, 0), true, false,
       kRasErrRemoteDisconnection},
      {"the line lost, pppd did not end in time", {kConnect, kIpUp}, killed, true, false,
       kRasErrRemoteDisconnection},
      {"echo requests unanswered", {kConnect, kIpUp}, W_EXITCODE(15, 0), false, true, kRasErrPppTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PppdCallProgress progress(false, kRascsAllDevicesConnected);
    FeedLines(progress, c.lines);
    EXPECT_EQ(progress.Error(c.waitStatus, c.lineLost, c.endedItself), c.error);
  }
  // After the link was up a failed re-authentication is what pppd's status says.
  PppdCallProgress up(false, kRascsAllDevicesConnected);
  FeedLines(up, {kConnect, kIpUp, kAuthFailed});
  EXPECT_EQ(up.Error(W_EXITCODE(16, 0), false, true), kRasErrRemoteDisconnection);
}

}  // namespace
}  // namespace corvane
