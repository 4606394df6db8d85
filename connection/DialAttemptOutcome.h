#pragma once

#include <cstdint>
#include <string>

namespace corvane {

class PopRecord;

// How one dial attempt of a call ended, for an observer such as a call log.
struct DialAttemptOutcome {
  const PopRecord* pop = nullptr;  // the access point dialled; not owned
  std::string dialString;          // as the dialog shows it
  int autoRedial = 0;              // automatic dials before this one in the call
  std::uint32_t error = 0;         // 0: connected; else the RAS error
  bool redialled = false;          // another attempt follows
};

}  // namespace corvane
