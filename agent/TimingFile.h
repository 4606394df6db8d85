#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/Clock.h"

namespace corvane {

// The agent's two files, as handheld paths under the device root.
inline constexpr const char* kTimingFilePath = "\\Program Files\\Nomra\\Thruput.tmp";
inline constexpr const char* kDataFilePath = "\\Program Files\\Nomra\\Thruput.dat";

// One mark as it is stored: "%lu %lu\n" with the low and the high 32 bits of
// the file time, as UTF-8 (the file holds it as UTF-16LE).
std::string FormatTimeLine(FileTime time);

// "%lu %lu" at the start of `line`: two unsigned decimal numbers, the low and
// then the high half; nullopt when the line does not hold both.
std::optional<FileTime> ParseTimeLine(std::string_view line);

// The timing run of -b and -s: the file is created anew with one mark.
// Returns the exit code: 1 done, 0 when the file cannot be created.
int WriteStartMark(const std::filesystem::path& timingFile, Clock& clock);

// The timing run of -n: one mark appended to the existing file.
// Returns 1 done, 0 when there is no timing file or it cannot be opened.
int WriteNegotiationMark(const std::filesystem::path& timingFile, Clock& clock);

struct TimingMarks {
  std::optional<FileTime> dialStart;    // line 1
  std::optional<FileTime> negotiation;  // line 2, read only after a good line 1
};

// A report run's reading of the timing file, which is deleted afterwards.
// nullopt, the path left as it is, when it cannot be opened or names no
// regular file.
std::optional<TimingMarks> TakeTimingMarks(const std::filesystem::path& timingFile);

}  // namespace corvane
