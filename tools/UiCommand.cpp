// corvane-ctl ui: drives a program started with CORVANE_AUTOMATION=1.
#include "tools/UiCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/AutomationProtocol.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

// Sends one verb to a running program over its automation socket and passes the reply on.
// RunUiCommand finds the process ID, removes a leading --pid and answers help and empty input
// itself; it leaves judging the other verbs to the program. A well-formed wait goes through Wait
// instead, which keeps trying until its deadline, so it can be started before the program. Both
// paths hand the program's reply to Print, which also yields the exit code.
constexpr const char kUsage[] =
    "usage: corvane-ctl ui [--pid PID] VERB ...\n"
    "Drives the windows of a program started with CORVANE_AUTOMATION=1 (PID, else\n"
    "CORVANE_AUTOMATION_PID, else the most recently started one).\n"
    "  tree                              the shown windows, top first, as JSON\n"
    "  wait CLASS [--timeout SECONDS]    until such a window is shown (default 10 s),\n"
    "                                    the program's start included\n"
    "  click CLASS ID\n"
    "  type CLASS ID TEXT                keystrokes, through the control's filter\n"
    "  set-text CLASS ID TEXT\n"
    "  select CLASS ID TEXT              combo item by exact text\n"
    "  select-index CLASS ID N\n"
    "  select-rows CLASS ID N[,M...]     list rows; empty to clear\n"
    "  check CLASS ID 0|1\n"
    "  column-click CLASS ID COLUMN\n"
    "  edit-label CLASS ID ROW TEXT\n"
    "  menu COMMAND-ID\n"
    "  answer BUTTON                     the topmost message box\n"
    "  close CLASS\n"
    "  shot CLASS FILE                   a PNG picture of the window\n"
    "CLASS names a shown window, or a child window with a class of its own (the\n"
    "main form, CCorvaneView). A verb answers once its action is done, or once the\n"
    "modal window the action opens is shown.\n"
    "Exit 0 done, 1 no such window or control (or a timeout), 2 automation not available.\n";

constexpr int kAnswerTimeoutMs = 30000;
constexpr double kDefaultWaitSeconds = 10.0;
constexpr std::uint32_t kLookAgainMs = 50;

// Accepts a positive decimal number with nothing after it. Null, "", "0", "-5" and "12x" all give
// no PID.
std::optional<pid_t> ParsePid(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v <= 0) return std::nullopt;
  return static_cast<pid_t>(v);
}

// The seconds of a well-formed "wait CLASS [--timeout SECONDS]".
std::optional<double> WaitSeconds(const std::vector<std::string>& words) {
  // An empty result means only that this is not a well-formed wait. RunUiCommand then sends the
  // words on like those of any other verb.
  if (words.empty() || words[0] != "wait") return std::nullopt;
  if (words.size() == 2) return kDefaultWaitSeconds;
  if (words.size() != 4 || words[2] != "--timeout") return std::nullopt;
  char* end = nullptr;
  const double s = std::strtod(words[3].c_str(), &end);
  // Written as a negation to turn down NaN as well, which strtod reads from "nan" and which s < 0
  // would let through.
  if (*end != '\0' || !(s >= 0)) return std::nullopt;
  // The cap of one day also covers "inf" and keeps the later sum within an int: 86400000 + 30000
  // ms.
  return std::min(s, 86400.0);
}

int Print(const AutomationReply& reply) {
  std::fwrite(reply.out.data(), 1, reply.out.size(), stdout);
  if (!reply.error.empty()) {
    // A usage reply is printed as it stands, without the command's prefix.
    std::fputs(reply.exitCode == kExitUsage ? "" : "corvane-ctl ui: ", stderr);
    std::fputs(reply.error.c_str(), stderr);
    if (reply.error.back() != '\n') std::fputc('\n', stderr);
  }
  return reply.exitCode;
}

constexpr const char kUnavailable[] =
    "corvane-ctl ui: automation not available (start the program with CORVANE_AUTOMATION=1)\n";

// A wait: until the program's automation answers and the window is shown,
// within one timeout for both.
int Wait(std::vector<std::string> words, double seconds, std::optional<pid_t> pid, Clock& clock) {
  const std::uint64_t deadline = clock.SteadyMs() + static_cast<std::uint64_t>(seconds * 1000);
  // Drops the caller's own timeout. Each attempt fills words[3] with the time still left, so
  // looking for the socket and waiting for the window share one deadline.
  words.resize(2);
  words.insert(words.end(), {"--timeout", ""});
  for (;;) {
    const std::uint64_t now = clock.SteadyMs();
    // The values are unsigned, so subtracting past the deadline would wrap to a huge wait.
    const std::uint64_t leftMs = deadline > now ? deadline - now : 0;
    if (std::optional<std::filesystem::path> socket = FindAutomationSocket(pid)) {
      // Adding 1000 and dropping the first digit pads the milliseconds: 2050 ms becomes "2" and
      // "1050", hence "2.050".
      words[3] = std::to_string(leftMs / 1000) + "." + std::to_string(1000 + leftMs % 1000).substr(1);
      // The answer may take 30 s longer than the wait itself, so the program can report its own
      // timeout before this side gives up.
      AutomationReply reply = RunAutomationRequest(*socket, words, kAnswerTimeoutMs + static_cast<int>(leftMs));
      // Not yet listening, or a socket left by a program that ended: look again.
      if (reply.exitCode != kAutomationUnavailable) return Print(reply);
    }
    // Tested after the attempt, so a timeout of 0 still looks once.
    if (leftMs == 0) break;
    clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(kLookAgainMs, leftMs)));
  }
  std::fputs(kUnavailable, stderr);
  return kAutomationUnavailable;
}

}  // namespace

int RunUiCommand(const std::vector<std::string>& args, Clock& clock) {
  std::vector<std::string> words = args;
  // A malformed variable counts as unset, whereas a malformed --pid is a usage error. A valid
  // --pid overrides the variable.
  std::optional<pid_t> pid = ParsePid(std::getenv("CORVANE_AUTOMATION_PID"));
  if (words.size() >= 2 && words[0] == "--pid") {
    pid = ParsePid(words[1].c_str());
    if (!pid) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (words.size() == 1 && IsHelp(words[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (std::optional<double> seconds = WaitSeconds(words)) return Wait(words, *seconds, pid, clock);
  std::optional<std::filesystem::path> socket = FindAutomationSocket(pid);
  if (!socket) {
    std::fputs(kUnavailable, stderr);
    return kAutomationUnavailable;
  }
  // The program writes the picture; a relative name means this shell's folder.
  if (words.size() == 3 && words[0] == "shot" && !words[2].empty())
    words[2] = std::filesystem::absolute(words[2]).string();
  // Sent once, without another try: unlike wait, other verbs need the program to be listening
  // already.
  return Print(RunAutomationRequest(*socket, words, kAnswerTimeoutMs));
}

namespace {

// Supplies the real clock. RunUiCommand takes the clock as a parameter, so a caller can control
// the time that Wait sees.
int Run(const std::vector<std::string>& args) {
  SystemClock clock;
  return RunUiCommand(args, clock);
}

CtlVerbRegistration reg({"ui", "drive the dialer's windows (CORVANE_AUTOMATION=1)", &Run});

}  // namespace
}  // namespace corvane::ctl
