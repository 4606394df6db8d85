// Runs the built corvane-ctl's Linux dialing words against a device root in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/remote/testing/FakeModemProcess.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::filesystem::path BuildDir() {
  if (const char* build = std::getenv("CORVANE_BUILD_DIR"); build != nullptr && build[0] != '\0') return build;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

CtlRun Ctl(const testing::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), (BuildDir() / "bin" / "corvane-ctl").string());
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
  if (std::filesystem::exists("/dev/ppp") || std::filesystem::exists("/sys/module/ppp_generic"))
    GTEST_SKIP() << "this machine has PPP";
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

TEST(LinuxDialCommands, RasDialOnALinuxDeviceDialsTheLineForReal) {
  const auto doubles = BuildDir() / "tests" / "testdoubles";
  if (!std::filesystem::exists(doubles / "fake_modem") || !std::filesystem::exists(doubles / "fake_pppd"))
    GTEST_SKIP() << "the test doubles of platform_remote_tests are not built";
  testing::TempDir dir;
  corvane::testing::FakeModemProcess modem({}, dir / "modem.log", (doubles / "fake_modem").string());
  ASSERT_FALSE(modem.Path().empty());
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Test modem\nDevice=" + modem.Path() + "\n");
  ASSERT_EQ(Ctl(dir, {"ras", "new-entry", "Net", "--device", "Test modem", "--phone", "5550100"}).status, 0);

  std::filesystem::create_directories(dir / "bin");
  std::filesystem::create_symlink(doubles / "fake_pppd", dir / "bin" / "pppd");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  setenv("FAKE_PPPD_RECORD", (dir / "pppd.record").c_str(), 1);
  CtlRun run = Ctl(dir, {"ras", "dial", "Net", "--user", "u"});
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("FAKE_PPPD_RECORD");

  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"state\": 0, \"stateName\": \"RASCS_OpenPort\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"state\": 8192, \"stateName\": \"RASCS_Connected\", \"error\": 0}"), std::string::npos);
  EXPECT_NE(dir.Read("modem.log").find("AT ATDT5550100"), std::string::npos);
  EXPECT_NE(dir.Read("pppd.record").find("ARG " + modem.Path()), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n") << "the dial hangs up at its end";
}

}  // namespace
}  // namespace corvane
