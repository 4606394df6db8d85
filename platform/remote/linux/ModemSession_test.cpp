#include "platform/remote/linux/ModemSession.h"

#include <gtest/gtest.h>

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
  line_.Answer("AT\r", "AT\r\r\n\r\nOK\r\n")
      .Answer("AT&F&C1\r", "AT&F&C1\r\r\nRING\r\nAcme 56k  \r\nOK\r\n", 200);
  EXPECT_EQ(modem_.Initialize("&F&C1", 5000), 0u);
  EXPECT_EQ(line_.Written(), "AT\rAT&F&C1\r") << "\"AT\" is put in front of an init string that lacks it";
  EXPECT_EQ(clock_.SteadyMs(), 200u);

  ManualClock clock;
  ScriptedModemLine line(clock);
  line.Answer("AT\r", "OK\r\n").Answer("atz\r", "ok\r\n");
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.Initialize("atz", 5000), 0u);
  EXPECT_EQ(line.Written(), "AT\ratz\r");
}

TEST_F(ModemSessionTest, InitialisationFailures) {
  struct Case {
    const char* name;
    std::function<void(ScriptedModemLine&)> far;
    std::uint32_t error;
  } cases[] = {
      {"silent", [](ScriptedModemLine&) {}, kRasErrDeviceNotReady},
      {"an answer after the timeout", [](ScriptedModemLine& l) { l.Answer("AT\r", "OK\r\n", 5001); },
       kRasErrDeviceNotReady},
      {"ERROR", [](ScriptedModemLine& l) { l.Answer("AT\r", "ERROR\r\n"); }, kRasErrUnrecognizedResponse},
      {"NO CARRIER", [](ScriptedModemLine& l) { l.Answer("AT\r", "NO CARRIER\r\n"); }, kRasErrUnrecognizedResponse},
      {"the init string refused",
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
    EXPECT_LE(clock.SteadyMs(), 5000u) << "no wait outlasts the timeout";
  }
}

TEST_F(ModemSessionTest, DialAnswersBecomeRasErrors) {
  struct Case {
    const char* answer;
    std::uint32_t error;
  } cases[] = {
      {"CONNECT 57600", 0},         {"connect", 0},          {"BUSY", kRasErrLineBusy},
      {"NO ANSWER", kRasErrNoAnswer}, {"NO CARRIER", kRasErrNoCarrier}, {"NO DIALTONE", kRasErrNoDialtone},
      {"NO DIAL TONE", kRasErrNoDialtone}, {"ERROR", kRasErrUnrecognizedResponse},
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
  }
  EXPECT_EQ(ModemSession::DialResultError("RING"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("OK"), std::nullopt);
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
}

}  // namespace
}  // namespace corvane
