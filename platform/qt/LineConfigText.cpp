/*
 * Parse takes up to three parts off the front and leaves the rest, commas included, as init. An
 * empty part keeps its default: "9600,,none" has framing 8N1. Compose joins them again, leaving
 * out an empty init.
 */
#include "platform/qt/LineConfigText.h"

namespace corvane {

LineConfigText LineConfigText::Parse(std::string_view text) {
  LineConfigText c;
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

std::string LineConfigText::Compose() const {
  std::string text = speed + "," + framing + "," + flowControl;
  if (!init.empty()) text += "," + init;
  return text;
}

}  // namespace corvane
