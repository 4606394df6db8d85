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

  // The string's fields as they are written, which is what a configuration
  // dialog edits: a field it does not show (the framing) or a value a line
  // would not take survives an edit unchanged. A missing or empty field
  // takes the default below; INIT runs to the end of the string.
  struct Text {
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

    static Text Parse(std::string_view text);
    std::string Compose() const;

    bool operator==(const Text&) const = default;
  };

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
