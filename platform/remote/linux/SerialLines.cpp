#include "platform/remote/linux/SerialLines.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    return std::make_pair(s.substr(0, i), i < s.size() && s.size() - i < 9 ? std::stoul(s.substr(i)) : 0ul);
  };
  return split(a) < split(b) || (split(a) == split(b) && a < b);
}

std::string Canonical(const std::filesystem::path& p) {
  std::error_code ec;
  auto c = std::filesystem::canonical(p, ec);
  return ec ? p.string() : c.string();
}

}  // namespace

std::vector<SerialLine> ReadConfiguredSerialLines(const DeviceRoot& root) {
  std::map<int, SerialLine> sections;
  auto reader = TextLineReader::Open(root.Map(kLinuxLinesIniPath));
  if (!reader) return {};
  std::string line;
  std::optional<int> current;
  while (reader->ReadLine(line)) {
    std::string_view t = TrimLine(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[') {
      current.reset();
      if (t.back() == ']' && t.size() > 7 && EqualsNoCase(t.substr(1, 5), "Line ")) {
        std::string_view n = TrimLine(t.substr(6, t.size() - 7));
        if (!n.empty() && n.size() < 9 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
          current = ReadLeadingInt(n);
      }
      continue;
    }
    if (!current) continue;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = TrimLine(t.substr(0, eq));
    std::string value(TrimLine(t.substr(eq + 1)));
    if (EqualsNoCase(key, "Name")) sections[*current].name = value;
    else if (EqualsNoCase(key, "Device")) sections[*current].device = value;
  }
  std::vector<SerialLine> out;
  for (auto& [n, l] : sections) {
    if (l.device.empty() || !l.device.is_absolute()) continue;
    if (l.name.empty()) l.name = l.device.string();
    out.push_back(l);
  }
  return out;
}

std::vector<SerialLine> FindSerialLines(const DeviceRoot& root, const std::filesystem::path& devDir) {
  std::vector<SerialLine> out;
  std::set<std::string> seen;
  std::set<std::string> names;
  auto add = [&](SerialLine l) {
    std::string key = Canonical(l.device);
    if (seen.count(key) || names.count(l.name)) return;
    seen.insert(key);
    names.insert(l.name);
    out.push_back(std::move(l));
  };
  std::error_code ec;
  std::vector<std::string> links;
  for (const auto& e : std::filesystem::directory_iterator(devDir / "serial" / "by-id", ec))
    links.push_back(e.path().filename().string());
  std::sort(links.begin(), links.end());
  for (const auto& l : links) add({l, devDir / "serial" / "by-id" / l});

  std::vector<std::string> ttys;
  for (const auto& e : std::filesystem::directory_iterator(devDir, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0) ttys.push_back(name);
  }
  std::sort(ttys.begin(), ttys.end(), NaturalLess);
  for (const auto& t : ttys) add({t, devDir / t});

  for (auto& l : ReadConfiguredSerialLines(root)) add(std::move(l));
  return out;
}

}  // namespace corvane
