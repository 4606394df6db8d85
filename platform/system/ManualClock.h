#pragma once

#include <cstdint>

#include "platform/system/Clock.h"

namespace corvane {

// A clock that moves only when told to; Sleep advances it and records the pause.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(FileTime start = 0) : now_(start) {}
  FileTime Now() override { return now_; }
  std::uint64_t SteadyMs() override { return steadyMs_; }
  void Sleep(std::uint32_t ms) override {
    sleptMs_ += ms;
    Advance(ms);
  }

  void Advance(std::uint64_t ms) {
    now_ += ms * 10000;
    steadyMs_ += ms;
  }
  void Set(FileTime t) { now_ = t; }
  std::uint64_t SleptMs() const { return sleptMs_; }

 private:
  FileTime now_;
  std::uint64_t steadyMs_ = 0;
  std::uint64_t sleptMs_ = 0;
};

}  // namespace corvane
