#pragma once

#include <string>

namespace corvane {

// One configured command line attached to a connection event.
class EventAction {
 public:
  // Bits of `popMask`.
  static constexpr int kProviderPop = 1;  // access point with fromPhonebook set
  static constexpr int kCustomerPop = 2;  // access point with fromPhonebook clear
  static constexpr int kAnyPop = 3;

  virtual ~EventAction() = default;

  int eventNumber = 0;       // 0 to 10
  std::string commandLine;   // macros are expanded at launch time
  bool waitForExit = false;  // run mode began with "S" or "s"
  int popMask = kAnyPop;
};

}  // namespace corvane
