// Runs the built corvane-ctl ras against a device root in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

using testing::ProgramRun;

class RasCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("device/Windows/emulator.ini",
               "[Timing]\nStepMs=1\nDialMs=1\nAuthMs=1\n[Number 0676]\nResult=676\n"
               "[Accounts]\nann=secret\n");
  }
  testing::EnvChanges Env() const {
    return {{"CORVANE_ROOT", (dir_ / "device").string()}, {"XDG_CONFIG_HOME", (dir_ / "config").string()}};
  }
  // Starts corvane-ctl ARGS with its output in files named after `tag`.
  testing::StartedProgram Start(std::vector<std::string> args, const std::string& tag, std::string_view input = {}) {
    args.insert(args.begin(), (testing::BuildBinDir() / "corvane-ctl").string());
    return testing::StartProgram(dir_.path(), tag, args, Env(), input);
  }
  ProgramRun Ctl(std::vector<std::string> args, std::string_view input = {}) {
    return testing::RunCtl(dir_.path(), std::move(args), Env(), input);
  }

  testing::TempDir dir_;
};

constexpr const char* kModem = "Hayes Compatible on COM1:";

TEST_F(RasCommandTest, CreatesListsAndShowsEntries) {
  ProgramRun run = Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234", "--script",
                    "\\Program Files\\Nomra\\a.scp", "--options", "238", "--country-id", "44", "--area-code", "020"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = Ctl({"ras", "entries"});
  EXPECT_EQ(run.out, "[\"E\"]\n");
  run = Ctl({"ras", "entry", "E"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The option value 238 was read as hexadecimal, hence 0x238. JSON doubles each backslash of the
  // script path, and the C++ literal doubles it once more.
  for (const char* expected :
       {"\"size\": 3276", "\"options\": \"0x238\"", "\"countryId\": 44", "\"areaCode\": \"020\"",
        "\"localPhoneNumber\": \"5551234\"", "\"script\": \"\\\\Program Files\\\\Nomra\\\\a.scp\"",
        "\"deviceType\": \"modem\"", "\"deviceName\": \"Hayes Compatible on COM1:\"", "\"passwordKept\": false"})
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;

  // Status 2 is a word that the command itself rejects, status 1 a well-formed request that the
  // service turns down. So "hangup x" fails in parsing with 2, while "hangup 42" parses but finds
  // no connection and gives 1.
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

  ProgramRun run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-"}, "secret\n");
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

  run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-"}, "wrong\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\"state\": 5, \"stateName\": \"RASCS_Authenticate\", \"error\": 691"), std::string::npos)
      << run.out;

  run = Ctl({"ras", "dial", "Busy", "--user", "ann", "--password", "-"}, "secret\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\"error\": 676, \"errorText\": \"Ras Error 676 : ERROR_LINE_BUSY\""), std::string::npos)
      << run.out;
  EXPECT_EQ(Ctl({"ras", "connections"}).out, "[]\n");

  // Each dial is an attempt of the device's call log, the entry standing for the access point.
  const std::string log = Ctl({"log", "--json"}).out;
  for (const char* attempt :
       {"\"pop\":\"E\",\"city\":\"\",\"dialString\":\"5551234\",\"result\":\"connected\","
        "\"error\":0,\"reason\":\"user\"",
        "\"pop\":\"E\",\"city\":\"\",\"dialString\":\"5551234\",\"result\":\"failed\",\"error\":691",
        "\"pop\":\"Busy\",\"city\":\"\",\"dialString\":\"555 0676\",\"result\":\"failed\","
        "\"error\":676"})
    EXPECT_NE(log.find(attempt), std::string::npos) << attempt << " in " << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

