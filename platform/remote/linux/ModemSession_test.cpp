/*
 * Checks how a ModemSession talks to a modem, from the first "AT" to the bytes after CONNECT,
 * against a scripted line and a manual clock. A typical scenario lists commands with their
 * replies, runs Initialize, Dial or a mobile step, then compares the error, the bytes written and
 * the time used. The script is used up in order, so the order of the Answer calls is part of a
 * scenario and a command sent again needs an entry of its own. The later tests cover a mobile
 * modem: SIM, registration, operator and signal, packet context and dial.
 */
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

// Serves tests with a single dialogue. Tables of dialogues make their own clock, line and session
// for each case, so that time starts at zero and no reply is left over from the case before.
class ModemSessionTest : public ::testing::Test {
 protected:
  // Declared first because line_ is built from clock_ and modem_ from both; members are
  // constructed in this order.
  ManualClock clock_;
  ScriptedModemLine line_{clock_};
  ModemSession modem_{line_, clock_};
};

TEST_F(ModemSessionTest, InitialisesSkippingEchoBlankAndOtherLines) {
  // The first reply has the echo and a blank line before OK, the second RING and a line of free
  // text. Only OK may end each wait, or the next command would go out too early.
  line_.Answer("AT\r", "AT\r\r\n\r\nOK\r\n").Answer("AT&C1\r", "AT&C1\r\r\nRING\r\nAcme 56k  \r\nOK\r\n", 200);
  EXPECT_EQ(modem_.Initialize("&C1", 5000), 0u);
  EXPECT_EQ(line_.Written(), "AT\rAT&C1\r") << "\"AT\" is put in front of an init string that lacks it";
  EXPECT_EQ(clock_.SteadyMs(), 200u);

  ManualClock clock;
  ScriptedModemLine line(clock);
  // Lower case matters here: "atz" has to be seen as having its "AT" already and as a reset, and
  // "ok" has to count as OK.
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
  // The dial command has one reply, which the first Dial uses up. The second Dial therefore meets
  // silence for its 1000 ms and gives the last note in the transcript.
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
         // In numeric form 0 is OK and 1 is CONNECT, each ended by a carriage return alone, so the
         // session cannot wait for a line feed.
         l.Answer("AT\r", "0\r").Answer("AT&C1\r", "0\r").Answer("ATDT5551234\r", "1\r", 100);
       },
       "AT\rAT&C1\rATDT5551234\r"},
      {"quiet (Q1): silent until asked for its result codes",
       [](ScriptedModemLine& l) {
         // No entry answers the first "AT". The session then sends ATQ0, which turns result codes
         // on, and goes on with the setup as usual.
         l.Answer("ATQ0\r", "ATQ0\r\r\nOK\r\n").Answer("AT&C1\r", "OK\r\n").Answer("ATDT5551234\r", "CONNECT\r\n");
       },
       "AT\rATQ0\rAT&C1\rATDT5551234\r"},
      {"RING between the answers",
       [](ScriptedModemLine& l) {
         // The RING at 1 ms has no command behind it, and "2" is the numeric RING ahead of the
         // numeric OK. Neither may be taken for the answer.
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
    // Two unanswered commands at 5000 ms each and the guard times fit under this bound; a dial
    // that waited out its 60000 ms would not.
    EXPECT_LT(clock.SteadyMs(), 20000u);
  }
}

