#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// A serial line's settings as the configuration string of its telephony
// configuration block: "SPEED,8N1,FLOW[,INIT]", for example
// "115200,8N1,hardware,AT&F&C1&D2". FLOW is "hardware", "software" or
// "none"; INIT (everything after the third comma, commas included) is sent
// to the modem after a plain "AT" has been answered.
struct SerialLineSettings {
  enum class Flow { Hardware, Software, None };

  std::uint32_t speed = 115200;
  Flow flow = Flow::Hardware;
  std::string init;

  // Every field that is missing or not understood keeps its default, so that
  // a configuration block of another line type still gives a usable line.
  static SerialLineSettings Parse(std::string_view text);
  std::string ToString() const;

  bool operator==(const SerialLineSettings&) const = default;
};

// The speeds a serial line accepts.
bool IsSupportedSerialSpeed(std::uint32_t speed);

}  // namespace corvane
