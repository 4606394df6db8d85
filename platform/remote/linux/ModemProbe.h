#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/linux/SerialLines.h"

namespace corvane {

// What a line said to a plain "AT", as modem set-up tools ask it.
struct ProbeResult {
  bool modem = false;  // it answered "OK"
  std::string answer;  // "OK", "silent", "unexpected answer", "line lost", "in use",
                       // "no permission", "no such device", "cannot open"
};

// Opens the line (taking its lock in `lockDir` when not empty) with its
// settings, sends "AT" and waits up to `timeoutMs` for "OK".
ProbeResult ProbeSerialLine(const SerialLine& line, const SerialLineSettings& settings, std::uint32_t timeoutMs,
                            const std::filesystem::path& lockDir);

}  // namespace corvane
