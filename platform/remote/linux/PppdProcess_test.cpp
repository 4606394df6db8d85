#include "platform/remote/linux/PppdProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testing/TempDir.h"

namespace corvane {
namespace {

constexpr int kPasswordFd = 3;

// The pppd stand-in (platform/remote/testing/FakePppd.cpp) playing `scenario`.
class PppdProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("FAKE_PPPD_RECORD", (dir_ / "record").c_str(), 1); }
  void TearDown() override {
    ::unsetenv("FAKE_PPPD_RECORD");
    ::unsetenv("FAKE_PPPD_SCENARIO");
  }
  std::unique_ptr<PppdProcess> Start(const std::string& scenario, std::string_view password = "s3cret",
                                     std::uint32_t killAfterMs = 3000) {
    ::setenv("FAKE_PPPD_SCENARIO", scenario.c_str(), 1);
    // The 3 after passwordfd must match kPasswordFd, the descriptor Start puts the pipe on.
    return PppdProcess::Start(CORVANE_FAKE_PPPD, {"call", "corvane", "passwordfd", "3"}, password, kPasswordFd,
                              killAfterMs, clock_);
  }
  // pppd's output up to its end, or up to `until` when that is not empty.
  static std::string Output(PppdProcess& p, std::string_view until = {}) {
    // Without until, the loop ends when read gives 0, that is, once the child's copies of the
    // write end are closed. With until, text after it may be included too.
    std::string out;
    char buf[256];
    ssize_t n;
    while ((until.empty() || out.find(until) == std::string::npos) &&
           (n = ::read(p.OutputFd(), buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
  // True when this process has no child left to wait for.
  static bool NoChildren() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

  corvane::testing::TempDir dir_;
  SystemClock clock_;
};

TEST_F(PppdProcessTest, ThePasswordGoesThroughItsPipeTheOutputThroughAnother) {
  auto pppd = Start("say:Connect: ppp0 <--> /dev/pts/3;exit:19");
  ASSERT_TRUE(pppd);
  EXPECT_GT(pppd->Pid(), 0);
  EXPECT_EQ(Output(*pppd), "Connect: ppp0 <--> /dev/pts/3\n");
  int status = pppd->Reap(-1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 19);
  const std::string record = dir_.Read("record");
  EXPECT_NE(record.find("PASSWORD s3cret\n"), std::string::npos) << "read to its end: the pipe was closed";
  // "PASSWORD s3cret" is 15 characters long, so the second search starts just behind the one place
  // where the password may appear.
  EXPECT_EQ(record.find("s3cret", record.find("PASSWORD s3cret") + 15), std::string::npos)
      << "neither an argument nor the environment";
  EXPECT_NE(record.find("ARG passwordfd\nARG 3\n"), std::string::npos);
  pppd.reset();
  EXPECT_TRUE(NoChildren());
}

TEST_F(PppdProcessTest, APasswordThatDoesNotFitThePipeEndsPppdAndAMissingProgramStartsNothing) {
  auto slow = Start("sleep:30000", std::string(256, 'p'));
  ASSERT_TRUE(slow);
  const int status = slow->Terminate();
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 5) << "ended by SIGTERM";

  // A program that never reads the password pipe, given more than an empty
  // pipe holds: a blocking write would wait for ever.
  EXPECT_FALSE(PppdProcess::Start("/bin/sleep", {"30"}, std::string(70 * 1024, 'p'), kPasswordFd, 3000, clock_));
  // 70 * 1024 is 71680 bytes and a Linux pipe holds 65536 by default, so the write came back short
  // and the destructor ended the sleep and waited for it.
  EXPECT_TRUE(NoChildren()) << "the pppd that could not be given its password was ended";

  EXPECT_FALSE(PppdProcess::Start(dir_ / "no-pppd", {}, "", kPasswordFd, 3000, clock_));
}

TEST_F(PppdProcessTest, WaitsEndsAndCancels) {
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  {
    auto pppd = Start("say:ready;sleep:30000");
    ASSERT_TRUE(pppd);
    Output(*pppd, "ready\n");
    int status = 0;
    EXPECT_FALSE(pppd->WaitExit(20, -1, status)) << "still running";
    // Nobody reads this byte, so cancel[0] stays readable for both the WaitExit and the Reap that
    // follow.
    ASSERT_EQ(::write(cancel[1], "x", 1), 1);
    EXPECT_FALSE(pppd->WaitExit(60000, cancel[0], status)) << "a hang-up ends the wait";
    status = pppd->Reap(cancel[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "a hang-up meanwhile ends pppd, SIGTERM first";
    EXPECT_EQ(WEXITSTATUS(status), 5);
  }
  {
    auto pppd = Start("exit:16");
    ASSERT_TRUE(pppd);
    int status = 0;
    EXPECT_TRUE(pppd->WaitExit(60000, -1, status));
    EXPECT_EQ(WEXITSTATUS(status), 16);
  }
  {
    // An empty password is still handed over: a write of 0 bytes returns 0, which equals its size.
    // The 100 ms keeps the wait before SIGKILL short.
    auto pppd = Start("deaf;say:deaf;wait", "", 100);
    ASSERT_TRUE(pppd);
    Output(*pppd, "deaf\n");  // it ignores SIGTERM from here on
    int status = pppd->Terminate();
    ASSERT_TRUE(WIFSIGNALED(status)) << "SIGKILL after killAfterMs";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  ::close(cancel[0]);
  ::close(cancel[1]);
  EXPECT_TRUE(NoChildren());
}

}  // namespace
}  // namespace corvane
