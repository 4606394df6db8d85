/*
 * Runs a small shell script as the agent and reads back what it received, to check how the
 * launcher passes arguments and descriptors. A second test covers a program that does not exist.
 */
#include "actions/PosixProcessLauncher.h"

#include <sys/stat.h>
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
  // The launcher executes the file itself, so the script needs the execute permission.
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  // An older value in the parent's environment must be replaced, not passed on beside the new one.
  setenv("FLOWMARK_ARGS", "stale", 1);

  // A descriptor of the dialer that is not closed on exec.
  ASSERT_EQ(::dup2(STDERR_FILENO, 57), 57);
  PosixProcessLauncher launcher;
  // Quotes, a command substitution and a semicolon would all be changed or acted on if a shell
  // parsed this text.
  const std::string arguments = "-p 'secret' $(touch x) \"; rm -rf /\"";
  auto process = launcher.Start(program, arguments);
  ASSERT_TRUE(process.has_value());
  // The output file is complete only after the script has ended, so the wait must come before the
  // read.
  launcher.WaitForExit(*process);
  ::close(57);
  // The fields are the number of arguments, whether descriptor 57 was open in the child, and the
  // text of the variable, unchanged.
  EXPECT_EQ(dir.Read("Program Files/Nomra/Flowmark.exe.out"), "0|no|" + arguments);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  unsetenv("FLOWMARK_ARGS");
}

TEST(PosixProcessLauncherTest, AMissingProgramDoesNotStart) {
  testing::TempDir dir;
  PosixProcessLauncher launcher;
  EXPECT_FALSE(launcher.Start(dir / "Flowmark.exe", "-b").has_value());
}

}  // namespace
}  // namespace corvane