TEST_F(ModemSessionTest, TheEscapeHasItsGuardTimesOfSilence) {
  // The reply to "AT" stands behind those to "+++" and "ATH". The test counts on the first "AT"
  // going unanswered, since otherwise no escape would be sent.
  line_.Answer("+++", "OK\r\n", ModemSession::kGuardMs).Answer("ATH\r", "OK\r\n").Answer("AT\r", "OK\r\n");
  ASSERT_EQ(modem_.Initialize("", 5000), 0u);
  const auto& sends = line_.Sends();
  auto escape = std::find_if(sends.begin(), sends.end(), [](const auto& s) { return s.bytes == "+++"; });
  ASSERT_NE(escape, sends.end());
  // The gaps below read the sends on both sides of the escape, so it must be neither the first nor
  // the last, or the iterators would point outside the list.
  ASSERT_NE(escape, sends.begin());
  ASSERT_NE(escape + 1, sends.end());
  // A modem takes +++ for an escape only when the line is quiet before and after it; otherwise the
  // three characters pass on as data.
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
    // rfind at position 0 can only match at the start, so this is a prefix test: "Z" becomes
    // "ATZ", while "atz0" stays as it is.
    const std::string command = std::string(init).rfind("at", 0) == 0 ? init : std::string("AT") + init;
    // The reset is answered after 20 ms and the modem is then deaf for 1000 ms. Probes sent in
    // that time are lost, and the second "AT" entry answers the first one after it.
    line.Answer("AT\r", "OK\r\n")
        .Answer(command + "\r", "OK\r\n", 20, 1000)
        .Answer("AT\r", "OK\r\n")
        .Answer("ATDT5551234\r", "CONNECT 33600\r\n");
    ModemSession modem(line, clock);
    ASSERT_EQ(modem.Initialize(init, 5000), 0u);
    // 20 ms to the OK and 1000 ms of deafness make 1020. Ending sooner would mean that the reset's
    // own OK was taken for being ready.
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
    // The reset draws no text and 600 ms of deafness. The next entry is ATQ0 and not "AT", because
    // after a silent reset the result codes may be switched off.
    line.Answer("AT\r", "OK\r\n").Answer("ATZ\r", "", 0, 600).Answer("ATQ0\r", "OK\r\n");
    ModemSession modem(line, clock);
    ASSERT_EQ(modem.Initialize("Z", 5000), 0u);
    EXPECT_NE(line.Written().find("ATZ\rATQ0\r"), std::string::npos) << line.Written();
  }
  // One that never comes back is not ready.
  line_.Answer("AT\r", "OK\r\n").Answer("ATZ\r", "OK\r\n", 0, 60000);
  // The modem stays deaf for 60000 ms, far beyond the 5000 allowed, so the OK it gave to ATZ
  // itself is not enough for success.
  EXPECT_EQ(modem_.Initialize("Z", 5000), kRasErrDeviceNotReady);
  EXPECT_LE(clock_.SteadyMs(), 5000u + ModemSession::kSettleProbeMs);
}

