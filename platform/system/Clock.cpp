/*
 * Converts between broken-down UTC times and file times, and reads the host's clocks. Both
 * conversions pass through a day count: ToFileTime turns the date into days since 1970, shifts
 * them to 1601 and adds the time of day, and ToSystemTime undoes this. The two date helpers mirror
 * each other, so a change to the arithmetic of one needs its match in the other.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <thread>

namespace corvane {

namespace {

constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day last, so the month offsets do not depend on the
  // year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the result
  // is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Shifting negative values rounds the division down, which keeps doe within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March: doy 306 gives 10, which is January 1 of the next calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

// dayOfWeek is ignored. The 0 returned for a rejected date is also the value of 1601-01-01 00:00.
FileTime ToFileTime(const SystemTime& t) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return 0;
  std::int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month),
                                    static_cast<unsigned>(t.day)) +
                      kDaysTo1970;
  std::int64_t ms = days * kMsPerDay + ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL +
                    t.milliseconds;
  if (ms < 0) return 0;  // before the epoch of file times
  return static_cast<FileTime>(ms) * kTicksPerMs;
}

SystemTime ToSystemTime(FileTime t) {
  const std::uint64_t totalMs = t / kTicksPerMs;
  const auto days = static_cast<std::int64_t>(totalMs / kMsPerDay);
  std::uint64_t msOfDay = totalMs % kMsPerDay;
  SystemTime s;
  CivilFromDays(days - kDaysTo1970, s.year, s.month, s.day);
  s.dayOfWeek = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  s.milliseconds = static_cast<int>(msOfDay % 1000);
  msOfDay /= 1000;
  s.second = static_cast<int>(msOfDay % 60);
  msOfDay /= 60;
  s.minute = static_cast<int>(msOfDay % 60);
  s.hour = static_cast<int>(msOfDay / 60);
  return s;
}

FileTime SystemClock::Now() {
  using namespace std::chrono;
  const auto sinceUnix =
      duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch());
  // The offset from 1601 to 1970 comes to 116444736000000000 ticks.
  return static_cast<FileTime>(sinceUnix.count() + kDaysTo1970 * 86400 * kTicksPerSecond);
}

std::uint64_t SystemClock::SteadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::Sleep(std::uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace corvane
