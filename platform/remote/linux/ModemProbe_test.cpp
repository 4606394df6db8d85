/*
 * Tests the modem probe at two levels. The dialogue runs on a scripted line under a manual clock,
 * so that waiting takes no real time and the exact bytes sent can be compared. The whole probe
 * then runs on pseudo-terminals against fake modem processes, in real time and with real lock
 * files, and the processes' logs show what reached them. A last test checks how a result becomes a
 * line's settings.
 */
#include "platform/remote/linux/ModemProbe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/remote/linux/SerialPort.h"
#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "platform/remote/linux/testing/ScriptedModemLine.h"
#include "platform/system/ManualClock.h"
#include "platform/system/TextFormat.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// The dialogue on a scripted line: which answers make a modem, what is
// learnt of it, and what the probe sends.
TEST(ModemProbe, LearnsSpeedIdentityAndInitFromTheAnswers) {
  // An empty `written` means that the bytes sent are not compared. Fields of `want` that a case
  // leaves out keep their defaults, such as speed 0 where no modem is found.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> answers;  // heard -> reply, in order
    std::uint32_t answersFrom;                                 // the speed the modem hears at; 0 any
    ProbeResult want;
    std::string written;
  } cases[] = {
      {"a landline modem, echoing, with RING between its lines",
       {{"AT\r", "AT\r\r\nOK\r\n"},
        {"ATI\r", "ATI\r\r\nAcme 56K V.92\r\nRING\r\nRev 1.2\r\n\r\nOK\r\n"},
        {"AT+GMM\r", "\r\n+GMM: Acme 56K\r\nOK\r\n"},
        {"AT+GCAP\r", "\r\n+GCAP: +FCLASS, +MS, +ES, +DS\r\nOK\r\n"},
        {"AT&F&C1&D2\r", "\r\nOK\r\n"}},
       0,
       {true,
        "OK",
        115200,
        "AT&F&C1&D2",
        "Acme 56K V.92; Rev 1.2",
        "Acme 56K",
        {"+FCLASS", "+MS", "+ES", "+DS"},
        false},
       "AT\rATI\rAT+GMM\rAT+GCAP\rAT&F&C1&D2\r"},
      {"a mobile modem that refuses the first init strings",
       {{"AT\r", "\r\nOK\r\n"},
        {"ATI\r", "\r\nManufacturer: Quux\r\nModel: LTE 7\r\nOK\r\n"},
        {"AT+GMM\r", "\r\nLTE 7\r\nOK\r\n"},
        {"AT+GCAP\r", "\r\n+GCAP: +CGSM,+CLTE2,+DS\r\nOK\r\n"},
        {"AT&F&C1&D2\r", "\r\nERROR\r\n"},
        {"AT&C1&D2\r", "\r\nERROR\r\n"},
        {"ATZ\r", "\r\nOK\r\n"}},
       0,
       {true, "OK", 115200, "ATZ", "Manufacturer: Quux; Model: LTE 7", "LTE 7", {"+CGSM", "+CLTE2", "+DS"}, true},
       "AT\rATI\rAT+GMM\rAT+GCAP\rAT&F&C1&D2\rAT&C1&D2\rATZ\r"},
      {"a CDMA modem",
       {{"AT\r", "\r\nOK\r\n"},
        {"ATI\r", "\r\nOK\r\n"},
        {"AT+GMM\r", "\r\nOK\r\n"},
        {"AT+GCAP\r", "\r\n+GCAP: +CIS707-A, +MS\r\nOK\r\n"},
        {"AT&F&C1&D2\r", "\r\nOK\r\n"}},
       0,
       {true, "OK", 115200, "AT&F&C1&D2", "", "", {"+CIS707-A", "+MS"}, true},
       ""},
      {"an old modem of numeric answers that knows no identity commands, at a fixed 19200",
       {{"AT\r", "0\r"}, {"ATI\r", "2400\r\n0\r"}, {"AT+GMM\r", "4\r"}, {"AT+GCAP\r", "4\r"}, {"AT&F&C1&D2\r", "0\r"}},
       19200,
       {true, "OK", 19200, "AT&F&C1&D2", "2400", "", {}, false},
       "AT\rAT\rAT\rAT\rATI\rAT+GMM\rAT+GCAP\rAT&F&C1&D2\r"},
      {"a modem that goes quiet after AT",
       {{"AT\r", "\r\nOK\r\n"}},
       0,
       {true, "OK", 115200, "", "", "", {}, false},
       ""},
      {"a modem that answers AT with ERROR", {{"AT\r", "\r\nERROR\r\n"}}, 0, {false, "unexpected answer"}, "AT\r"},
      {"a login prompt", {{"AT\r", "\r\nlogin: "}}, 0, {false, "unexpected answer"}, "AT\rAT\rAT\rAT\rAT\r"},
      {"nothing", {}, 0, {false, "silent"}, "AT\rAT\rAT\rAT\rAT\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own clock and line, so no leftover answer or elapsed time reaches the next
    // one.
    ManualClock clock;
    testing::ScriptedModemLine line(clock);
    std::vector<std::uint32_t> speeds;
    auto setSpeed = [&](std::uint32_t speed) {
      speeds.push_back(speed);
      // The replies are put in place when the modem's speed is set, and until then it is silent:
      // for 19200 three "AT" go unanswered and the fourth gets its "0". With 0 they are put in
      // place once, at the first speed.
      if (speed == c.answersFrom || (c.answersFrom == 0 && speeds.size() == 1))
        for (const auto& [heard, reply] : c.answers) line.Answer(heard, reply, 5);
      return true;
    };
    // 60000 ms is far more than any case uses, so the 500 ms per answer is the limit that counts.
    ProbeResult r = ProbeModem(line, clock, setSpeed, 115200, 60000, 500);
    EXPECT_EQ(r.modem, c.want.modem);
    EXPECT_EQ(r.answer, c.want.answer);
    EXPECT_EQ(r.speed, c.want.speed);
    EXPECT_EQ(r.init, c.want.init);
    EXPECT_EQ(r.identity, c.want.identity);
    EXPECT_EQ(r.model, c.want.model);
    EXPECT_EQ(r.capabilities, c.want.capabilities);
    EXPECT_EQ(r.mobile, c.want.mobile);
    // In the case at 19200 the four "AT" at the start are the speeds 115200, 57600, 38400 and
    // 19200.
    if (!c.written.empty()) {
      EXPECT_EQ(line.Written(), c.written);
    }
    // A silent line must have been tried at each speed, in order, with 115200 not repeated.
    if (!c.want.modem && c.want.answer == std::string("silent")) {
      EXPECT_EQ(speeds, (std::vector<std::uint32_t>{115200, 57600, 38400, 19200, 9600}));
    }
  }
}

