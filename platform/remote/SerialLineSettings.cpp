/*
 * Turns a line's configuration string into settings and back. Parse peels fields off the front in
 * the order speed, framing, flow and takes the remainder as the modem's init string, so its
 * NextField calls must follow the order ToString writes.
 */
#include "platform/remote/SerialLineSettings.h"

#include <algorithm>

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

constexpr std::uint32_t kSpeeds[] = {300,   1200,  2400,   4800,   9600,   19200,
                                     38400, 57600, 115200, 230400, 460800, 921600};

// The next comma-separated field; `rest` loses it and its comma.
std::string_view NextField(std::string_view& rest) {
  std::size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  // Without a comma the field is all that was left and `rest` becomes empty; further calls then
  // give empty fields, which leave the defaults alone.
  rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  return TrimLine(field);
}

}  // namespace

bool IsSupportedSerialSpeed(std::uint32_t speed) {
  return std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds);
}

SerialLineSettings SerialLineSettings::Parse(std::string_view text) {
  SerialLineSettings s;
  std::string_view rest = text;
  std::string_view speed = NextField(rest);
  // Seven digits hold the fastest speed, 921600, and cap the number at 9999999, well inside 32
  // bits.
  if (!speed.empty() && std::all_of(speed.begin(), speed.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      speed.size() <= 7) {
    auto v = static_cast<std::uint32_t>(ReadLeadingInt(speed));
    if (IsSupportedSerialSpeed(v)) s.speed = v;
  }
  // Called for its effect on `rest`, so that the next field is the flow.
  NextField(rest);  // framing: always 8N1 for a data modem
  std::string_view flow = NextField(rest);
  if (EqualsNoCase(flow, "software") || EqualsNoCase(flow, "xonxoff")) s.flow = Flow::Software;
  else if (EqualsNoCase(flow, "none")) s.flow = Flow::None;
  // `rest` is not split again: " ATX3,S7=60 " becomes "ATX3,S7=60".
  s.init = std::string(TrimLine(rest));
  // A configuration string never carries line ends into the modem.
  std::erase_if(s.init, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return s;
}

std::string SerialLineSettings::ToString() const {
  const char* flowName = flow == Flow::Hardware ? "hardware" : flow == Flow::Software ? "software" : "none";
  std::string out = Format("%u,8N1,%s", speed, flowName);
  if (!init.empty()) out += "," + init;
  return out;
}

}  // namespace corvane