TEST_F(ModemSessionTest, InitialisationFailures) {
  // The kinds of failure are kept apart: no answer in time gives not ready, an answer other than
  // OK gives unrecognized response, and a lost line or failed write gives port disconnected.
  // Cancelling has the session's own value, kCancelled.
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
    // On success connectLine holds the line as the modem sent it, so "connect" stays in lower
    // case. On failure it stays empty.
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
    // RING comes at once and the code under test 20000 ms later, with no command of its own.
    // Taking "2" for final would end the dial at 0 ms.
    line.Answer("ATDT5551234\r", "2\r").Answer("", std::string(c.answer) + "\r", 20000);
    ModemSession modem(line, clock);
    std::string connectLine;
    EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), c.error) << "\"2\" is RING, not the answer";
    EXPECT_EQ(clock.SteadyMs(), 20000u);
  }
  // No value means that the line does not end the dial. "0" is the numeric OK, and "DELAYEDX"
  // shows that DELAYED counts only as a whole word, though "DELAYED 30" is accepted.
  EXPECT_EQ(ModemSession::DialResultError("RING"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("OK"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("0"), std::nullopt);
  EXPECT_EQ(ModemSession::DialResultError("DELAYEDX"), std::nullopt);
}

TEST_F(ModemSessionTest, SilenceIsNoAnswerAtTheDialTimeoutAndTheLineLostNoCarrier) {
  std::string connectLine;
  // This RING must not restart the wait: if it did, the dial would end at 119000 ms and not at
  // 60000.
  line_.Say("RING\r\n", 59000);
  EXPECT_EQ(modem_.Dial("5551234", false, 60000, connectLine), kRasErrNoAnswer);
  EXPECT_EQ(clock_.SteadyMs(), 60000u) << "the whole dial timeout, and no more";

  ManualClock clock;
  ScriptedModemLine line(clock);
  // While dialling, a closed line counts as no carrier; Initialize reports the same event as a
  // disconnected port.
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
  // The true selects ATDP in place of ATDT. The comma, a pause to the modem, has to reach the line
  // unchanged.
  EXPECT_EQ(modem_.Dial("9,5551234", true, 60000, connectLine), 0u);
  EXPECT_EQ(line_.Written(), "ATDP9,5551234\r");
  EXPECT_EQ(connectLine, "CONNECT 115200");
  // The result line ends at its carriage return, so the line feed is already pending data. These
  // bytes were read together with the CONNECT and cannot be read from the line again; the caller
  // has to fetch them here.
  EXPECT_EQ(modem_.TakePending(), "\nlogin: ") << "the line end's second half included";
  EXPECT_EQ(modem_.TakePending(), "");

  // A numeric CONNECT and the provider's first frame in the same read.
  ManualClock clock;
  ScriptedModemLine line(clock);
  const std::string frame = "~\xff}#\xc0!}!";
  // The frame begins right after the "1" and its carriage return. Waiting for a line feed, or
  // dropping the rest of the read, would lose its opening bytes.
  line.Answer("ATDT5551234\r", "1\r" + frame);
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.Dial("5551234", false, 60000, connectLine), 0u);
  EXPECT_EQ(modem.TakePending(), frame);
}

// ---- a modem of a mobile network ------------------------------------------

namespace mobile {

constexpr const char* kOk = "\r\nOK\r\n";

// Reply("+CSQ: 18,99") gives that line between line ends, then a blank line and OK.
std::string Reply(const std::string& info) { return "\r\n" + info + "\r\n" + kOk; }

// Counts matches that do not overlap, since the search goes on behind each one. part must not be
// empty: at would then stand still and the loop would not end.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// The operator and signal queries of a registered modem.
void NetworkAnswers(ScriptedModemLine& l, const std::string& cops = "+COPS: 0,0,\"Nomra Mobil\",7",
                    const std::string& csq = "+CSQ: 18,99") {
  l.Answer("AT+COPS=3,0\r", kOk).Answer("AT+COPS?\r", Reply(cops)).Answer("AT+CSQ\r", Reply(csq));
}

}  // namespace mobile