// A password on the command line is readable by every user in the process
// list; a longer one than the record's field cannot be dialled.
TEST_F(RasCommandTest, ThePasswordComesOnlyFromStandardInputAndWithinItsField) {
  ASSERT_EQ(Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234"}).status, 0);
  ProgramRun run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "secret"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--password takes only \"-\""), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "nothing was dialled";

  // Longer than the field, and longer than any field of 256 characters
  // could be in bytes.
  for (std::size_t length : {257, 5000}) {
    run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-"}, std::string(length, 'p') + "\n");
    EXPECT_EQ(run.status, 1) << length;
    EXPECT_NE(run.err.find("at most 256 characters"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << length;
  }
  // A line end of two characters is not the password's.
  run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-"}, "secret\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

// The SIM's PIN is never an argument: it comes from the line after the
// password's, or from the environment; the mobile options go with any dial.
TEST_F(RasCommandTest, TheSimPinComesOnlyFromStandardInputOrTheEnvironment) {
  ASSERT_EQ(Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "*99#"}).status, 0);
  ProgramRun run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-", "--pin", "1234"}, "secret\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the SIM's PIN comes only from standard input (--pin-stdin) or CORVANE_SIM_PIN"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "") << "nothing was dialled";

  run = Ctl({"ras", "dial", "E", "--user", "ann", "--password", "-", "--pin-stdin"}, "secret\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--pin-stdin: no PIN on standard input"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");

  // The password is the first line, the PIN the second.
  run = Ctl({"ras", "dial", "E", "--apn", "web.nomra.example", "--user", "ann", "--allow-roaming", "--password", "-",
             "--pin-stdin"},
            "secret\r\n4711\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("4711"), std::string::npos);
  EXPECT_EQ(Ctl({"ras", "dial", "E", "--apn"}).status, 2) << "an option without its value";

  // On a Linux device's mobile line the APN reaches the modem's command
  // line, and one that would break out of its quotes is refused at once.
  dir_.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  dir_.Write("device/Windows/linux.ini", "[Line 0]\nName=Stick\nDevice=/dev/null\nKind=mobile\n");
  ASSERT_EQ(Ctl({"ras", "new-entry", "M", "--device", "Stick", "--phone", "*99#"}).status, 0);
  run = Ctl({"ras", "dial", "M", "--apn", "web\",\"x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR_BAD_PHONE_NUMBER"), std::string::npos) << run.err;
}

// dial is one verb over either backend: a --hold the one takes, the other
// takes too. An accepted value goes on to the dial, which finds no entry.
TEST_F(RasCommandTest, HoldTakesTheSameSecondsOnEitherBackend) {
  const struct Case {
    const char* hold;
    bool accepted;
  } cases[] = {
      {"0", true},          {"3", true},           {"999999", true},       {"1000000", true},
      {"4294967295", true}, {"4294967296", false}, {"99999999999", false}, {"-1", false},
      {"+5", false},        {" 5", false},         {"5s", false},          {"0x10", false},
      {"", false},
  };
  for (const char* kind : {"emulator", "linux"}) {
    dir_.Write("device/Windows/device.ini", std::string("[Device]\nKind=") + kind + "\n");
    for (const Case& c : cases) {
      ProgramRun run = Ctl({"ras", "dial", "Missing", "--hold", c.hold});
      EXPECT_EQ(run.status, c.accepted ? 1 : 2) << kind << " --hold '" << c.hold << "': " << run.err;
      EXPECT_EQ(run.err.find("ERROR_CANNOT_FIND_PHONEBOOK_ENTRY") != std::string::npos, c.accepted)
          << kind << " --hold '" << c.hold << "': " << run.err;
    }
  }
}

TEST_F(RasCommandTest, AHeldConnectionIsListedForOtherProcessesUntilTheLineDrops) {
  ASSERT_EQ(Ctl({"ras", "new-entry", "E", "--device", kModem, "--phone", "5551234"}).status, 0);
  testing::StartedProgram holder =
      Start({"ras", "dial", "E", "--user", "ann", "--password", "-", "--hold", "60"}, "hold", "secret\n");
  // Wait for the holder's connected notification (it dials in milliseconds).
  const bool connected = testing::WaitUntil(
      [this] { return dir_.Read("hold.out").find("\"state\": 8192") != std::string::npos; }, {.boundMs = 10000});
  ProgramRun list = Ctl({"ras", "connections"});
  ProgramRun drop = Ctl({"ras", "drop", "1"});
  if (!connected || drop.status != 0) kill(holder.pid, SIGKILL);
  ProgramRun held = testing::FinishProgram(holder);

  ASSERT_TRUE(connected) << held.err;
  EXPECT_NE(list.out.find("\"handle\": 1, \"entry\": \"E\", \"state\": 8192"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"dialled\": \"5551234\""), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"deviceType\": \"modem\", \"deviceName\": \"Hayes Compatible on COM1:\", \"ownerPid\": " +
                          std::to_string(holder.pid)),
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
