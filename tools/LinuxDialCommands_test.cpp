// Runs the built corvane-ctl's Linux dialing words against a device root in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/TempDir.h"

namespace corvane {
namespace {

struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

CtlRun Ctl(const testing::TempDir& dir, std::vector<std::string> args) {
  std::filesystem::path ctl;
  if (const char* build = std::getenv("CORVANE_BUILD_DIR"); build != nullptr && build[0] != '\0')
    ctl = std::filesystem::path(build) / "bin" / "corvane-ctl";
  else
    ctl = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "corvane-ctl";
  args.insert(args.begin(), ctl.string());
  pid_t pid = fork();
  if (pid == 0) {
    setenv("CORVANE_ROOT", (dir / "device").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    int out = open((dir / "ctl.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((dir / "ctl.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  CtlRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = dir.Read("ctl.out");
  run.err = dir.Read("ctl.err");
  return run;
}

TEST(LinuxDialCommands, TapiLinesOnALinuxDeviceListsSerialLines) {
  testing::TempDir dir;
  const auto tty = dir.Write("dev/ttyS4", "");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Desk modem\nDevice=" + tty.string() + "\n");
  CtlRun emulated = Ctl(dir, {"tapi", "lines"});
  ASSERT_EQ(emulated.status, 0);
  EXPECT_EQ(emulated.out.find("Desk modem"), std::string::npos) << "without device.ini the emulator's lines";

  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  CtlRun run = Ctl(dir, {"tapi", "lines"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"index\": "), std::string::npos);
  EXPECT_NE(run.out.find("\"name\": \"Desk modem\", \"device\": \"" + tty.string() + "\", \"mediaModes\": 16"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"config\": \"115200,8N1,hardware\""), std::string::npos);
}

TEST(LinuxDialCommands, TapiProbeReportsEachLine) {
  testing::TempDir dir;
  const auto plain = dir.Write("dev/notatty", "");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Not a modem\nDevice=" + plain.string() + "\n");
  CtlRun run = Ctl(dir, {"tapi", "probe", "--timeout-ms", "100"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"name\": \"Not a modem\", \"device\": \"" + plain.string() +
                         "\", \"modem\": false, \"answer\": \"cannot open\"}"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Ctl(dir, {"tapi", "probe", "--timeout-ms", "soon"}).status, 2);
}

TEST(LinuxDialCommands, RasDoctorExplainsWhatIsMissing) {
  if (std::filesystem::exists("/dev/ppp")) GTEST_SKIP() << "this machine has PPP";
  testing::TempDir dir;
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  CtlRun run = Ctl(dir, {"ras", "doctor"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("MISSING kernel PPP: the kernel lacks PPP support"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MISSING /dev/ppp"), std::string::npos);
  EXPECT_NE(run.err.find("missing for real dialling"), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "--help"}).status, 0);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "now"}).status, 2);
}

}  // namespace
}  // namespace corvane
