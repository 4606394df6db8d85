// corvane-ctl post against a window socket served by the test.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/window/AutomationProtocol.h"
#include "platform/window/LocalSockets.h"
#include "platform/window/OutsideRequests.h"
#include "testing/TempDir.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

// Plays the dialer's side of a window socket and runs the post verb in the same process. The
// fixture points XDG_RUNTIME_DIR at a temporary folder, where the listener and the verb meet.
// RunVerb returns -1 for an unregistered verb, which matches no exit code expected here.
int RunVerb(const std::string& name, const std::vector<std::string>& args) {
  const CtlVerb* verb = FindVerb(name);
  if (verb == nullptr) ADD_FAILURE() << "no verb " << name;
  return verb ? verb->run(args) : -1;
}

class PostCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    unsetenv("CORVANE_AUTOMATION_PID");
    ASSERT_TRUE(EnsureWindowRuntimeFolder(nullptr));
  }
  testing::TempDir dir_;
};

TEST_F(PostCommandTest, PostExitCodes) {
  ScopedFd listener(ListenOnLocalSocket(WindowSocketPath(3001), nullptr));
  ASSERT_GE(listener.get(), 0);
  std::vector<WindowMessage> got;
  std::thread server([&] {
    // Two rounds for the two requests sent to 3001 below. The refused one connects too, otherwise
    // join would wait forever.
    for (int i = 0; i < 2; ++i) {
      ScopedFd c(::accept(listener.get(), nullptr, nullptr));
      ServeOutsideRequest(c.get(), [&](const WindowMessage& m) {
        got.push_back(m);
        return 0;
      });
    }
  });
  EXPECT_EQ(RunVerb("post", {"3001", "1126", "-1", "7"}), 0);
  EXPECT_EQ(RunVerb("post", {"3001", "16", "0", "0"}), 2);
  // Joining first makes it sound to read got, which the server thread fills without a lock.
  server.join();
  EXPECT_EQ(RunVerb("post", {"3002", "1126", "0", "0"}), 1);
  EXPECT_EQ(RunVerb("post", {"3001", "1126", "0"}), kExitUsage);
  EXPECT_EQ(RunVerb("post", {"x", "1126", "0", "0"}), kExitUsage);
  ASSERT_EQ(got.size(), 1u);
  // Only the first message arrives, with the word parameter -1 as 0xFFFFFFFF.
  EXPECT_EQ(got[0], (WindowMessage{1126, 0xFFFFFFFFu, 7}));
}

}  // namespace
}  // namespace corvane::ctl
