// corvane-ctl ui: drives a program started with CORVANE_AUTOMATION=1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/AutomationProtocol.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

// Sends one request to the automation socket of a running program and passes its answer on. Run
// settles which process is meant, strips the --pid option, and forwards the remaining words as
// they stand, except that the file name of a shot is made absolute. The checking of verbs and
// their arguments is left to the answering side, whose output, error text and exit code become
// those of this command.
constexpr const char kUsage[] =
    "usage: corvane-ctl ui [--pid PID] VERB ...\n"
    "Drives the windows of a program started with CORVANE_AUTOMATION=1 (PID, else\n"
    "CORVANE_AUTOMATION_PID, else the most recently started one).\n"
    "  tree                              the shown windows, top first, as JSON\n"
    "  wait CLASS [--timeout SECONDS]    until such a window is shown (default 10 s)\n"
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
    "Exit 0 done, 1 no such window or control (or a timeout), 2 automation not available.\n";

// The base time to wait for an answer, in milliseconds; the timeout given to a wait is added to
// it.
constexpr int kAnswerTimeoutMs = 30000;

// Accepts a whole positive decimal number. Null, empty text, trailing characters as in "12x", zero
// and negative numbers all give no value.
std::optional<pid_t> ParsePid(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v <= 0) return std::nullopt;
  return static_cast<pid_t>(v);
}

int Run(const std::vector<std::string>& args) {
  std::vector<std::string> words = args;
  // An unset or malformed variable counts as no PID, which leaves the choice to
  // FindAutomationSocket. A malformed --pid is a usage error instead, so that a typing mistake
  // doesn't drive some other program.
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
  // Answered before the socket is looked for, so help works with no program running.
  if (words.size() == 1 && IsHelp(words[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  std::optional<std::filesystem::path> socket = FindAutomationSocket(pid);
  if (!socket) {
    std::fputs("corvane-ctl ui: automation not available (start the program with CORVANE_AUTOMATION=1)\n", stderr);
    return kAutomationUnavailable;
  }
  // A wait is answered when it ends; give its answer that long and more.
  int timeoutMs = kAnswerTimeoutMs;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[0] != "wait" || words[i] != "--timeout") continue;
    const double seconds = std::strtod(words[i + 1].c_str(), nullptr);
    // With --timeout 60 the limit is 30000 + 60000 = 90000 ms. The cap of one day keeps the
    // product within an int; text that isn't a number gives 0 and adds nothing.
    if (seconds > 0) timeoutMs += static_cast<int>(std::min(seconds, 86400.0) * 1000);
  }
  // The program writes the picture; a relative name means this shell's folder.
  if (words.size() == 3 && words[0] == "shot" && !words[2].empty())
    words[2] = std::filesystem::absolute(words[2]).string();
  AutomationReply reply = RunAutomationRequest(*socket, words, timeoutMs);
  std::fwrite(reply.out.data(), 1, reply.out.size(), stdout);
  if (!reply.error.empty()) {
    // A usage error is printed as received, without the command's prefix.
    std::fputs(reply.exitCode == kExitUsage ? "" : "corvane-ctl ui: ", stderr);
    std::fputs(reply.error.c_str(), stderr);
    if (reply.error.back() != '\n') std::fputc('\n', stderr);
  }
  return reply.exitCode;
}

CtlVerbRegistration reg({"ui", "drive the dialer's windows (CORVANE_AUTOMATION=1)", &Run});

}  // namespace
}  // namespace corvane::ctl
