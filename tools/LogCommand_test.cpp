// corvane-ctl log, run as the user runs it.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "connection/CallLog.h"
#include "platform/system/DeviceRoot.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Runs the built corvane-ctl through a shell and compares what it prints, and its exit code, with
// the expected text. Each test writes entries with CallLog into a temporary device root, and
// RunLog starts the command with CORVANE_ROOT set to that root, so the two sides share nothing but
// the files there. CORVANE_BUILD_DIR must name the build directory, or RunLog records a failure.
// The status kept here is the raw wait status from pclose, so it has to be read with the WIFEXITED
// and WEXITSTATUS macros; it stays -1 when the command was not started.
struct Output {
  int status = -1;
  std::string text;  // standard output and standard error
};

// args goes into the command line unquoted, so the shell splits "--call 1 --json" into three
// words; the paths are quoted and may hold spaces.
Output RunLog(const std::filesystem::path& root, const std::string& args) {
  Output out;
  const char* build = std::getenv("CORVANE_BUILD_DIR");
  if (!build) {
    ADD_FAILURE() << "CORVANE_BUILD_DIR is not set";
    return out;
  }
  // 2>&1 joins both streams, which lets the same comparison check listings and error messages.
  const std::string command =
      "CORVANE_ROOT='" + root.string() + "' '" + std::string(build) + "/bin/corvane-ctl' log " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  // Appending by length keeps whatever bytes the command prints; fread returns 0 at the end of the
  // pipe.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.text.append(buf, n);
  out.status = pclose(pipe);
  return out;
}

// WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a command
// killed by a signal does not count as success.
bool ExitedZero(const Output& out) { return WIFEXITED(out.status) && WEXITSTATUS(out.status) == 0; }

TEST(LogCommand, PrintsTheOldFileThenTheCurrentOneAsJson) {
  testing::TempDir dir;
  const DeviceRoot root(dir.path());
  // The tiny size limit makes the second Append move the first entry to the old file, so the
  // listing has to join two files.
  const CallLog log(CallLog::DevicePath(root), 80);  // one line a file
  CallLogEntry busy;
  busy.startedAt = 1797588000;
  busy.popId = "P100";
  // The quotes inside the value check that the JSON output escapes them.
  busy.city = "San \"Jose\"";
  busy.dialString = "9, 555 1234";
  busy.result = "failed";
  busy.error = 676;
  CallLogEntry idle = busy;
  // One minute later, hence 10:01:00Z in the expected output.
  idle.startedAt += 60;
  idle.result = "connected";
  idle.error = 0;
  idle.reason = "idle";
  idle.durationSeconds = 600;
  idle.bytesSent = 12;
  idle.bytesReceived = 3400;
  ASSERT_TRUE(log.Append(busy));
  ASSERT_TRUE(log.Append(idle));
  // Makes sure the entries really lie in two files; without this the comparison below could pass
  // on a single one.
  ASSERT_TRUE(std::filesystem::exists(log.OldPath()));

  const Output out = RunLog(dir.path(), "--json");
  EXPECT_TRUE(ExitedZero(out)) << out.text;
  // Compared as a whole, so the order (old file first), the names of the members and the ",\n "
  // between entries are all fixed here.
  EXPECT_EQ(out.text,
            "[{\"time\":\"2026-12-18T10:00:00Z\",\"pop\":\"P100\",\"city\":\"San \\\"Jose\\\"\","
            "\"dialString\":\"9, 555 1234\",\"result\":\"failed\",\"error\":676,\"reason\":\"\","
            "\"durationSeconds\":0,\"bytesSent\":0,\"bytesReceived\":0},\n"
            " {\"time\":\"2026-12-18T10:01:00Z\",\"pop\":\"P100\",\"city\":\"San \\\"Jose\\\"\","
            "\"dialString\":\"9, 555 1234\",\"result\":\"connected\",\"error\":0,\"reason\":\"idle\","
            "\"durationSeconds\":600,\"bytesSent\":12,\"bytesReceived\":3400}]\n");
}