TEST(ModemProbe, StaysWithinItsTimeAndNoticesALostLine) {
  {
    ManualClock clock;
    testing::ScriptedModemLine line(clock);
    int speeds = 0;
    // The comma expression counts the call and returns true. A count of 3 shows that no fourth
    // speed was set once the time had run out.
    ProbeResult r = ProbeModem(
        line, clock, [&](std::uint32_t) { return ++speeds, true; }, 9600, 1200, 500);
    EXPECT_EQ(r.answer, "silent");
    EXPECT_EQ(clock.SteadyMs(), 1200u) << "500 ms at 9600 and at 115200, the rest at 57600";
    EXPECT_EQ(speeds, 3);
    EXPECT_EQ(line.Written(), "AT\rAT\rAT\r");
  }
  {
    ManualClock clock;
    testing::ScriptedModemLine line(clock);
    // The line goes away while the answer to "ATI" still lacks its "OK". The "OK" to "AT" had
    // already made it a modem, and the loss takes that back.
    line.Answer("AT\r", "\r\nOK\r\n").Answer("ATI\r", "\r\nAcme").CloseAfter(50);
    ProbeResult r = ProbeModem(
        line, clock, [](std::uint32_t) { return true; }, 115200, 60000, 500);
    EXPECT_FALSE(r.modem);
    EXPECT_EQ(r.answer, "line lost");
  }
  {
    ManualClock clock;
    testing::ScriptedModemLine line(clock);
    // A speed that cannot be set ends the probe at the first try.
    EXPECT_EQ(ProbeModem(
                  line, clock, [](std::uint32_t) { return false; }, 115200, 60000, 500)
                  .answer,
              "cannot open");
  }
}

