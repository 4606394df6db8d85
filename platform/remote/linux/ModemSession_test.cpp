#include "platform/remote/linux/ModemSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/linux/testing/ScriptedModemLine.h"
#include "platform/system/ManualClock.h"

namespace corvane {
namespace {

using corvane::testing::ScriptedModemLine;

class ModemSessionTest : public ::testing::Test {
 protected:
  ManualClock clock_;
  ScriptedModemLine line_{clock_};
  ModemSession modem_{line_, clock_};
};

TEST_F(ModemSessionTest, InitialisesSkippingEchoBlankAndOtherLines) {
  line_.Answer("AT\r", "AT\r\r\n\r\nOK\r\n").Answer("AT&C1\r", "AT&C1\r\r\nRING\r\nAcme 56k  \r\nOK\r\n", 200);
  EXPECT_EQ(modem_.Initialize("&C1", 5000), 0u);
  EXPECT_EQ(line_.Written(), "AT\rAT&C1\r") << "\"AT\" is put in front of an init string that lacks it";
  EXPECT_EQ(clock_.SteadyMs(), 200u);

  ManualClock clock;
  ScriptedModemLine line(clock);
  line.Answer("AT\r", "OK\r\n").Answer("atz\r", "ok\r\n").Answer("AT\r", "OK\r\n");
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.Initialize("atz", 5000), 0u);
  EXPECT_EQ(line.Written(), "AT\ratz\rAT\r") << "a reset is followed by \"AT\" until the modem answers again";
}

// The dialogue goes to the call's own log: what was sent, the answers (no
// echo, no blank line), a PIN never, and a note where an answer never came.
TEST_F(ModemSessionTest, TheDialogueGoesToTheTranscriptWithoutThePin) {
  CallTranscript transcript;
  modem_.SetTranscript(&transcript);
  line_.Answer("AT\r", "AT\r\r\nOK\r\n").Answer("AT+CPIN=4711\r", "\r\nOK\r\n").Answer("ATDT5551234\r", "BUSY\r\n");
  EXPECT_EQ(modem_.Initialize("+CPIN=4711", 5000), 0u);
  std::string connectLine;
  EXPECT_EQ(modem_.Dial("5551234", false, 5000, connectLine), kRasErrLineBusy);
  EXPECT_EQ(modem_.Dial("5551234", false, 1000, connectLine), kRasErrNoAnswer);
  EXPECT_EQ(transcript.Text(),
            "> AT\n< OK\n> AT+CPIN=...\n< OK\n> ATDT5551234\n< BUSY\n> ATDT5551234\n-- no answer in time\n");
}

// A real modem's ways of answering, each from its first command to a dial
// that connects.
TEST_F(ModemSessionTest, RealModemsAnswersEndInAConnectedDial) {
  struct Case {
    const char* name;
    std::function<void(ScriptedModemLine&)> far;
    const char* written;
  } cases[] = {
      {"echo off, numeric codes",
       [](ScriptedModemLine& l) {
         l.Answer("AT\r", "0\r").Answer("AT&C1\r", "0\r").Answer("ATDT5551234\r", "1\r", 100);
       },
       "AT\rAT&C1\rATDT5551234\r"},
      {"quiet (Q1): silent until asked for its result codes",
       [](ScriptedModemLine& l) {
         l.Answer("ATQ0\r", "ATQ0\r\r\nOK\r\n").Answer("AT&C1\r", "OK\r\n").Answer("ATDT5551234\r", "CONNECT\r\n");
       },
       "AT\rATQ0\rAT&C1\rATDT5551234\r"},
      {"RING between the answers",
       [](ScriptedModemLine& l) {
         l.Say("RING\r\n", 1)
             .Answer("AT\r", "RING\r\nOK\r\n", 5)
             .Answer("AT&C1\r", "2\r0\r")
             .Answer("ATDT5551234\r", "RING\r\nCONNECT 33600\r\n");
       },
       "AT\rAT&C1\rATDT5551234\r"},
      {"online from an earlier call: escaped and hung up",
       [](ScriptedModemLine& l) {
         // What is written goes to the far end, which answers with PPP frames.
         l.Answer("AT\r", "~\xff}#\xc0!}!}", 10)
             .Answer("+++", "\r\nOK\r\n", ModemSession::kGuardMs)
             .Answer("ATH\r", "OK\r\n", 50)
             .Answer("AT\r", "OK\r\n")
             .Answer("AT&C1\r", "OK\r\n")
             .Answer("ATDT5551234\r", "CONNECT 33600\r\n");
       },
       "AT\rATQ0\r+++ATH\rAT\rAT&C1\rATDT5551234\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    ScriptedModemLine line(clock);
    c.far(line);
    ModemSession modem(line, clock);
    ASSERT_EQ(modem.Initialize("&C1", 5000), 0u);
    std::string connectLine;
    EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), 0u);
    EXPECT_EQ(line.Written(), c.written);
    EXPECT_LT(clock.SteadyMs(), 20000u);
  }
}

