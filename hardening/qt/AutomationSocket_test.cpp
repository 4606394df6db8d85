// The automation socket of a program started with CORVANE_AUTOMATION=1 serves
// its own user only.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "hardening/ForeignUser.h"
#include "hardening/RuntimeFolder.h"
#include "platform/qt/AutomationServer.h"
#include "platform/window/AutomationProtocol.h"
#include "platform/window/LocalSockets.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// Serves the socket on this thread until the client process ends; its exit
// code. The bound only keeps a broken server from hanging the test.
int ServeUntilExit(pid_t child) {
  int status = 0;
  const auto serve = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
  if (!corvane::testing::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; },
                                   {.stepMs = 0, .turn = serve})) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return 201;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(AutomationSocket, RefusesAnotherUser) {
  if (::geteuid() != 0) GTEST_FAIL() << "needs root to act as another user (make test runs as root)";
  RuntimeFolder runtime;
  AutomationServer server;
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  const auto socket = AutomationSocketPath(::getpid());

  // 0: refused, 1: served, 2: anything else.
  auto request = [&] {
    AutomationReply reply = RunAutomationRequest(socket, {"tree"}, 3000);
    if (reply.exitCode == kAutomationOk) return 1;
    return reply.out.empty() ? 0 : 2;
  };

  // The owner is served: the socket works.
  EXPECT_EQ(ServeUntilExit(StartAsUser(::getuid(), ::getgid(), request)), 1);
  // Another user cannot reach it: folder and socket are closed to others.
  EXPECT_EQ(ServeUntilExit(StartAsUser(kNobodyUid, kNobodyGid, request)), 0);
  // Opened up by mistake, the socket still serves nobody else.
  ASSERT_EQ(::chmod(WindowRuntimeFolder().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
  EXPECT_EQ(ServeUntilExit(StartAsUser(kNobodyUid, kNobodyGid, request)), 0);
}

}  // namespace
}  // namespace corvane
