/*
 * Pins down the timer rules on ManualWindowTimers, whose clock moves only when a test advances it,
 * so no real time passes.
 */
#include "platform/window/WindowTimers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/ManualWindowTimers.h"

namespace corvane {
namespace {

TEST(ManualWindowTimers, RestartsByIdFiresPeriodicallyAndIgnoresUnknownStops) {
  ManualWindowTimers timers;
  std::vector<std::uint32_t> fired;
  timers.SetHandler([&](std::uint32_t id) { fired.push_back(id); });

  EXPECT_FALSE(timers.SetTimer(0, 10));
  timers.KillTimer(77);  // unknown: nothing happens
  ASSERT_TRUE(timers.SetTimer(1124, 1000));
  timers.Advance(900);
  ASSERT_TRUE(timers.SetTimer(1124, 1000));  // restarted: due 1000 ms from now
  // 1800 ms after the first start but only 900 after the restart, so nothing is due yet.
  timers.Advance(900);
  EXPECT_TRUE(fired.empty());
  timers.Advance(100);
  // The step of 100 reaches the first expiry, and 2000 more at a period of 1000 brings two, three
  // in all.
  timers.Advance(2000);
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{1124, 1124, 1124}));

  timers.KillTimer(1124);
  EXPECT_FALSE(timers.IsRunning(1124));
  timers.Advance(5000);
  EXPECT_EQ(fired.size(), 3u);
}

TEST(ManualWindowTimers, HandlerMayStopItsOwnTimerAndAZeroTimerFiresOncePerStep) {
  ManualWindowTimers timers;
  int zeroFired = 0;
  timers.SetHandler([&](std::uint32_t id) {
    if (id == 1128) {
      ++zeroFired;
      // The handler changes the set of timers while one of them is firing.
      timers.KillTimer(1128);
      timers.SetTimer(1125, 1000);
    }
  });
  timers.SetTimer(1128, 0);
  timers.Advance(0);
  EXPECT_EQ(zeroFired, 1);
  EXPECT_FALSE(timers.IsRunning(1128));
  EXPECT_EQ(timers.PeriodOf(1125), 1000u);
}

}  // namespace
}  // namespace corvane
