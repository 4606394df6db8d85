#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane {

// Starts the quality agent as a process of its own. No shell is involved:
// the program is run directly, and its argument text travels in the
// environment variable FLOWMARK_ARGS (never on the command line, which every
// user of the machine can read: the text may carry passwords).
class ProcessLauncher {
 public:
  using ProcessId = std::int64_t;

  static constexpr const char* kArgumentsVariable = "FLOWMARK_ARGS";

  virtual ~ProcessLauncher() = default;
  // The started process, or nullopt when it cannot be started.
  virtual std::optional<ProcessId> Start(const std::filesystem::path& program, std::string_view arguments) = 0;
  // Blocks until the started process has ended or `limitMs` have passed;
  // true when it ended. A process still running at the limit keeps running
  // and is reaped later, without blocking.
  virtual bool WaitForExit(ProcessId process, std::uint32_t limitMs) = 0;
};

}  // namespace corvane