// A phonebook's POP id that would set the terminal's title and clear the
// screen, and a city whose line end would forge a second attempt: the text
// shows them escaped, the JSON as JSON escapes, each attempt on one line.
TEST(LogCommand, PrintsControlCharactersOfThePhonebookEscaped) {
  testing::TempDir dir;
  const CallLog log(CallLog::DevicePath(DeviceRoot(dir.path())));
  CallLogEntry e;
  e.startedAt = 1797588000;
  e.popId = "P1\x1b]0;owned\x07\x1b[2J";
  e.city = "Paris\n2026-12-18T10:00:00Z  P2 Nice  1  connected\r\xc2\x9b";
  // The tab shows the two ways of escaping side by side: \x09 in the text output, \t in the JSON.
  e.dialString = "555\t1234";
  e.result = "failed";
  e.error = 676;
  e.reason = "x\x7f";
  ASSERT_TRUE(log.Append(e));

  const Output text = RunLog(dir.path(), "");
  EXPECT_TRUE(ExitedZero(text)) << text.text;
  // The city's line end must come out as \x0a; a real one would split the attempt into two lines.
  EXPECT_EQ(text.text,
            "2026-12-18T10:00:00Z  P1\\x1b]0;owned\\x07\\x1b[2J "
            "Paris\\x0a2026-12-18T10:00:00Z  P2 Nice  1  connected\\x0d\\u009b  555\\x091234  failed 676 "
            "(x\\x7f)  0s  sent 0  received 0\n");

  const Output json = RunLog(dir.path(), "--json");
  EXPECT_TRUE(ExitedZero(json)) << json.text;
  EXPECT_NE(json.text.find("\"pop\":\"P1\\u001b]0;owned\\u0007\\u001b[2J\""), std::string::npos) << json.text;
  EXPECT_NE(json.text.find("\"dialString\":\"555\\t1234\""), std::string::npos) << json.text;
}

// --call N shows one attempt with its own log, counted as listed or back
// from the newest; the log's lines are outside text, shown escaped.
TEST(LogCommand, OneCallWithItsOwnLog) {
  testing::TempDir dir;
  const CallLog log(CallLog::DevicePath(DeviceRoot(dir.path())));
  CallLogEntry busy;
  busy.startedAt = 1797588000;
  busy.popId = "P100";
  busy.city = "Boston";
  busy.dialString = "5551234";
  busy.result = "failed";
  busy.error = 676;
  // Two lines, the second with an escape sequence: the output must indent each line and escape the
  // sequence within it.
  busy.transcript = "> ATDT5551234\n< BUSY\x1b[2J\n";
  CallLogEntry bare = busy;
  bare.startedAt += 60;
  // An entry without a transcript, which must give the note in text and null in JSON.
  bare.transcript.clear();
  ASSERT_TRUE(log.Append(busy));
  ASSERT_TRUE(log.Append(bare));

  const std::string busyLine = "2026-12-18T10:00:00Z  P100 Boston  5551234  failed 676  0s  sent 0  received 0\n";
  const struct {
    const char* args;
    int status;
    std::string out;
  } cases[] = {
      {"--call 1", 0, busyLine + "  > ATDT5551234\n  < BUSY\\x1b[2J\n"},
      {"--call -2", 0, busyLine + "  > ATDT5551234\n  < BUSY\\x1b[2J\n"},
      {"--call -1", 0,
       "2026-12-18T10:01:00Z  P100 Boston  5551234  failed 676  0s  sent 0  received 0\n"
       "(no log of this attempt was kept)\n"},
      {"--call 3", 1, "corvane-ctl log: no attempt 3: the log lists 2\n"},
      {"--call 0", 1, "corvane-ctl log: no attempt 0: the log lists 2\n"},
  };
  // 1 and -2 name the same attempt. 3 and 0 are well-formed numbers that match no attempt, so they
  // give exit code 1 and a message, not the usage.
  for (const auto& c : cases) {
    const Output out = RunLog(dir.path(), c.args);
    EXPECT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) == c.status) << c.args << ": " << out.text;
    EXPECT_EQ(out.text, c.out) << c.args;
  }
  // A missing number, a word, a repeated option, and a minus sign after the digit: each is bad
  // usage, exit code 2.
  for (const char* bad : {"--call", "--call x", "--call 1 --call 2", "--call 1-"}) {
    const Output out = RunLog(dir.path(), bad);
    EXPECT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) == 2) << bad << ": " << out.text;
  }

  const Output json = RunLog(dir.path(), "--call 1 --json");
  EXPECT_TRUE(ExitedZero(json)) << json.text;
  // The closing brace and line end are part of the search, so call and transcript must be the last
  // members of the object.
  EXPECT_NE(json.text.find(",\"call\":1,\"transcript\":\"> ATDT5551234\\n< BUSY\\u001b[2J\\n\"}\n"), std::string::npos)
      << json.text;
  // -1 is reported by its place in the listing, 2, and the options work in either order.
  EXPECT_NE(RunLog(dir.path(), "--json --call -1").text.find(",\"call\":2,\"transcript\":null}"), std::string::npos);
}

}  // namespace
}  // namespace corvane
