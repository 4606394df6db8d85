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

// Time as the programs see it. Tests inject a ManualClock
// (platform/system/ManualClock.h) so that nothing sleeps.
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

}  // namespace corvane
