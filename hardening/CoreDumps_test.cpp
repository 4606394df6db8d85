// The programs that hold a password in the clear leave no core file: each
// one, started with core files allowed, turns them off before it does
// anything else.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// The soft and hard "Max core file size" of a process, as text ("0 0").
std::string CoreLimitOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream fields(line.substr(18));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return "";
}

struct Program {
  const char* what;
  const char* path;
  std::vector<std::string> args;
  // Sets up the device root (and the child's environment) so that the
  // program stays running, waiting for something the test never gives.
  std::function<void(const std::filesystem::path& dir)> prepare;
};

TEST(CoreDumps, NoProgramThatHoldsAPasswordCanLeaveACoreFile) {
  std::vector<Program> programs;
  // Waits for the password on standard input.
  programs.push_back({"corvane-ctl", CORVANE_CTL_PATH, {"ras", "dial", "NomraConnect", "--password", "-"}, {}});
  // Waits for a writer of its timing file.
  programs.push_back({"flowmark", FLOWMARK_PATH, {}, [](const std::filesystem::path& dir) {
                        std::filesystem::create_directories(dir / "device" / "Program Files" / "Nomra");
                        ::mkfifo((dir / "device" / "Program Files" / "Nomra" / "Thruput.tmp").c_str(), 0600);
                      }});
#ifdef CORVANE_PATH  // the toolkit-free build has no dialer
  // Waits for the user to answer the box about the missing phonebook.
  programs.push_back({"corvane", CORVANE_PATH, {}, {}});
#endif

  for (const Program& program : programs) {
    SCOPED_TRACE(program.what);
    corvane::testing::TempDir dir;
    std::filesystem::create_directories(dir / "run");
    ::chmod((dir / "run").c_str(), 0700);
    if (program.prepare) program.prepare(dir.path());
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t child = fork();
    if (child == 0) {
      ::dup2(input[0], 0);
      ::close(input[0]);
      ::close(input[1]);
      // Allow core files as far as this process may.
      rlimit limit{};
      ::getrlimit(RLIMIT_CORE, &limit);
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_CORE, &limit);
      ::setenv("CORVANE_ROOT", (dir / "device").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::chdir(dir.path().c_str());
      std::vector<char*> argv{const_cast<char*>(program.path)};
      for (const auto& a : program.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.path, argv.data());
      _exit(127);
    }
    ::close(input[0]);
    ASSERT_GT(child, 0);
    // The program turns core files off first thing; give it time to start.
    std::string limit;
    testing::WaitUntil(
        [&] { return (limit = CoreLimitOf(child)) == "0 0" || ::waitpid(child, nullptr, WNOHANG) != 0; });
    EXPECT_EQ(limit, "0 0");
    // A signal that dumps core where core files are written to the working folder.
    ::kill(child, SIGABRT);
    ::waitpid(child, nullptr, 0);
    ::close(input[1]);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace corvane
