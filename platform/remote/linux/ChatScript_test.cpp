/*
 * Runs login scripts against a scripted modem line whose delays pass on a manual clock, so waits
 * of many seconds finish at once and can be checked to the millisecond. The first tests look only
 * at what Parse accepts or refuses. The others run a script, then compare the return code, the
 * bytes written and the time on the clock. Where a test plays a second scenario it builds a new
 * clock and line, because the first pair has already moved on.
 */
#include "platform/remote/linux/ChatScript.h"

#include <gtest/gtest.h>

#include "platform/remote/linux/ModemSession.h"
#include "platform/remote/linux/testing/ScriptedModemLine.h"
#include "platform/system/ManualClock.h"

namespace corvane {
namespace {

using corvane::testing::ScriptedModemLine;

// A script that fails to parse marks the test as failed but yields an empty one, so the test
// continues without reading an empty optional.
ChatScript Script(std::string_view text) {
  std::string error;
  auto s = ChatScript::Parse(text, error);
  EXPECT_TRUE(s) << error;
  return s.value_or(ChatScript{});
}

TEST(ChatScript, MalformedScriptsAreRefused) {
  // In order: a keyword without its word, a timeout that is no number, a quote left open, and a
  // quote that runs over a line end.
  for (const char* bad : {"ABORT", "TIMEOUT soon ogin: x", "'ogin: x", "ogin: 'x\ny'"}) {
    std::string error;
    EXPECT_FALSE(ChatScript::Parse(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// A script in the handheld's own language would be taken as expect-send pairs
// and wait for texts that never come: it is refused, naming its line.
TEST(ChatScript, AScriptOfTheHandheldsLanguageIsRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"; Plain terminal login before PPP.\nproc main\n  waitfor \"login:\"\nendproc\n",
       "line 2: \"proc\" is a statement of the handheld's script language, not an expect-send pair"},
      {"ogin: \\U\n\n  WAITFOR \"assword:\"\n", "line 3: \"WAITFOR\""},
      {"ogin: \\U\nassword: \\P\n'ogin", "line 3: a quoted word is not closed"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ChatScript::Parse(c.text, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // The same words elsewhere are texts to expect or send.
  EXPECT_EQ(Script("'proc' x\nogin: transmit\n").Steps().size(), 4u);
}

class ChatScriptRun : public ::testing::Test {
 protected:
  std::uint32_t Run(std::string_view text, std::string pending = "", const ChatScript::Values& values = {},
                    std::uint32_t defaultTimeoutMs = 45000) {
    return Script(text).Run(line_, clock_, std::move(pending), values, defaultTimeoutMs);
  }
  // Must stay declared before line_, which is constructed with it.
  ManualClock clock_;
  ScriptedModemLine line_{clock_};
};

TEST_F(ChatScriptRun, AnswersPromptsWithTheValues) {
  // The login prompt comes at 300 ms and the password prompt 200 ms after the name is sent, hence
  // 500 ms at the end.
  line_.Say("\r\nWelcome\r\nlogin: ", 300).Answer("alice\r", "Password: ", 200);
  EXPECT_EQ(Run("# comment line\n'' ''\nogin: \\U\nassword: \\P\\c\n", "", {"555", "alice", "pw"}), 0u);
  EXPECT_EQ(line_.Written(), "\ralice\rpw") << "'' sends a bare return; \\c leaves the return out";
  EXPECT_EQ(clock_.SteadyMs(), 500u);
}

TEST_F(ChatScriptRun, SubExpectSendsAndWaitsAgain) {
  // The line stays silent until it receives a return: 5000 ms of the first expect plus 100 ms for
  // the answer make 5100.
  line_.Answer("\r", "login:", 100);
  EXPECT_EQ(Run("TIMEOUT 5 ogin:-\\r-ogin: bob", "", {"", "bob", ""}), 0u);
  EXPECT_EQ(line_.Written(), "\r\rbob\r") << "the sub-send \\r and its line end";
  EXPECT_EQ(clock_.SteadyMs(), 5100u) << "the return is sent once the first expect timed out";

  ManualClock clock;
  ScriptedModemLine line(clock);
  EXPECT_EQ(Script("TIMEOUT 5 ogin:-\\r-ogin:-BREAK-ogin: bob").Run(line, clock, "", {}), 652u);
  EXPECT_EQ(line.Written(), "\r\rBREAK\r") << "each pair is tried in turn";
  // Three expects of 5 seconds each run out, one for the first text and one for each of the two
  // pairs.
  EXPECT_EQ(clock.SteadyMs(), 15000u);
}

TEST_F(ChatScriptRun, TimeoutsRunOnTheClock) {
  EXPECT_EQ(Run("ogin: x", "", {}, 45000), 652u);
  EXPECT_EQ(clock_.SteadyMs(), 45000u) << "45 seconds before any TIMEOUT word";

  ManualClock clock;
  ScriptedModemLine line(clock);
  // The second prompt arrives at 23000 ms, but its expect starts at 19999 with 3 seconds and ends
  // at 22999, one millisecond too early.
  line.Say("login:", 19999).Say("assword:", 19999 + 3001);
  EXPECT_EQ(Script("TIMEOUT 20 ogin: x TIMEOUT 3 assword: y").Run(line, clock, "", {}), 652u)
      << "a TIMEOUT holds for the expects after it";
  EXPECT_EQ(clock.SteadyMs(), 19999u + 3000u);
}

TEST_F(ChatScriptRun, AbortTextsAndALostLineFailWith652) {
  line_.Say("NO CARRIER\r\n", 10);
  EXPECT_EQ(Run("ABORT 'NO CARRIER' ogin: x"), 652u);
  EXPECT_EQ(clock_.SteadyMs(), 10u) << "an ABORT text ends the script at once";

  ManualClock clock;
  ScriptedModemLine line(clock);
  line.CloseAfter(10);
  EXPECT_EQ(Script("ogin: x").Run(line, clock, "", {}), 652u);
  ManualClock writeClock;
  ScriptedModemLine refusing(writeClock);
  refusing.FailWrites();
  // The empty expect returns at once, so the refused write is the first thing that can fail.
  EXPECT_EQ(Script("'' x").Run(refusing, writeClock, "", {}), 652u);
}

TEST_F(ChatScriptRun, ControlCharactersNulAndPauses) {
  EXPECT_EQ(Run("'' ^C\\N\\d\\p\\bx\\c"), 0u);
  // The length is given because the literal holds a NUL, at which the string would otherwise end.
  EXPECT_EQ(line_.Written(), std::string("\x03\0\bx", 4)) << "control characters and NUL";
  EXPECT_EQ(line_.PausedMs(), 1100u) << "\\d a second, \\p a tenth";
}

TEST_F(ChatScriptRun, PendingBytesCountAndAHangUpEndsTheWaits) {
  EXPECT_EQ(Run("ogin: x", "CONNECT\r\nlogin:"), 0u) << "what arrived with the modem's answer is searched too";
  EXPECT_EQ(clock_.SteadyMs(), 0u);

  ManualClock clock;
  ScriptedModemLine line(clock);
  line.CancelAfter(100);
  // A cancelled wait must keep its own code and not turn into 652.
  EXPECT_EQ(Script("ogin: x").Run(line, clock, "", {}), ModemSession::kCancelled);
  ManualClock pauseClock;
  ScriptedModemLine pausing(pauseClock);
  pausing.CancelAfter(500);
  // The cancel falls into the first of two one-second pauses, so neither x nor its carriage return
  // may be written.
  EXPECT_EQ(Script("'' \\d\\dx").Run(pausing, pauseClock, "", {}), ModemSession::kCancelled);
  EXPECT_EQ(pauseClock.SteadyMs(), 500u) << "a pause ends with the hang-up";
  EXPECT_EQ(pausing.Written(), "");
}

}  // namespace
}  // namespace corvane
