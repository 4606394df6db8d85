#pragma once

#include <cstdint>

namespace corvane {

// UTC time as a count of 100-ns units since 1601-01-01, the handheld's file time.
using FileTime = std::uint64_t;

// A broken-down UTC time with milliseconds. dayOfWeek is 0 for Sunday.
struct SystemTime {
  int year = 1601;
  int month = 1;
  int dayOfWeek = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

FileTime ToFileTime(const SystemTime& t);
SystemTime ToSystemTime(FileTime t);

// Time as the programs see it. Inject a ManualClock in tests so that nothing sleeps.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual FileTime Now() = 0;
  // Milliseconds of a monotonic clock with an arbitrary origin.
  virtual std::uint64_t SteadyMs() = 0;
  // Blocks the calling thread for `ms` milliseconds.
  virtual void Sleep(std::uint32_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  FileTime Now() override;
  std::uint64_t SteadyMs() override;
  void Sleep(std::uint32_t ms) override;
};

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