TEST_F(ModemSessionTest, TheEscapeHasItsGuardTimesOfSilence) {
  line_.Answer("+++", "OK\r\n", ModemSession::kGuardMs).Answer("ATH\r", "OK\r\n").Answer("AT\r", "OK\r\n");
  ASSERT_EQ(modem_.Initialize("", 5000), 0u);
  const auto& sends = line_.Sends();
  auto escape = std::find_if(sends.begin(), sends.end(), [](const auto& s) { return s.bytes == "+++"; });
  ASSERT_NE(escape, sends.end());
  ASSERT_NE(escape, sends.begin());
  ASSERT_NE(escape + 1, sends.end());
  EXPECT_GE(escape->atMs - (escape - 1)->atMs, ModemSession::kGuardMs) << "silence before";
  EXPECT_GE((escape + 1)->atMs - escape->atMs, ModemSession::kGuardMs) << "silence after";
}

// A modem that settles after a reset ignores what comes meanwhile: the dial
// command is sent only once it answers again.
TEST_F(ModemSessionTest, AResetIsAwaitedBeforeTheNextCommand) {
  for (const char* init : {"Z", "&F&C1", "atz0"}) {
    SCOPED_TRACE(init);
    ManualClock clock;
    ScriptedModemLine line(clock);
    const std::string command = std::string(init).rfind("at", 0) == 0 ? init : std::string("AT") + init;
    line.Answer("AT\r", "OK\r\n")
        .Answer(command + "\r", "OK\r\n", 20, 1000)
        .Answer("AT\r", "OK\r\n")
        .Answer("ATDT5551234\r", "CONNECT 33600\r\n");
    ModemSession modem(line, clock);
    ASSERT_EQ(modem.Initialize(init, 5000), 0u);
    EXPECT_GE(clock.SteadyMs(), 1020u);
    EXPECT_LE(clock.SteadyMs(), 1020u + 2 * ModemSession::kSettleProbeMs) << "asked again every probe interval";
    std::string connectLine;
    EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), 0u) << "the dial command is not lost";
  }
  // A stored profile that is quiet: the reset is not answered, and result
  // codes are asked for until they come.
  {
    ManualClock clock;
    ScriptedModemLine line(clock);
    line.Answer("AT\r", "OK\r\n").Answer("ATZ\r", "", 0, 600).Answer("ATQ0\r", "OK\r\n");
    ModemSession modem(line, clock);
    ASSERT_EQ(modem.Initialize("Z", 5000), 0u);
    EXPECT_NE(line.Written().find("ATZ\rATQ0\r"), std::string::npos) << line.Written();
  }
  // One that never comes back is not ready.
  line_.Answer("AT\r", "OK\r\n").Answer("ATZ\r", "OK\r\n", 0, 60000);
  EXPECT_EQ(modem_.Initialize("Z", 5000), kRasErrDeviceNotReady);
  EXPECT_LE(clock_.SteadyMs(), 5000u + ModemSession::kSettleProbeMs);
}

