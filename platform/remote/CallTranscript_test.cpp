/*
 * Checks the transcript's text exactly as a reader gets it: what is masked, how pieces of output
 * become lines, and how the bound is kept.
 */
#include "platform/remote/CallTranscript.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(CallTranscript, CommandsThatCarryASecretAreKeptOnlyUpToTheirEquals) {
  const struct {
    const char* sent;
    const char* kept;
  } cases[] = {
      {"AT+CPIN=1234", "AT+CPIN=..."},
      {"at+cpin=\"1234\",\"5678\"", "at+cpin=..."},
      {"AT&F+CLCK=\"SC\",0,\"1234\"", "AT&F+CLCK=..."},
      {"AT+CPWD=\"SC\",\"1234\",\"4321\"", "AT+CPWD=..."},
      {"AT+CPIN", "AT+CPIN..."},
      {"AT+CPIN?", "AT+CPIN?"},
      {"AT+CLCK=?", "AT+CLCK=?"},
      {"AT+CPIN?1234", "AT+CPIN..."},
      {"ATDT5551234", "ATDT5551234"},
      {"AT&C1 E0 V1", "AT&C1 E0 V1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CallTranscript::Masked(c.sent), c.kept) << c.sent;
}

// The carriage return is stripped, and "last words" appears after the note because it had no line
// end until EndOutput.
TEST(CallTranscript, LinesOfEachKindAndOutputInPieces) {
  CallTranscript t;
  t.Sent("ATDT5551234");
  t.Received("CONNECT 33600");
  t.Output("pppd", "Using inter");
  t.Output("pppd", "face ppp0\r\nConnect: ppp0\nlast words");
  t.Note("the line hung up");
  t.EndOutput("pppd");
  EXPECT_EQ(t.Text(),
            "> ATDT5551234\n< CONNECT 33600\npppd: Using interface ppp0\npppd: Connect: ppp0\n"
            "-- the line hung up\npppd: last words\n");
}

// Past its bound the transcript keeps the call's start and its latest lines,
// and says how much of the middle went.
TEST(CallTranscript, PastItsBoundTheStartAndTheLatestLinesStay) {
  CallTranscript t(200);
  for (int i = 0; i < 100; ++i) t.Received("line " + std::to_string(i));
  const std::string text = t.Text();
  EXPECT_LE(text.size(), 200u + 64u);
  EXPECT_TRUE(text.starts_with("< line 0\n< line 1\n")) << text;
  EXPECT_TRUE(text.ends_with("< line 98\n< line 99\n")) << text;
  EXPECT_NE(text.find(" bytes of the call's log left out\n"), std::string::npos) << text;

  // Output that never ends its line cannot grow past the bound either.
  CallTranscript endless(200);
  // Unfinished output is flushed above 200 / 4 = 50 bytes, so each sixth piece of ten makes a
  // line.
  for (int i = 0; i < 100; ++i) endless.Output("pppd", "xxxxxxxxxx");
  EXPECT_LE(endless.Text().size(), 200u + 64u);
}

}  // namespace
}  // namespace corvane
