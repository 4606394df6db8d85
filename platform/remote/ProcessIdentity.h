#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// Identifies a process across a process-id reuse: its id with its start time.
struct ProcessIdentity {
  std::uint32_t pid = 0;
  std::string startToken;  // empty when the start time cannot be read

  static ProcessIdentity Current();
  static ProcessIdentity Of(std::uint32_t pid);
};

// True while the process runs (a zombie has ended) and, when `startToken` is
// not empty, is still the process that had it.
bool ProcessIsAlive(const ProcessIdentity& process);

}  // namespace corvane