TEST_F(ModemSessionTest, InitialisationFailures) {
  struct Case {
    const char* name;
    std::function<void(ScriptedModemLine&)> far;
    std::uint32_t error;
  } cases[] = {
      {"silent", [](ScriptedModemLine&) {}, kRasErrDeviceNotReady},
      {"an answer after every wait", [](ScriptedModemLine& l) { l.Answer("AT\r", "OK\r\n", 60000); },
       kRasErrDeviceNotReady},
      {"ERROR, numeric", [](ScriptedModemLine& l) { l.Answer("AT\r", "4\r"); }, kRasErrUnrecognizedResponse},

      {"ERROR", [](ScriptedModemLine& l) { l.Answer("AT\r", "ERROR\r\n"); }, kRasErrUnrecognizedResponse},
      {"NO CARRIER", [](ScriptedModemLine& l) { l.Answer("AT\r", "NO CARRIER\r\n"); }, kRasErrUnrecognizedResponse},
      {"the init string refused (ERROR to a command the modem does not know)",
       [](ScriptedModemLine& l) { l.Answer("AT\r", "OK\r\n").Answer("AT&F\r", "ERROR\r\n"); },
       kRasErrUnrecognizedResponse},
      {"the line lost", [](ScriptedModemLine& l) { l.CloseAfter(10); }, kRasErrPortDisconnected},
      {"a write that fails", [](ScriptedModemLine& l) { l.FailWrites(); }, kRasErrPortDisconnected},
      {"hung up meanwhile", [](ScriptedModemLine& l) { l.CancelAfter(10); }, ModemSession::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    ScriptedModemLine line(clock);
    c.far(line);
    ModemSession modem(line, clock);
    EXPECT_EQ(modem.Initialize("&F", 5000), c.error);
    // A silent modem is asked "AT", "ATQ0" and the escape's answer, each within the timeout.
    EXPECT_LE(clock.SteadyMs(), 3 * 5000u + 2 * ModemSession::kGuardMs) << "no wait outlasts its timeout";
  }
}

TEST_F(ModemSessionTest, DialAnswersBecomeRasErrors) {
  struct Case {
    const char* answer;
    std::uint32_t error;
  } cases[] = {
      {"CONNECT 57600", 0},
      {"connect", 0},
      {"BUSY", kRasErrLineBusy},
      {"NO ANSWER", kRasErrNoAnswer},
      {"NO CARRIER", kRasErrNoCarrier},
      {"NO DIALTONE", kRasErrNoDialtone},
      {"NO DIAL TONE", kRasErrNoDialtone},
      {"ERROR", kRasErrUnrecognizedResponse},
      // A modem that refuses the number for now says so at once: no dial timeout.
      {"BLACKLISTED", kRasErrNumberBlacklisted},
      {"DELAYED", kRasErrDialDelayed},
      {"DELAYED 30", kRasErrDialDelayed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ManualClock clock;
    ScriptedModemLine line(clock);
    line.Answer("ATDT5551234\r", std::string("ATDT5551234\r\r\nRING\r\n\r\n") + c.answer + "\r\n", 30000);
    ModemSession modem(line, clock);
    std::string connectLine;
    EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), c.error);
    EXPECT_EQ(connectLine, c.error == 0 ? c.answer : "");
    EXPECT_EQ(clock.SteadyMs(), 30000u) << "a final answer ends the dial at once";
  }
  // Numeric result codes (V0): each a number and a carriage return, echo off.
  const Case numeric[] = {
      {"1", 0},
      {"5", 0},
      {"7", kRasErrLineBusy},
      {"8", kRasErrNoAnswer},
      {"3", kRasErrNoCarrier},
      {"6", kRasErrNoDialtone},
      {"4", kRasErrUnrecognizedResponse},
  };
  for (const Case& c : numeric) {
    SCOPED_TRACE(c.answer);
    ManualClock clock;
    ScriptedModemLine line(clock);
    line.Answer("ATDT5551234\r", "2\r").Answer("", std::string(c.answer) + "\r", 20000);
    ModemSession modem(line, clock);
    std::string connectLine;
    EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), c.error) << "\"2\" is RING, not the answer";
    EXPECT_EQ(clock.SteadyMs(), 20000u);
  }
  EXPECT_EQ(ModemSession::DialResultError("RING"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("OK"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("0"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("DELAYEDX"), std::nullopt);
}

TEST_F(ModemSessionTest, SilenceIsNoAnswerAtTheDialTimeoutAndTheLineLostNoCarrier) {
  std::string connectLine;
  line_.Say("RING\r\n", 59000);
  EXPECT_EQ(modem_.Dial("5551234", false, 60000, connectLine), kRasErrNoAnswer);
  EXPECT_EQ(clock_.SteadyMs(), 60000u) << "the whole dial timeout, and no more";

  ManualClock clock;
  ScriptedModemLine line(clock);
  line.CloseAfter(1000);
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), kRasErrNoCarrier);

  ManualClock cancelClock;
  ScriptedModemLine cancelled(cancelClock);
  cancelled.CancelAfter(1000);
  ModemSession hungUp(cancelled, cancelClock);
  EXPECT_EQ(hungUp.Dial("5551234", false, 60000, connectLine), ModemSession::kCancelled);
  EXPECT_EQ(cancelClock.SteadyMs(), 1000u);
}

TEST_F(ModemSessionTest, PulseDialsAndWhatFollowsConnectIsTheDataPhase) {
  line_.Answer("ATDP9,5551234\r", "CONNECT 115200\r\nlogin: ");
  std::string connectLine;
  EXPECT_EQ(modem_.Dial("9,5551234", true, 60000, connectLine), 0u);
  EXPECT_EQ(line_.Written(), "ATDP9,5551234\r");
  EXPECT_EQ(connectLine, "CONNECT 115200");
  EXPECT_EQ(modem_.TakePending(), "\nlogin: ") << "the line end's second half included";
  EXPECT_EQ(modem_.TakePending(), "");

  // A numeric CONNECT and the provider's first frame in the same read.
  ManualClock clock;
  ScriptedModemLine line(clock);
  const std::string frame = "~\xff}#\xc0!}!";
  line.Answer("ATDT5551234\r", "1\r" + frame);
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), 0u);
  EXPECT_EQ(modem.TakePending(), frame);
}

}  // namespace
}  // namespace corvane
