// corvane-ctl ui against an automation socket served by the test.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/system/ManualClock.h"
#include "platform/window/AutomationProtocol.h"
#include "platform/window/LocalSockets.h"
#include "platform/window/OutsideRequests.h"
#include "testing/TempDir.h"
#include "tools/CtlVerb.h"
#include "tools/UiCommand.h"

namespace corvane::ctl {
namespace {

// Calls the ui verb in process while a thread of the test plays the automated program on a real
// local socket. RunVerb looks the verb up in the registry as main does, and reports a missing verb
// as a failure with -1. The fixture gives each test its own runtime folder, which must exist
// before the test listens there.
int RunVerb(const std::string& name, const std::vector<std::string>& args) {
  const CtlVerb* verb = FindVerb(name);
  if (verb == nullptr) ADD_FAILURE() << "no verb " << name;
  return verb ? verb->run(args) : -1;
}

class UiCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    // A PID left in the environment would otherwise choose the target.
    unsetenv("CORVANE_AUTOMATION_PID");
    ASSERT_TRUE(EnsureWindowRuntimeFolder(nullptr));
  }
  testing::TempDir dir_;
};

TEST_F(UiCommandTest, UiPassesTheWordsAndTheAnswerThrough) {
  EXPECT_EQ(RunVerb("ui", {"tree"}), kAutomationUnavailable);

  const pid_t pid = getpid();
  // Listening starts before the thread and the verb, so the verb can connect even if the thread
  // hasn't reached accept yet.
  ScopedFd listener(ListenOnLocalSocket(AutomationSocketPath(pid), nullptr));
  ASSERT_GE(listener.get(), 0);
  std::vector<std::string> received;
  std::thread server([&] {
    ScopedFd c(::accept(listener.get(), nullptr, nullptr));
    if (ReadAutomationRequest(c.get(), received)) WriteAutomationReply(c.get(), {1, "[]\n", "no such window"});
  });
  ::testing::internal::CaptureStdout();
  const int code = RunVerb("ui", {"--pid", std::to_string(pid), "click", "CAboutDlg", "1"});
  const std::string out = ::testing::internal::GetCapturedStdout();
  server.join();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "[]\n");
  // The --pid option and its value are gone; the program sees the verb and its arguments.
  EXPECT_EQ(received, (std::vector<std::string>{"click", "CAboutDlg", "1"}));
  EXPECT_EQ(RunVerb("ui", {"--pid", "1", "tree"}), kAutomationUnavailable);
}

// A clock whose first pause is the moment the program comes up: before it
// there is no automation socket, after it one that serves a wait.
class ProgramStartsDuringTheWait final : public Clock {
 public:
  FileTime Now() override { return clock_.Now(); }
  std::uint64_t SteadyMs() override { return clock_.SteadyMs(); }
  void Sleep(std::uint32_t ms) override {
    clock_.Sleep(ms);
    if (listener_ >= 0) return;
    listener_ = ListenOnLocalSocket(AutomationSocketPath(getpid()), nullptr);
    server_ = std::thread([this] {
      ScopedFd c(::accept(listener_, nullptr, nullptr));
      if (ReadAutomationRequest(c.get(), received)) WriteAutomationReply(c.get(), {0, "", ""});
    });
  }
  ~ProgramStartsDuringTheWait() override {
    if (server_.joinable()) server_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  std::uint64_t SleptMs() const { return clock_.SleptMs(); }
  std::vector<std::string> received;

 private:
  ManualClock clock_;
  int listener_ = -1;
  std::thread server_;
};

TEST_F(UiCommandTest, AWaitWaitsForTheProgramsAutomationWithinItsTimeout) {
  const std::string pid = std::to_string(getpid());
  {
    ProgramStartsDuringTheWait clock;
    EXPECT_EQ(RunUiCommand({"--pid", pid, "wait", "CMainFrame", "--timeout", "5"}, clock), 0);
    EXPECT_GT(clock.SleptMs(), 0u);
    ASSERT_EQ(clock.received.size(), 4u);
    EXPECT_EQ(clock.received[0], "wait");
    // The program gets what is left of the timeout.
    EXPECT_LT(std::strtod(clock.received[3].c_str(), nullptr), 5.0);
    EXPECT_GT(std::strtod(clock.received[3].c_str(), nullptr), 4.0);
  }
  ::unlink(AutomationSocketPath(getpid()).c_str());
  // No program comes: unavailable once the timeout has passed, not before.
  ManualClock idle;
  EXPECT_EQ(RunUiCommand({"--pid", pid, "wait", "CMainFrame", "--timeout", "2"}, idle), kAutomationUnavailable);
  EXPECT_GE(idle.SteadyMs(), 2000u);
  EXPECT_LT(idle.SteadyMs(), 2100u);
}

}  // namespace
}  // namespace corvane::ctl
