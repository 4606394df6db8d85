/*
 * Checks the file time conversions against fixed dates in both directions, then the real clock.
 * The table tests use constants and do not depend on the current time; the last test reads the
 * host's clocks and so needs a plausibly set date.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ClockConversion, KnownDatesBothWays) {
  struct Case {
    SystemTime time;
    FileTime fileTime;
  };
  // The weekday stands before the day of the month, so {2024, 2, 4, 29, ...} is Thursday, February
  // 29.
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2000, 1, 6, 1, 0, 0, 0, 0}, 125911584000000000ULL},
      {{2024, 2, 4, 29, 23, 59, 59, 999}, 133537247999990000ULL},  // leap day
      {{2100, 3, 1, 1, 12, 0, 0, 5}, 157520592000050000ULL},      // 2100 is not a leap year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileTime);
    EXPECT_EQ(ToFileTime(c.time), c.fileTime);
    SystemTime back = ToSystemTime(c.fileTime);
    EXPECT_EQ(back.year, c.time.year);
    EXPECT_EQ(back.month, c.time.month);
    EXPECT_EQ(back.day, c.time.day);
    EXPECT_EQ(back.dayOfWeek, c.time.dayOfWeek);
    EXPECT_EQ(back.hour, c.time.hour);
    EXPECT_EQ(back.minute, c.time.minute);
    EXPECT_EQ(back.second, c.time.second);
    EXPECT_EQ(back.milliseconds, c.time.milliseconds);
  }
}

TEST(ClockConversion, SubMillisecondTicksAreDropped) {
  // 19999 ticks are 1.9999 ms, and the division cuts this to 1 instead of rounding to 2.
  EXPECT_EQ(ToSystemTime(116444736000000000ULL + 19999).milliseconds, 1);
}

TEST(SystemClock, NowIsAfter2020AndSteadyDoesNotGoBack) {
  SystemClock clock;
  EXPECT_GT(ToSystemTime(clock.Now()).year, 2020);
  std::uint64_t a = clock.SteadyMs();
  // Two readings may fall in the same millisecond, so equality must pass.
  EXPECT_GE(clock.SteadyMs(), a);
}

}  // namespace
}  // namespace corvane
