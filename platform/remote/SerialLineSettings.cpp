#include "platform/remote/SerialLineSettings.h"

#include <algorithm>

#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

constexpr std::uint32_t kSpeeds[] = {300,   1200,  2400,   4800,   9600,   19200,
                                     38400, 57600, 115200, 230400, 460800, 921600};

}  // namespace

bool IsSupportedSerialSpeed(std::uint32_t speed) {
  return std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds);
}

SerialLineSettings::Text SerialLineSettings::Text::Parse(std::string_view text) {
  Text c;
  std::string* parts[] = {&c.speed, &c.framing, &c.flowControl};
  for (std::string* part : parts) {
    if (text.empty()) break;
    const std::size_t comma = text.find(',');
    std::string_view value = text.substr(0, comma);
    if (!value.empty()) *part = std::string(value);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  c.init = std::string(text);
  return c;
}

std::string SerialLineSettings::Text::Compose() const {
  std::string text = speed + "," + framing + "," + flowControl;
  if (!init.empty()) text += "," + init;
  return text;
}

SerialLineSettings SerialLineSettings::Parse(std::string_view configuration) {
  const Text text = Text::Parse(configuration);
  SerialLineSettings s;
  std::string_view speed = TrimLine(text.speed);
  if (!speed.empty() && std::all_of(speed.begin(), speed.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      speed.size() <= 7) {
    auto v = static_cast<std::uint32_t>(ReadLeadingInt(speed));
    if (IsSupportedSerialSpeed(v)) s.speed = v;
  }
  // The framing is always 8N1 for a data modem.
  std::string_view flow = TrimLine(text.flowControl);
  if (EqualsNoCase(flow, "software") || EqualsNoCase(flow, "xonxoff")) s.flow = Flow::Software;
  else if (EqualsNoCase(flow, "none")) s.flow = Flow::None;
  s.init = std::string(TrimLine(text.init));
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
