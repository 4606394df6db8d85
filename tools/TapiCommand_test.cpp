// Runs the built corvane-ctl tapi against a device root in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/TempDir.h"

namespace corvane {
namespace {

struct TapiRun {
  int status = -1;
  std::string out;
};

TapiRun Tapi(const testing::TempDir& dir, std::vector<std::string> args) {
  std::filesystem::path ctl;
  if (const char* build = std::getenv("CORVANE_BUILD_DIR"); build != nullptr && build[0] != '\0')
    ctl = std::filesystem::path(build) / "bin" / "corvane-ctl";
  else
    ctl = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "corvane-ctl";
  args.insert(args.begin(), {ctl.string(), "tapi"});
  pid_t pid = fork();
  if (pid == 0) {
    setenv("CORVANE_ROOT", (dir / "device").c_str(), 1);
    int out = open((dir / "tapi.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  TapiRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = dir.Read("tapi.out");
  return run;
}

TEST(TapiCommand, ListsTheConfiguredLines) {
  testing::TempDir dir;
  dir.Write("device/Windows/emulator.ini",
            "[Line 0]\nName=Modem \"A\"\nConfig=57600\n[Line 1]\nMediaModes=4\nVersion=0x00010004\n");
  TapiRun run = Tapi(dir, {"lines"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "[\n"
            "  {\"index\": 0, \"name\": \"Modem \\\"A\\\"\", \"mediaModes\": 16, \"version\": \"0x00020000\", "
            "\"defaultConfig\": \"57600\", \"config\": \"57600\"},\n"
            "  {\"index\": 1, \"name\": \"\", \"mediaModes\": 4, \"version\": \"0x00010004\", "
            "\"defaultConfig\": \"\", \"config\": \"\"}\n"
            "]\n");
}

TEST(TapiCommand, UsageAndHelp) {
  testing::TempDir dir;
  EXPECT_EQ(Tapi(dir, {"--help"}).status, 0);
  EXPECT_EQ(Tapi(dir, {"lines", "--help"}).status, 0);
  EXPECT_EQ(Tapi(dir, {}).status, 2);
  EXPECT_EQ(Tapi(dir, {"phones"}).status, 2);
}

}  // namespace
}  // namespace corvane
