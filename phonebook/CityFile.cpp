/*
 * Builds the city file's text in one string, reserving its size up front and leaving the quoting
 * decision for each field to one helper.
 */
#include "phonebook/CityFile.h"

#include <string_view>

namespace corvane {

namespace {

void AppendField(std::string& out, std::string_view field, bool first) {
  // A double quote further in needs no quoting: A"b stays as it is, while "A",b becomes """A"",b".
  bool quote = field.find(',') != std::string_view::npos || field.starts_with('"');
  // A line that begins with a blank or "#" would be skipped as a comment.
  if (first && (field.starts_with(' ') || field.starts_with('#'))) quote = true;
  if (!quote) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string FormatCityFile(const std::vector<CityEntry>& cities) {
  std::string out;
  std::size_t size = 0;
  for (const auto& c : cities) {
    // The 4 stands for three commas and the newline; added quotes are not counted and may make the
    // string grow.
    size += c.countryCode.size() + c.regionCode.size() + c.cityName.size() + c.regionKey.size() + 4;
  }
  out.reserve(size);
  for (const auto& c : cities) {
    AppendField(out, c.countryCode, true);
    out.push_back(',');
    AppendField(out, c.regionCode, false);
    out.push_back(',');
    AppendField(out, c.cityName, false);
    out.push_back(',');
    AppendField(out, c.regionKey, false);
    out.push_back('\n');
  }
  return out;
}

}  // namespace corvane
