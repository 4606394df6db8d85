#pragma once

#include <sys/types.h>

#include <vector>

#include "actions/ProcessLauncher.h"

namespace corvane {

// posix_spawn of the program with the caller's environment plus
// FLOWMARK_ARGS, argv holding only the program's path, and no descriptor
// inherited but standard input, output and error. Processes that are
// not waited for are reaped without blocking at the next start and when the
// launcher goes away.
class PosixProcessLauncher final : public ProcessLauncher {
 public:
  PosixProcessLauncher() = default;
  ~PosixProcessLauncher() override;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

  std::optional<ProcessId> Start(const std::filesystem::path& program, std::string_view arguments) override;
  bool WaitForExit(ProcessId process, std::uint32_t limitMs) override;

 private:
  void ReapEnded();
  std::vector<pid_t> running_;
};

}  // namespace corvane
