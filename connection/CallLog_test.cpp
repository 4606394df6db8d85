#include "connection/CallLog.h"

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace corvane
