#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "actions/ProcessLauncher.h"

namespace corvane {

// Records every start and wait in one log, so that tests see their order.
class RecordingProcessLauncher final : public ProcessLauncher {
 public:
  struct Started {
    std::filesystem::path program;
    std::string arguments;
  };

  std::optional<ProcessId> Start(const std::filesystem::path& program, std::string_view arguments) override {
    const int attempt = attempts++;
    log.push_back("start " + std::string(arguments));
    if (failing.count(attempt)) return std::nullopt;
    started.push_back({program, std::string(arguments)});
    return static_cast<ProcessId>(started.size());
  }
  bool WaitForExit(ProcessId process, std::uint32_t limitMs) override {
    const std::string& arguments = started.at(static_cast<std::size_t>(process - 1)).arguments;
    log.push_back("wait " + arguments);
    waitLimits.push_back(limitMs);
    if (onWait) onWait(process);
    return !hanging.count(arguments);
  }

  // The argument texts of the processes started, in order.
  std::vector<std::string> Arguments() const {
    std::vector<std::string> a;
    for (const auto& s : started) a.push_back(s.arguments);
    return a;
  }

  std::vector<Started> started;
  std::vector<std::string> log;
  std::set<int> failing;  // start attempts (counted from 0) that fail
  int attempts = 0;
  std::function<void(ProcessId)> onWait;
  std::set<std::string> hanging;      // argument texts whose process outlives every wait
  std::vector<std::uint32_t> waitLimits;
};

}  // namespace corvane
