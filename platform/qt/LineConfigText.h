#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The emulated handheld's line configuration string:
// "SPEED,FRAMING,FLOW" optionally followed by ",INIT", where INIT (the extra
// modem initialisation string) runs to the end and may hold commas. Parts
// missing from a string take the defaults below.
struct LineConfigText {
  static constexpr const char* kDefaultSpeed = "115200";
  static constexpr const char* kDefaultFraming = "8N1";
  static constexpr const char* kDefaultFlow = "hardware";
  // The dialer reads a stored configuration back into 256 bytes; an init
  // string of this many characters keeps the whole block well inside.
  static constexpr int kMaxInitChars = 100;

  std::string speed = kDefaultSpeed;
  std::string framing = kDefaultFraming;
  std::string flowControl = kDefaultFlow;  // "hardware", "software" or "none"
  std::string init;

  static LineConfigText Parse(std::string_view text);
  std::string Compose() const;

  bool operator==(const LineConfigText&) const = default;
};

}  // namespace corvane
