#include "actions/PosixProcessLauncher.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// A stand-in agent: writes the argument count and FLOWMARK_ARGS next to itself.
constexpr const char* kAgentScript =
    "#!/bin/sh\n"
    "inherited=no; [ -e /proc/$$/fd/57 ] && inherited=yes\n"
    "printf '%s|%s|%s' \"$#\" \"$inherited\" \"$FLOWMARK_ARGS\" > \"$0.out\"\n";

TEST(PosixProcessLauncherTest, PassesTheArgumentsInTheEnvironmentOnlyAndWaitsForTheEnd) {
  testing::TempDir dir;
  const auto program = dir.Write("Program Files/Nomra/Flowmark.exe", kAgentScript);
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  setenv("FLOWMARK_ARGS", "stale", 1);

  // A descriptor of the dialer that is not closed on exec.
  ASSERT_EQ(::dup2(STDERR_FILENO, 57), 57);
  PosixProcessLauncher launcher;
  const std::string arguments = "-p 'secret' $(touch x) \"; rm -rf /\"";
  auto process = launcher.Start(program, arguments);
  ASSERT_TRUE(process.has_value());
  EXPECT_TRUE(launcher.WaitForExit(*process, 30000));
  ::close(57);
  EXPECT_EQ(dir.Read("Program Files/Nomra/Flowmark.exe.out"), "0|no|" + arguments);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  unsetenv("FLOWMARK_ARGS");
}

// The wait ends at its limit; the agent keeps running and is reaped once it ends.
TEST(PosixProcessLauncherTest, AWaitEndsAtItsLimitAndTheProcessRunsOn) {
  testing::TempDir dir;
  const auto program = dir.Write("Flowmark.exe", "#!/bin/sh\nexec sleep 30\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  PosixProcessLauncher launcher;
  auto process = launcher.Start(program, "-h hung");
  ASSERT_TRUE(process.has_value());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(launcher.WaitForExit(*process, 100));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const auto pid = static_cast<pid_t>(*process);
  EXPECT_EQ(::kill(pid, 0), 0);  // still running
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(launcher.WaitForExit(*process, 30000));
  EXPECT_NE(::kill(pid, 0), 0);  // and reaped
}

TEST(PosixProcessLauncherTest, AMissingProgramDoesNotStart) {
  testing::TempDir dir;
  PosixProcessLauncher launcher;
  EXPECT_FALSE(launcher.Start(dir / "Flowmark.exe", "-b").has_value());
}

}  // namespace
}  // namespace corvane
