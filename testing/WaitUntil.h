#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>

#include "platform/system/Clock.h"
#include "platform/system/ManualClock.h"

namespace corvane::testing {

// How WaitUntil lets time pass between two looks at its condition.
struct WaitSteps {
  // Time let pass on the wait's clock after each look: a ManualClock moves on
  // at once, the real clock sleeps. 0 when `turn` waits by itself (an event
  // loop's turn that blocks for its next event).
  std::uint32_t stepMs = 10;
  // Run after each step, before the next look: a turn of the event loop, the
  // fakes moved on with the clock.
  std::function<void()> turn;
  // Real time after which the wait gives up. It only stops a broken test, so
  // it is never what a test measures.
  std::uint32_t boundMs = 20000;
};

namespace wait_detail {
inline void LetTimePass(Clock& clock, std::uint32_t ms) {
  if (ms != 0) clock.Sleep(ms);
}
// A manual clock is moved on, not slept on, so that the pauses the code under
// test takes (ManualClock::SleptMs) stay its own.
inline void LetTimePass(ManualClock& clock, std::uint32_t ms) { clock.Advance(ms); }
}  // namespace wait_detail

// Looks at `done` until it holds, letting `steps` pass on `clock` between two
// looks. True once `done` holds; false when the real-time bound came first.
template <std::derived_from<Clock> C>
bool WaitUntil(C& clock, const std::function<bool()>& done, const WaitSteps& steps = {}) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(steps.boundMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    wait_detail::LetTimePass(clock, steps.stepMs);
    if (steps.turn) steps.turn();
  }
}

// WaitUntil on the real clock: for what another process or thread does on
// its own time.
inline bool WaitUntil(const std::function<bool()>& done, const WaitSteps& steps = {}) {
  SystemClock clock;
  return WaitUntil(clock, done, steps);
}

}  // namespace corvane::testing
