/*
 * Drives the scheduler on a manual clock, so that due times, run order and the sleeping done by
 * RunUntil can be checked to the exact millisecond.
 */
#include "platform/remote/PollScheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/ManualClock.h"

namespace corvane {
namespace {

TEST(PollScheduler, RunsTasksInDueOrderAndSleepsOnTheClockBetweenThem) {
  ManualClock clock;
  PollScheduler scheduler(clock);
  std::vector<std::pair<std::uint64_t, int>> ran;
  scheduler.Schedule(300, [&] { ran.push_back({clock.SteadyMs(), 3}); });
  Scheduler::TaskId cancelled = scheduler.Schedule(200, [&] { ran.push_back({clock.SteadyMs(), 0}); });
  scheduler.Schedule(100, [&] {
    ran.push_back({clock.SteadyMs(), 1});
    // Scheduled by a running task with no delay, this is due at 100 too and must run before the
    // task due at 300.
    scheduler.Schedule(0, [&] { ran.push_back({clock.SteadyMs(), 2}); });
  });
  scheduler.Cancel(cancelled);
  EXPECT_EQ(scheduler.RunDue(), 0);
  EXPECT_EQ(scheduler.NextDueMs(), 100u);

  scheduler.RunUntil(10'000, /*stopWhenIdle=*/true);
  EXPECT_EQ(ran, (std::vector<std::pair<std::uint64_t, int>>{{100, 1}, {100, 2}, {300, 3}}));
  EXPECT_EQ(clock.SteadyMs(), 300u) << "idle: no sleeping to the end";
  EXPECT_FALSE(scheduler.NextDueMs());

  // With no task left, the false flag still takes the clock from 300 on to 1000.
  scheduler.RunUntil(1'000, false);
  EXPECT_EQ(clock.SteadyMs(), 1'000u);
}

}  // namespace
}  // namespace corvane