// Lines of the fake modem on pseudo-terminals, with the probe's limits small.
TEST(ModemProbe, ProbesEachLineOnItsPseudoTerminal) {
  corvane::testing::TempDir dir;
  std::filesystem::create_directories(dir / "lock");
  std::filesystem::create_directories(dir / "otherlock");
  using corvane::testing::FakeModemProcess;
  FakeModemProcess modem({"--ati", "Acme 56K\nRev 1.2", "--gmm", "Acme 56K", "--gcap", "+GCAP: +CGSM,+DS"},
                         dir / "modem.log");
  FakeModemProcess silent({"--init-reply", "silence"}, dir / "silent.log");
  FakeModemProcess prompt({"--init-reply", "login:"}, dir / "prompt.log");
  FakeModemProcess locked({}, dir / "locked.log");
  FakeModemProcess lockedElsewhere({}, dir / "elsewhere.log");
  // An empty path would mean that a fake modem did not start, and the checks below would then fail
  // for the wrong reason.
  for (auto* m : {&modem, &silent, &prompt, &locked, &lockedElsewhere}) ASSERT_FALSE(m->Path().empty());
  // Locks of a living process other than this one.
  const std::string owner = Format("%10d\n", static_cast<int>(::getppid()));
  // The empty folder is passed because only the lock file's name is wanted; the folder is then put
  // in front of it.
  dir.Write(SerialPort::LockFileFor(locked.Path(), "").filename().string().insert(0, "lock/"), owner);
  dir.Write(SerialPort::LockFileFor(lockedElsewhere.Path(), "").filename().string().insert(0, "otherlock/"), owner);

  ProbeOptions options;
  // At 100 ms per answer and 300 ms per line, the silent line has time for about three speeds.
  options.portMs = 300;
  options.answerMs = 100;
  options.lockDir = dir / "lock";
  // The missing folder must be passed over without failing the probe.
  options.otherLockDirs = {dir / "otherlock", dir / "no-such-folder"};
  std::vector<SerialLine> lines{{"modem", modem.Path()},
                                {"silent", silent.Path()},
                                {"prompt", prompt.Path()},
                                {"locked", locked.Path()},
                                {"elsewhere", lockedElsewhere.Path()},
                                {"gone", dir / "ttyUSB9"}};
  // The fake modems are real processes, so a clock moved by hand would not do.
  SystemClock clock;
  const std::uint64_t start = clock.SteadyMs();
  std::vector<ProbeResult> r = ProbeSerialLines(lines, options, clock);
  ASSERT_EQ(r.size(), lines.size());
  // Results come in the order of the lines, so the indexes below follow the list above.
  EXPECT_TRUE(r[0].modem) << r[0].answer;
  EXPECT_EQ(r[0].speed, 115200u);
  EXPECT_EQ(r[0].identity, "Acme 56K; Rev 1.2");
  EXPECT_EQ(r[0].model, "Acme 56K");
  EXPECT_EQ(r[0].capabilities, (std::vector<std::string>{"+CGSM", "+DS"}));
  EXPECT_TRUE(r[0].mobile);
  EXPECT_EQ(r[0].init, "AT&F&C1&D2");
  EXPECT_EQ(r[1].answer, "silent");
  EXPECT_EQ(r[2].answer, "unexpected answer");
  EXPECT_EQ(r[3].answer, "in use");
  EXPECT_EQ(r[4].answer, "in use");
  EXPECT_EQ(r[5].answer, "no such device");
  EXPECT_LT(clock.SteadyMs() - start, 5000u) << "the silent line within its limit";
  EXPECT_TRUE(corvane::testing::FileLines(dir / "locked.log").empty()) << "nothing sent to a locked line";
  EXPECT_TRUE(corvane::testing::FileLines(dir / "elsewhere.log").empty());
  EXPECT_FALSE(std::filesystem::exists(SerialPort::LockFileFor(modem.Path(), dir / "lock"))) << "its lock is gone";
  // One "AT" is enough because the first speed is answered, and the first init string is accepted,
  // so the other two are not sent.
  EXPECT_EQ(corvane::testing::FileLines(dir / "modem.log"),
            (std::vector<std::string>{"AT AT", "AT ATI", "AT AT+GMM", "AT AT+GCAP", "AT AT&F&C1&D2"}));

  // The whole probe's limit: what it leaves no time for is not opened.
  options.totalMs = 150;
  // The silent line goes first and uses up the 150 ms, which leaves none for the modem after it.
  r = ProbeSerialLines({lines[1], lines[0]}, options, clock);
  EXPECT_EQ(r[0].answer, "silent");
  EXPECT_EQ(r[1].answer, "out of time");
  // These are the five entries of the first run: the second sent the modem nothing.
  EXPECT_EQ(corvane::testing::FileLines(dir / "modem.log").size(), 5u);
}

TEST(ModemProbe, ProbedLineRecordsWhatWasFound) {
  ProbeResult r{true, "OK", 57600, "ATZ", "Quux", "LTE 7", {"+CGSM"}, true};
  // The old values give way to the found ones: 9600 to 57600, "ATX" to "ATZ", "old" to "LTE 7".
  SerialLine l = ProbedLine({"ttyS1", "/dev/ttyS1", 9600, "ATX", "", "old"}, r);
  EXPECT_EQ(l, (SerialLine{"ttyS1", "/dev/ttyS1", 57600, "ATZ", "mobile", "LTE 7"}));
  // The line passed in is already marked mobile, and that mark must not carry over.
  r.mobile = false;
  EXPECT_EQ(ProbedLine(l, r).kind, "");
}

}  // namespace
}  // namespace corvane
