#include "connection/CallLog.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

CallLogEntry Sample(std::uint64_t at) {
  CallLogEntry e;
  e.startedAt = at;
  e.popId = "P100";
  e.city = "San\tJose\\North\n";  // every escaped character survives
  e.dialString = "9, 555 1234";
  e.result = "connected";
  e.reason = "idle";
  e.durationSeconds = 125;
  e.bytesSent = 1200;
  e.bytesReceived = 9000;
  return e;
}

bool Same(const CallLogEntry& a, const CallLogEntry& b) {
  return a.startedAt == b.startedAt && a.popId == b.popId && a.city == b.city && a.dialString == b.dialString &&
         a.result == b.result && a.error == b.error && a.reason == b.reason && a.durationSeconds == b.durationSeconds &&
         a.bytesSent == b.bytesSent && a.bytesReceived == b.bytesReceived;
}

TEST(CallLog, LinesComeBackAsWrittenAndACutLineIsDropped) {
  testing::TempDir dir;
  CallLog log(dir.path() / "Windows" / "calls.log");
  CallLogEntry failed = Sample(1);
  failed.result = "failed";
  failed.error = 676;
  failed.reason.clear();
  ASSERT_TRUE(log.Append(Sample(0)));
  ASSERT_TRUE(log.Append(failed));
  {
    // A crash in the middle of a line leaves it without its last field.
    std::ofstream out(log.Path(), std::ios::app | std::ios::binary);
    const std::string line = CallLog::FormatLine(Sample(2));
    out << line.substr(0, line.size() - 3);
  }
  const auto entries = log.Read();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(Same(entries[0], Sample(0)));
  EXPECT_TRUE(Same(entries[1], failed));
  EXPECT_FALSE(CallLog::ParseLine("1\tP\tC\tD\tconnected\tx\t\t0\t0\t0\t"));
}

TEST(CallLog, RotatesAtItsSizeKeepingOneOldFile) {
  testing::TempDir dir;
  const std::size_t lineBytes = CallLog::FormatLine(Sample(0)).size() + 1;
  CallLog log(dir.path() / "calls.log", lineBytes * 3);
  for (std::uint64_t i = 0; i < 8; ++i) ASSERT_TRUE(log.Append(Sample(i)));
  // 0-2 went with the first rotation, 3-5 are the old file, 6-7 the current.
  EXPECT_LE(std::filesystem::file_size(log.Path()), lineBytes * 3);
  const auto entries = log.Read();
  ASSERT_EQ(entries.size(), 5u);
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].startedAt, i + 3);
}

// Each attempt's transcript is found again by its entry as Read gives it,
// whatever it holds; the file is the user's alone; an attempt without one,
// or whose record was cut short, has none.
TEST(CallLog, TranscriptsAreKeptBesideTheLogForTheirOwnAttempt) {
  testing::TempDir dir;
  const CallLog log(dir.path() / "calls.log");
  CallLogEntry first = Sample(1);
  first.transcript = "> ATDT5551234\n< CONNECT\tV42\\bis\npppd: Connect: ppp0\n";
  CallLogEntry second = Sample(1);  // the same but for its result: another attempt
  second.result = "failed";
  second.error = 676;
  second.transcript = "> ATDT5551234\n< BUSY\n";
  CallLogEntry none = Sample(3);
  CallLogEntry cut = Sample(4);
  cut.transcript = "> AT\n";
  for (const CallLogEntry* e : {&first, &second, &none}) ASSERT_TRUE(log.Append(*e));
  ASSERT_TRUE(log.Append(cut));
  {
    // A crash mid-record: the transcript's last field never came.
    std::filesystem::resize_file(log.TranscriptPath(), std::filesystem::file_size(log.TranscriptPath()) - 2);
  }
  EXPECT_EQ(std::filesystem::status(log.TranscriptPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto entries = log.Read();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(log.ReadTranscript(entries[0]), first.transcript);
  EXPECT_EQ(log.ReadTranscript(entries[1]), second.transcript);
  EXPECT_EQ(log.ReadTranscript(entries[2]), std::nullopt);
  EXPECT_EQ(log.ReadTranscript(entries[3]), std::nullopt);
}

// The transcripts' file rotates at its own bound with one old file, and one
// attempt never takes more than half of it: its start stays.
TEST(CallLog, TranscriptsRotateAtTheirBoundAndALongOneKeepsItsStart) {
  testing::TempDir dir;
  const CallLog log(dir.path() / "calls.log", CallLog::kDefaultMaxBytes, 1000);
  for (std::uint64_t i = 0; i < 12; ++i) {
    CallLogEntry e = Sample(i);
    e.transcript = "> ATDT" + std::to_string(i) + "\n" + std::string(150, 'x') + "\n";
    ASSERT_TRUE(log.Append(e));
  }
  EXPECT_LE(std::filesystem::file_size(log.TranscriptPath()), 1000u);
  EXPECT_TRUE(std::filesystem::exists(log.OldTranscriptPath()));
  const auto entries = log.Read();
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(log.ReadTranscript(entries[0]), std::nullopt) << "rotated away";
  EXPECT_EQ(log.ReadTranscript(entries[11]), "> ATDT11\n" + std::string(150, 'x') + "\n");

  CallLogEntry longOne = Sample(20);
  longOne.transcript = "> ATDT20\n" + std::string(2000, '\\');
  ASSERT_TRUE(log.Append(longOne));
  const std::optional<std::string> kept = log.ReadTranscript(log.Read().back());
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->starts_with("> ATDT20\n\\\\")) << *kept;
  EXPECT_LT(kept->size(), 500u);
}

// Two dialers ending calls at once while the log crosses its size: each
// append sees the file as it is after the other's, so the log rotates once
// and keeps every line. Forty rounds give a race many chances to show.
TEST(CallLog, TwoProcessesAppendingAcrossTheLimitLoseNoEntry) {
  constexpr int kRounds = 40;
  constexpr int kEach = 30;
  for (int round = 0; round < kRounds; ++round) {
    testing::TempDir dir;
    const std::size_t lineBytes = CallLog::FormatLine(Sample(1000)).size() + 1;
    // 60 lines over a limit of 45: one rotation, and both files together hold all.
    const CallLog log(dir.path() / "calls.log", lineBytes * 45);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
      children[p] = fork();
      ASSERT_GE(children[p], 0);
      if (children[p] == 0) {
        close(gate[1]);
        char c;
        (void)!read(gate[0], &c, 1);  // both start when the parent closes the gate
        int failed = 0;
        for (int i = 0; i < kEach; ++i) failed += log.Append(Sample(1000 * (p + 1) + i)) ? 0 : 1;
        _exit(failed);
      }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": failed appends";
    }
    std::multiset<std::uint64_t> seen;
    for (const CallLogEntry& e : log.Read()) seen.insert(e.startedAt);
    std::multiset<std::uint64_t> all;
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < kEach; ++i) all.insert(1000 * (p + 1) + i);
    ASSERT_EQ(seen, all) << "round " << round << ": " << seen.size() << " of " << all.size() << " lines kept";
  }
}

}  // namespace
}  // namespace corvane