TEST_F(ModemSessionTest, TheSimIsUnlockedOnceAndNeverTriedAgain) {
  using namespace mobile;
  const std::string pinCommand = "AT+CPIN=\"1234\"\r";
  struct Case {
    const char* name;
    std::function<void(ScriptedModemLine&)> far;
    // Sent only when the SIM asks for it and it can be a PIN at all: the quote in 12"4 would end
    // the command's quoted argument early, so that one is reported as wrong without being tried.
    const char* pin;
    std::uint32_t error;
    // Never more than one, as a SIM counts wrong tries and then locks until its PUK is given.
    std::size_t pinsSent;
    const char* cmee = kOk;  // the answer to AT+CMEE=1
  } cases[] = {
      {"ready", [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", Reply("+CPIN: READY")); }, "1234", 0, 0},
      {"the PIN accepted, the SIM busy for a moment",
       [&](ScriptedModemLine& l) {
         // After accepting the PIN the SIM reports busy, then asks for its PIN once more, then is
         // ready. The second "SIM PIN" has to be waited out and must not make the session send the
         // PIN again.
         l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
             .Answer(pinCommand, kOk, 300)
             .Answer("AT+CPIN?\r", "\r\n+CME ERROR: 14\r\n")
             .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
             .Answer("AT+CPIN?\r", Reply("+CPIN: READY"));
       },
       "1234", 0, 1},
      {"a PIN asked for and none stored", [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN")); },
       "", kRasErrSimPinRequired, 0},
      {"the PIN refused",
       [&](ScriptedModemLine& l) {
         // The state is asked for again after the refusal, because that tells a wrong PIN with
         // tries left from a SIM that now wants its PUK.
         l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
             .Answer(pinCommand, "\r\n+CME ERROR: 16\r\n")
             .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"));
       },
       "1234", kRasErrSimPinWrong, 1},
      {"the PIN refused with a plain ERROR (the modem's own error mode)",
       [&](ScriptedModemLine& l) {
         // This modem has refused AT+CMEE=1 as well, so the failure carries no number. It still
         // has to give the same error as code 16.
         l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
             .Answer(pinCommand, "\r\nERROR\r\n")
             .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"));
       },
       "1234", kRasErrSimPinWrong, 1, "\r\nERROR\r\n"},
      {"the last try refused: the SIM asks for its PUK",
       [&](ScriptedModemLine& l) {
         // The refusal comes as text, and the query after it shows SIM PUK, so the error is the
         // PUK one and not a wrong PIN.
         l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
             .Answer(pinCommand, "\r\n+CME ERROR: incorrect password\r\n")
             .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PUK"));
       },
       "1234", kRasErrSimPukRequired, 1},
      {"a PIN that no SIM has is not sent",
       [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN")); }, "12\"4", kRasErrSimPinWrong, 0},
      {"the PUK asked for", [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PUK")); }, "1234",
       kRasErrSimPukRequired, 0},
      {"no SIM", [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", "\r\n+CME ERROR: 10\r\n"); }, "1234",
       kRasErrSimNotReady, 0},
      {"SIM failure, verbose", [](ScriptedModemLine& l) { l.Answer("AT+CPIN?\r", "\r\n+CME ERROR: SIM failure\r\n"); },
       "1234", kRasErrSimNotReady, 0},
      {"the PIN accepted and the SIM never ready",
       [&](ScriptedModemLine& l) {
         l.Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN")).Answer(pinCommand, kOk);
         // Code 14 means busy, which is worth asking again. When it does not pass, the error is
         // not ready and not a wrong PIN, since the PIN was accepted.
         for (int i = 0; i < 20; ++i) l.Answer("AT+CPIN?\r", "\r\n+CME ERROR: 14\r\n");
       },
       "1234", kRasErrSimNotReady, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    ScriptedModemLine line(clock);
    line.Answer("AT+CMEE=1\r", c.cmee);
    c.far(line);
    ModemSession modem(line, clock);
    ModemSession::MobileTimeouts timeouts;
    EXPECT_EQ(modem.UnlockSim(c.pin, timeouts), c.error);
    // The opening quote in the search text keeps the query AT+CPIN? out of the count.
    EXPECT_EQ(Count(line.Written(), "AT+CPIN=\""), c.pinsSent) << line.Written();
    EXPECT_EQ(line.Written().rfind("AT+CMEE=1\rAT+CPIN?\r", 0), 0u) << line.Written();
    EXPECT_LE(clock.SteadyMs(), timeouts.simReadyMs + 2 * timeouts.commandMs);
  }
}

// The PIN reaches the line and nothing else: the transcript shows its
// command masked, and an answer line that repeats it (an echo the session
// does not take for one) masked too.
TEST_F(ModemSessionTest, ThePinNeverReachesTheTranscript) {
  using namespace mobile;
  CallTranscript transcript;
  modem_.SetTranscript(&transcript);
  // The PIN comes back in three ways: as the plain echo, as the echo behind a space, and as bare
  // digits. The space keeps the second from being recognised as an echo, so it has to be masked by
  // its content.
  line_.Answer("AT+CMEE=1\r", kOk)
      .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
      .Answer("AT+CPIN=\"4711\"\r", "AT+CPIN=\"4711\"\r\r\n AT+CPIN=\"4711\"\r\n4711\r\nOK\r\n")
      .Answer("AT+CPIN?\r", Reply("+CPIN: READY"));
  ASSERT_EQ(modem_.UnlockSim("4711", {}), 0u);
  // Shows that the real PIN did go out; without this, its absence from the transcript would prove
  // little.
  EXPECT_NE(line_.Written().find("AT+CPIN=\"4711\"\r"), std::string::npos);
  const std::string text = transcript.Text();
  EXPECT_EQ(text.find("4711"), std::string::npos) << text;
  EXPECT_NE(text.find("> AT+CPIN=...\n"), std::string::npos) << text;
  EXPECT_NE(text.find("< ****\n"), std::string::npos) << text;
}

TEST_F(ModemSessionTest, RegistrationDecidesWhetherTheModemMayDial) {
  using namespace mobile;
  // One round is both queries, since AT+CEREG? is asked when AT+CREG? does not show the modem
  // registered.
  auto repeat = [](ScriptedModemLine& l, int times, const std::string& creg, const std::string& cereg) {
    for (int i = 0; i < times; ++i) l.Answer("AT+CREG?\r", Reply(creg)).Answer("AT+CEREG?\r", Reply(cereg));
  };
  struct Case {
    const char* name;
    std::function<void(ScriptedModemLine&)> far;
    bool allowRoaming;
    std::uint32_t error;
    bool roaming;
    std::uint64_t minMs;  // the wait it takes on the clock
  } cases[] = {
      {"home",
       [](ScriptedModemLine& l) {
         l.Answer("AT+CREG?\r", Reply("+CREG: 0,1"));
         NetworkAnswers(l);
       },
       false, 0, false, 0},
      {"home, unsolicited form with location",
       [](ScriptedModemLine& l) {
         // A quoted area code follows the 1, so 1 is the state itself. In the form "0,1" the first
         // number is the reporting mode and the state comes second.
         l.Answer("AT+CREG?\r", Reply("+CREG: 1,\"1A2B\",\"0000ABCD\",7"));
         NetworkAnswers(l);
       },
       false, 0, false, 0},
      {"roaming allowed",
       [](ScriptedModemLine& l) {
         l.Answer("AT+CREG?\r", Reply("+CREG: 2,5,\"1A2B\",\"0000ABCD\",2"));
         NetworkAnswers(l);
       },
       true, 0, true, 0},
      {"roaming refused",
       [](ScriptedModemLine& l) {
         // State 5 is registered while roaming. The call is refused, but the operator and the
         // roaming flag are still filled in for the caller.
         l.Answer("AT+CREG?\r", Reply("+CREG: 0,5"));
         NetworkAnswers(l);
       },
       false, kRasErrRoamingNotAllowed, true, 0},
      {"registered on LTE only",
       [](ScriptedModemLine& l) {
         l.Answer("AT+CREG?\r", Reply("+CREG: 0,4"))
             .Answer("AT+CEREG?\r", Reply("+CEREG: 2,1,\"1A2B\",\"01A2B3C4\",7"));
         NetworkAnswers(l);
       },
       false, 0, false, 0},
      {"a modem without CREG, roaming on LTE",
       [](ScriptedModemLine& l) {
         // An ERROR to AT+CREG? does not end the check: the LTE query can still show the modem
         // registered.
         l.Answer("AT+CREG?\r", "\r\nERROR\r\n").Answer("AT+CEREG?\r", Reply("+CEREG: 0,5"));
         NetworkAnswers(l);
       },
       true, 0, true, 0},
      {"searching, then home",
       [&](ScriptedModemLine& l) {
         // Three searching rounds with a poll interval after each, then home on the fourth, give
         // the minimum of three intervals.
         repeat(l, 3, "+CREG: 0,2", "+CEREG: 0,2");
         l.Answer("AT+CREG?\r", Reply("+CREG: 0,1"));
         NetworkAnswers(l);
       },
       false, 0, false, 3 * ModemSession::kMobilePollMs},
      {"searching past the wait", [&](ScriptedModemLine& l) { repeat(l, 70, "+CREG: 0,2", "+CEREG: 0,0"); }, false,
       kRasErrNetworkSearchTimeout, false, 60000},
      {"denied", [&](ScriptedModemLine& l) { repeat(l, 1, "+CREG: 0,3", "+CEREG: 0,0"); }, true,
       kRasErrRegistrationDenied, false, 0},
      {"not registered", [&](ScriptedModemLine& l) { repeat(l, 1, "+CREG: 0,0", "+CEREG: 0,0"); }, true,
       kRasErrNotRegistered, false, 0},
      {"unknown", [&](ScriptedModemLine& l) { repeat(l, 1, "+CREG: 0,4", "+CEREG: 0,4"); }, true, kRasErrNotRegistered,
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    ScriptedModemLine line(clock);
    c.far(line);
    ModemSession modem(line, clock);
    RasMobileStatus status;
    EXPECT_EQ(modem.AwaitRegistration(c.allowRoaming, {}, status), c.error);
    EXPECT_EQ(status.roaming, c.roaming);
    EXPECT_GE(clock.SteadyMs(), c.minMs);
    // minMs bounds the time from above too, so a case with 0 has to decide within two polls:
    // denied and not registered are not waited out, searching is.
    EXPECT_LT(clock.SteadyMs(), c.minMs + 2 * ModemSession::kMobilePollMs) << "no longer than it must";
    const bool registered = c.error == 0 || c.error == kRasErrRoamingNotAllowed;
    EXPECT_EQ(status.operatorName, registered ? "Nomra Mobil" : "") << "the operator is read before roaming is refused";
    if (registered) {
      EXPECT_EQ(status.readAtMs, clock.SteadyMs());
    }
  }
}

TEST_F(ModemSessionTest, OperatorAndSignalAnswersAreRead) {
  // The prefix has to match whole, so a "+CEREG" line gives nothing for "+CREG", and neither does
  // a state that is not a number. The space after the colon may be missing.
  struct Registration {
    const char* line;
    std::optional<int> stat;
  } registrations[] = {
      {"+CREG: 0,1", 1},
      {"+CREG: 2,5,\"1A2B\",\"0000ABCD\",7", 5},
      {"+CREG: 3", 3},
      {"+CREG: 2,\"1A2B\",\"0000ABCD\"", 2},
      {"+CREG:1", 1},
      {"+CEREG: 0,1", std::nullopt},
      {"+CREG: x", std::nullopt},
  };
  for (const Registration& r : registrations)
    EXPECT_EQ(ModemSession::RegistrationStat(r.line, "+CREG"), r.stat) << r.line;

  // The name is read by its quotes, so the comma in "Acme, Inc." does not split it. The technology
  // number may be absent, which leaves the technology empty.
  struct Operator {
    const char* line;
    const char* name;
    const char* technology;
  } operators[] = {
      {"+COPS: 0,0,\"Nomra Mobil\",7", "Nomra Mobil", "LTE"},
      {"+COPS: 0,2,\"26201\",2", "26201", "UMTS"},
      {"+COPS: 1,0,\"Acme, Inc.\",6", "Acme, Inc.", "HSPA"},
      {"+COPS: 0,0,\"Orbit\"", "Orbit", ""},
      {"+COPS: 0,0,\"Orbit\",13", "Orbit", "5G"},
      {"+COPS: 0", "", ""},
  };
  for (const Operator& o : operators) {
    // Starting from "old" shows that both outputs are overwritten even by "+COPS: 0", which names
    // no operator but still counts as an answer.
    std::string name = "old", technology = "old";
    EXPECT_TRUE(ModemSession::ParseOperator(o.line, name, technology)) << o.line;
    EXPECT_EQ(name, o.name) << o.line;
    EXPECT_EQ(technology, o.technology) << o.line;
  }
  std::string name, technology;
  EXPECT_FALSE(ModemSession::ParseOperator("+CSQ: 1,2", name, technology));

  // The level becomes dBm as -113 plus twice its value: 9 gives -95, 31 gives -51, and 99 means
  // unknown. The rows sit on both sides of each change in bars: 1 and 2, 9 and 10, 14 and 15, 19
  // and 20.
  struct Signal {
    const char* line;
    std::optional<int> dbm;
    int bars;
  } signals[] = {
      {"+CSQ: 0,99", -113, 0}, {"+CSQ: 1,99", -111, 0}, {"+CSQ: 2,0", -109, 1},           {"+CSQ: 9,0", -95, 1},
      {"+CSQ: 10,0", -93, 2},  {"+CSQ: 14,0", -85, 2},  {"+CSQ: 15,0", -83, 3},           {"+CSQ: 19,0", -75, 3},
      {"+CSQ: 20,0", -73, 4},  {"+CSQ: 31,0", -51, 4},  {"+CSQ: 99,99", std::nullopt, 0},
  };
  for (const Signal& s : signals) {
    std::optional<int> dbm = 1;
    EXPECT_TRUE(ModemSession::ParseSignal(s.line, dbm)) << s.line;
    EXPECT_EQ(dbm, s.dbm) << s.line;
    EXPECT_EQ(MobileSignalBars(dbm), s.bars) << s.line;
  }

  // A modem that knows no long names keeps its own format; one that refuses
  // the signal query keeps what was read before.
  mobile::NetworkAnswers(line_, "+COPS: 0,2,\"26201\",0", "+CSQ: 99,99");
  RasMobileStatus status;
  // An old reading, to show that an answered 99 clears it, unlike a refused query.
  status.signalDbm = -60;
  ASSERT_EQ(modem_.ReadNetwork(5000, status), 0u);
  EXPECT_EQ(status.operatorName, "26201");
  EXPECT_EQ(status.technology, "GSM");
  EXPECT_EQ(status.signalDbm, std::nullopt);

  ManualClock clock;
  ScriptedModemLine line(clock);
  // Refusing the name format or the signal query does not fail ReadNetwork. status is carried over
  // from the read above, so the operator changes from 26201 to Orbit.
  line.Answer("AT+COPS=3,0\r", "\r\nERROR\r\n")
      .Answer("AT+COPS?\r", mobile::Reply("+COPS: 0,0,\"Orbit\",7"))
      .Answer("AT+CSQ\r", "\r\n+CME ERROR: 30\r\n");
  ModemSession modem(line, clock);
  ASSERT_EQ(modem.ReadNetwork(5000, status), 0u);
  EXPECT_EQ(status.operatorName, "Orbit");
  EXPECT_EQ(status.signalDbm, std::nullopt) << "as read before";
}

// The whole dialogue before a mobile dial, in its order, and the dial
// without a tone or pulse modifier.
TEST_F(ModemSessionTest, AMobileDialSetsItsContextAndDialsPlain) {
  using namespace mobile;
  line_.Answer("AT+CMEE=1\r", kOk)
      .Answer("AT+CPIN?\r", Reply("+CPIN: READY"))
      .Answer("AT+CREG?\r", Reply("+CREG: 0,1"));
  NetworkAnswers(line_);
  // The context has to be defined before the dial, as ATD*99# opens the data call and carries no
  // APN itself.
  line_.Answer("AT+CGDCONT=1,\"IP\",\"web.nomra.example\"\r", kOk).Answer("ATD*99#\r", "\r\nCONNECT 150000000\r\n");
  std::vector<RasMobileStatus> seen;
  RasMobileDial dial{"web.nomra.example", "", false};
  ASSERT_EQ(modem_.PrepareMobile(dial, {}, [&](const RasMobileStatus& s) { seen.push_back(s); }), 0u);
  std::string connectLine;
  ASSERT_EQ(modem_.DialMobile("*99#", 60000, connectLine), 0u);
  EXPECT_EQ(line_.Written(),
            "AT+CMEE=1\rAT+CPIN?\rAT+CREG?\rAT+COPS=3,0\rAT+COPS?\rAT+CSQ\r"
            "AT+CGDCONT=1,\"IP\",\"web.nomra.example\"\rATD*99#\r");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].operatorName, "Nomra Mobil");
  EXPECT_EQ(seen[0].technology, "LTE");
  // The 18 from NetworkAnswers gives -113 + 36 = -77 dBm, and 18 lies in the range from 15 to 19
  // that shows three bars.
  EXPECT_EQ(seen[0].signalDbm, -77);
  EXPECT_EQ(seen[0].signalBars, 3);

  // No APN: the modem's own context; a context refused fails the call.
  ManualClock clock;
  ScriptedModemLine line(clock);
  line.Answer("AT+CMEE=1\r", kOk).Answer("AT+CPIN?\r", Reply("+CPIN: READY")).Answer("AT+CREG?\r", Reply("+CREG: 0,1"));
  NetworkAnswers(line);
  ModemSession modem(line, clock);
  EXPECT_EQ(modem.PrepareMobile({"", "", false}, {}, nullptr), 0u);
  EXPECT_EQ(line.Written().find("CGDCONT"), std::string::npos);
  line.Answer("AT+CGDCONT=1,\"IP\",\"x\"\r", "\r\n+CME ERROR: 4\r\n");
  EXPECT_EQ(modem.SetPacketContext("x", 5000), kRasErrUnrecognizedResponse);

  // Right after its PIN the modem is not registered for a moment, then searches.
  ManualClock unlockedClock;
  ScriptedModemLine unlocked(unlockedClock);
  // Here "0,0" is waited out, whereas AwaitRegistration called on its own ends on it with
  // kRasErrNotRegistered.
  unlocked.Answer("AT+CMEE=1\r", kOk)
      .Answer("AT+CPIN?\r", Reply("+CPIN: SIM PIN"))
      .Answer("AT+CPIN=\"0000\"\r", kOk)
      .Answer("AT+CPIN?\r", Reply("+CPIN: READY"))
      .Answer("AT+CREG?\r", Reply("+CREG: 0,0"))
      .Answer("AT+CEREG?\r", Reply("+CEREG: 0,0"))
      .Answer("AT+CREG?\r", Reply("+CREG: 0,2"))
      .Answer("AT+CEREG?\r", Reply("+CEREG: 0,2"))
      .Answer("AT+CREG?\r", Reply("+CREG: 0,1"));
  NetworkAnswers(unlocked);
  ModemSession afterPin(unlocked, unlockedClock);
  EXPECT_EQ(afterPin.PrepareMobile({"", "0000", false}, {}, nullptr), 0u);
  // One poll interval passes after "0,0" and one after "0,2"; the third round finds the home
  // network.
  EXPECT_EQ(unlockedClock.SteadyMs(), 2 * ModemSession::kMobilePollMs);

  // An APN is put between quotes in an AT command, so a quote would end it early and a carriage
  // return would end the command. Backslash, letters outside ASCII and an empty name are refused
  // too.
  for (const char* apn : {"internet", "web.nomra.example", "a b_c-1"}) EXPECT_TRUE(ModemSession::IsSafeApn(apn)) << apn;
  for (const char* apn : {"", "in\"ternet", "in\\22ternet", "net\r", "caf\xc3\xa9"})
    EXPECT_FALSE(ModemSession::IsSafeApn(apn)) << apn;
}

}  // namespace
}  // namespace corvane
