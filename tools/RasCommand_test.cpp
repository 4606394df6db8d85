// Runs the built corvane-ctl ras against a device root in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/TempDir.h"

namespace corvane {
namespace {

std::filesystem::path CtlBinary() {
  if (const char* dir = std::getenv("CORVANE_BUILD_DIR"); dir != nullptr && dir[0] != '\0')
    return std::filesystem::path(dir) / "bin" / "corvane-ctl";
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "corvane-ctl";
}

struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

class RasCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("device/Windows/emulator.ini",
               "[Timing]\nStepMs=1\nDialMs=1\nAuthMs=1\n[Number 0676]\nResult=676\n"
               "[Accounts]\nann=secret\n");
  }
  // Starts corvane-ctl ARGS with its output in files named after `tag`.
  pid_t Start(std::vector<std::string> args, const std::string& tag, std::string_view input = {}) {
    args.insert(args.begin(), CtlBinary().string());
    dir_.Write(tag + ".in", input);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("CORVANE_ROOT", (dir_ / "device").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
      int in = open((dir_ / (tag + ".in")).c_str(), O_RDONLY);
      int out = open((dir_ / (tag + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((dir_ / (tag + ".err")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  CtlRun Finish(pid_t pid, const std::string& tag) {
    CtlRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = dir_.Read(tag + ".out");
    run.err = dir_.Read(tag + ".err");
    return run;
  }
  CtlRun Ctl(std::vector<std::string> args, std::string_view input = {}) {
    return Finish(Start(std::move(args), "run", input), "run");
  }

  testing::TempDir dir_;
};

constexpr const char* kModem = "Hayes Compatible on COM1:";

TEST_F(RasCommandTest, CreatesListsAndShowsEntries) {
  CtlRun run = Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234", "--script",
                    "\\Program Files\\Nomra\\a.scp", "--options", "238", "--country-id", "44", "--area-code", "020"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = Ctl({"ras", "entries"});
  EXPECT_EQ(run.out, "[\"E\"]\n");
  run = Ctl({"ras", "entry", "E"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* expected :
       {"\"size\": 3276", "\"options\": \"0x238\"", "\"countryId\": 44", "\"areaCode\": \"020\"",
        "\"localPhoneNumber\": \"5551234\"", "\"script\": \"\\\\Program Files\\\\Nomra\\\\a.scp\"",
        "\"deviceType\": \"modem\"", "\"deviceName\": \"Hayes Compatible on COM1:\"", "\"passwordKept\": false"})
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;

  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"ras", "entry", "Missing"}, 1},
      {{"ras", "new-entry", "X"}, 2},                                  // --device is required
      {{"ras", "new-entry", "X", "--device", kModem, "--options", "zz"}, 2},
      {{"ras", "new-entry", "a\\b", "--device", kModem}, 1},
      {{"ras", "dial"}, 2},
      {{"ras", "hangup", "x"}, 2},
      {{"ras", "hangup", "42"}, 1},
      {{"ras", "nonsense"}, 2},
      {{"ras", "--help"}, 0},
  };
  for (const auto& c : cases) {
    run = Ctl(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << " " << run.err;
  }
}

TEST_F(RasCommandTest, DialPrintsTheNotificationsAndReportsFailures) {
  ASSERT_EQ(Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234"}).status, 0);
  ASSERT_EQ(Ctl({"ras", "new-entry", "Busy", "--device", kModem, "--phone", "555 0676"}).status, 0);

  CtlRun run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-"}, "secret\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t lines = 0;
  for (const char* state : {"\"state\": 0,", "\"state\": 1,", "\"state\": 2,", "\"state\": 3,", "\"state\": 4,",
                            "\"state\": 5,", "\"state\": 14,", "\"state\": 8192,"}) {
    std::size_t at = run.out.find(state);
    EXPECT_NE(at, std::string::npos) << state;
    ++lines;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(lines));
  EXPECT_EQ(run.out.find("secret"), std::string::npos);

  run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "wrong"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\"state\": 5, \"stateName\": \"RASCS_Authenticate\", \"error\": 691"), std::string::npos)
      << run.out;

  run = Ctl({"ras", "dial", "Busy", "--user", "ann", "--password", "secret"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\"error\": 676, \"errorText\": \"Ras Error 676 : ERROR_LINE_BUSY\""), std::string::npos)
      << run.out;
  EXPECT_EQ(Ctl({"ras", "connections"}).out, "[]\n");
}

TEST_F(RasCommandTest, AHeldConnectionIsListedForOtherProcessesUntilTheLineDrops) {
  ASSERT_EQ(Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234"}).status, 0);
  pid_t holder = Start({"ras", "dial", "E", "--user", "ann", "--password", "secret", "--hold", "60"}, "hold");
  // Wait for the holder's connected notification (it dials in milliseconds).
  bool connected = false;
  for (int i = 0; i < 1000 && !connected; ++i) {
    connected = dir_.Read("hold.out").find("\"state\": 8192") != std::string::npos;
    if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  CtlRun list = Ctl({"ras", "connections"});
  CtlRun drop = Ctl({"ras", "drop", "1"});
  if (!connected || drop.status != 0) kill(holder, SIGKILL);
  CtlRun held = Finish(holder, "hold");

  ASSERT_TRUE(connected) << held.err;
  EXPECT_NE(list.out.find("\"handle\": 1, \"entry\": \"E\", \"state\": 8192"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"deviceType\": \"modem\", \"deviceName\": \"Hayes Compatible on COM1:\", \"ownerPid\": " +
                          std::to_string(holder)),
            std::string::npos)
      << list.out;
  EXPECT_EQ(drop.status, 0) << drop.err;
  EXPECT_EQ(held.status, 1);
  EXPECT_NE(held.out.find("\"state\": 8193, \"stateName\": \"RASCS_Disconnected\", \"error\": 629"), std::string::npos)
      << held.out;
  EXPECT_EQ(Ctl({"ras", "connections"}).out, "[]\n") << "the holder has ended";
}

}  // namespace
}  // namespace corvane
