/*
 * Finds the serial lines a modem may be on, from the device folder and from the [Line N] sections
 * of an ini file, and appends new sections to that file. FindSerialLines merges what it finds on
 * the machine with ReadConfiguredSerialLines, and FindProbeLines adds usable ttyS ports to that
 * result. AddSerialLineSections numbers its sections after the highest one present and writes the
 * whole file anew. Devices are compared by canonical path throughout, so a by-id link and the tty
 * it points to count as one line.
 */
#include "platform/remote/linux/SerialLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Splits off the trailing digits: ttyUSB10 becomes ("ttyUSB", 10), which sorts after ("ttyUSB",
  // 2). Nine or more digits count as 0, which keeps stoul in range; names that split alike, such
  // as ttyS1 and ttyS01, are then ordered by their text.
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
  // A device that does not exist has no canonical path; its path as written then serves as the
  // key.
  return ec ? p.string() : c.string();
}

// N of a trimmed "[Line N]" header.
std::optional<int> LineSectionNumber(std::string_view t) {
  if (t.size() > 7 && t.front() == '[' && t.back() == ']' && EqualsNoCase(t.substr(1, 5), "Line ")) {
    std::string_view n = TrimLine(t.substr(6, t.size() - 7));
    if (!n.empty() && n.size() < 9 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return ReadLeadingInt(n);
  }
  return std::nullopt;
}

// The first line of a small file of sysfs, trimmed; nullopt when unreadable.
std::optional<std::string> SysAttribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  return std::string(TrimLine(text));
}

// A value as one line of the file: printable ASCII, trimmed, at most 100 characters.
std::string IniValue(std::string_view text) {
  std::string out;
  // Each byte outside printable ASCII becomes one '?', line breaks included, so a value cannot
  // start a new key or section.
  for (char c : text.substr(0, 100)) out += c >= 0x20 && c < 0x7f ? c : '?';
  return std::string(TrimLine(out));
}

bool HasControl(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative; the c >= 0 test lets them through, so
  // UTF-8 names are accepted.
  return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; });
}

}  // namespace

std::vector<SerialLine> ReadConfiguredSerialLines(const DeviceRoot& root) {
  // Keyed by section number, so the result is in numeric order whatever the order in the file, and
  // two sections with the same number are merged, the later value of a key winning.
  std::map<int, SerialLine> sections;
  auto reader = TextLineReader::Open(root.Map(kLinuxLinesIniPath));
  if (!reader) return {};
  std::string line;
  std::optional<int> current;
  while (reader->ReadLine(line)) {
    std::string_view t = TrimLine(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[') {
      // A header of another kind clears current, so the keys below it are skipped and not added to
      // the line before.
      current = LineSectionNumber(t);
      continue;
    }
    if (!current) continue;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = TrimLine(t.substr(0, eq));
    std::string value(TrimLine(t.substr(eq + 1)));
    SerialLine& l = sections[*current];
    if (EqualsNoCase(key, "Name"))
      l.name = value;
    else if (EqualsNoCase(key, "Device"))
      l.device = value;
    else if (EqualsNoCase(key, "Speed")) {
      // At most seven digits keep stoul from overflowing. Speed 0 stands for none given, which
      // FindSerialLines relies on when it merges.
      const bool digits =
          !value.empty() && value.size() < 8 && value.find_first_not_of("0123456789") == std::string::npos;
      const auto speed = digits ? static_cast<std::uint32_t>(std::stoul(value)) : 0u;
      l.speed = IsSupportedSerialSpeed(speed) ? speed : 0;
    } else if (EqualsNoCase(key, "Init"))
      l.init = value;
    else if (EqualsNoCase(key, "Kind"))
      l.kind = EqualsNoCase(value, kLineKindMobile) ? std::string(kLineKindMobile) : value;
    else if (EqualsNoCase(key, "Model"))
      l.model = value;
    else if (EqualsNoCase(key, "StatusDevice"))
      l.statusDevice = std::filesystem::path(value).is_absolute() ? std::filesystem::path(value) : "";
  }
  std::vector<SerialLine> out;
  for (auto& [n, l] : sections) {
    // A relative device would depend on the working folder, so its section is dropped, as is one
    // without a device.
    if (l.device.empty() || !l.device.is_absolute()) continue;
    if (l.name.empty()) l.name = l.device.string();
    out.push_back(l);
  }
  return out;
}

std::vector<SerialLine> FindSerialLines(const DeviceRoot& root, const std::filesystem::path& devDir) {
  std::vector<SerialLine> out;
  // Holds indexes and not pointers, because out may move its elements as it grows.
  std::map<std::string, std::size_t> seen;  // canonical device -> index in out
  std::set<std::string> names;
  auto add = [&](SerialLine l) {
    std::string key = Canonical(l.device);
    if (auto it = seen.find(key); it != seen.end()) {
      // The section describes the modem on a line already listed.
      SerialLine& listed = out[it->second];
      // Values that are set replace those of the listed line, while its name and device stay, so a
      // section for /dev/ttyUSB0 changes the by-id entry that points there.
      if (l.speed) listed.speed = l.speed;
      if (!l.init.empty()) listed.init = l.init;
      if (!l.kind.empty()) listed.kind = l.kind;
      if (!l.model.empty()) listed.model = l.model;
      if (!l.statusDevice.empty()) listed.statusDevice = l.statusDevice;
      return;
    }
    // Names are unique in the result: a second device under a name already taken is left out.
    if (names.count(l.name)) return;
    seen[key] = out.size();
    names.insert(l.name);
    out.push_back(std::move(l));
  };
  // With ec given, a missing folder yields an empty iteration and no exception, so a machine
  // without by-id links simply adds none.
  std::error_code ec;
  std::vector<std::string> links;
  for (const auto& e : std::filesystem::directory_iterator(devDir / "serial" / "by-id", ec))
    links.push_back(e.path().filename().string());
  // Directory order is not defined; sorting gives the same list on each run.
  std::sort(links.begin(), links.end());
  // The by-id links go in first, so when a ttyUSB or ttyACM name leads to the same device, the
  // link's name is the one that stays.
  for (const auto& l : links) add({l, devDir / "serial" / "by-id" / l});

  std::vector<std::string> ttys;
  for (const auto& e : std::filesystem::directory_iterator(devDir, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0) ttys.push_back(name);
  }
  std::sort(ttys.begin(), ttys.end(), NaturalLess);
  for (const auto& t : ttys) add({t, devDir / t});

  // The sections come last so that they can complete the lines found above; one whose device is
  // not listed yet becomes a line of its own.
  for (auto& l : ReadConfiguredSerialLines(root)) add(std::move(l));
  return out;
}

std::vector<SerialLine> FindProbeLines(const DeviceRoot& root, const std::filesystem::path& devDir,
                                       const std::filesystem::path& sysDir) {
  std::vector<SerialLine> out = FindSerialLines(root, devDir);
  std::set<std::string> seen;
  for (const SerialLine& l : out) seen.insert(Canonical(l.device));
  std::error_code ec;
  std::vector<std::string> ports;
  for (const auto& e : std::filesystem::directory_iterator(devDir, ec)) {
    std::string name = e.path().filename().string();
    // Digits alone may follow ttyS, so ttyS0 is taken while ttySAC0 and a bare ttyS are not.
    if (name.size() > 4 && name.rfind("ttyS", 0) == 0 && name.find_first_not_of("0123456789", 4) == std::string::npos)
      ports.push_back(name);
  }
  std::sort(ports.begin(), ports.end(), NaturalLess);
  for (const std::string& name : ports) {
    const std::filesystem::path device = devDir / name;
    const std::filesystem::path sys = sysDir / "class" / "tty" / name;
    // A port already listed through a section is not added twice, and one this user cannot both
    // read and write is passed over.
    if (seen.count(Canonical(device)) || ::access(device.c_str(), R_OK | W_OK) != 0) continue;
    // An attribute that cannot be read is nullopt and equals neither text, so a port without sysfs
    // entries is kept.
    if (SysAttribute(sys / "type") == "0" || SysAttribute(sys / "console") == "Y") continue;
    out.push_back({name, device});
  }
  return out;
}

// The result has one entry for each given line, in the same order: its new section's name, or an
// empty string when it was not added. nullopt means that the file could not be read or written.
std::optional<std::vector<std::string>> AddSerialLineSections(const DeviceRoot& root,
                                                              const std::vector<SerialLine>& lines) {
  const std::filesystem::path file = root.Map(kLinuxLinesIniPath);
  std::string text;
  struct stat st {};
  const bool exists = ::stat(file.c_str(), &st) == 0;
  // Going on with an empty text would replace the existing sections by the new ones, so an
  // unreadable file ends the call.
  if (exists && !ReadFileBytes(file, text)) return std::nullopt;

  int highest = -1;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (auto n = LineSectionNumber(TrimLine(std::string_view(text).substr(at, end - at))))
      highest = std::max(highest, *n);
    at = end + 1;
  }
  std::set<std::string> named;
  for (const SerialLine& l : ReadConfiguredSerialLines(root)) {
    // Both spellings are kept, so a device is recognised by its link as well as by its tty.
    named.insert(l.device.string());
    named.insert(Canonical(l.device));
  }

  std::vector<std::string> sections;
  std::string added;
  for (const SerialLine& l : lines) {
    // A line break in a name or path would end the value and let the rest pass as a key or
    // section, so such a line is refused and not altered.
    if (named.count(l.device.string()) || named.count(Canonical(l.device)) || HasControl(l.name) ||
        HasControl(l.device.string()) || !l.device.is_absolute()) {
      sections.emplace_back();
      continue;
    }
    // Recorded at once, so a device given twice in lines gets one section and an empty string for
    // the second.
    named.insert(l.device.string());
    named.insert(Canonical(l.device));
    sections.push_back(Format("Line %d", ++highest));
    added += "\n[" + sections.back() + "]\n";
    added += "Name=" + l.name + "\n";
    added += "Device=" + l.device.string() + "\n";
    // An unsupported speed is left out, as the reader would turn it into 0 anyway.
    if (IsSupportedSerialSpeed(l.speed)) added += Format("Speed=%u\n", l.speed);
    if (!IniValue(l.init).empty()) added += "Init=" + IniValue(l.init) + "\n";
    if (!IniValue(l.kind).empty()) added += "Kind=" + IniValue(l.kind) + "\n";
    if (!IniValue(l.model).empty()) added += "Model=" + IniValue(l.model) + "\n";
    if (l.statusDevice.is_absolute() && !HasControl(l.statusDevice.string()))
      added += "StatusDevice=" + l.statusDevice.string() + "\n";
  }
  // With nothing to add the file is neither rewritten nor created.
  if (added.empty()) return sections;
  // Without a final line break, the one that begins added would merely end the last line, and the
  // blank line before the new header would be lost.
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (text.empty()) added.erase(0, 1);  // no blank line at the top of a new file
  std::error_code ec;
  // The error is not looked at here: if the folder could not be made, the write below fails and
  // reports it.
  std::filesystem::create_directories(file.parent_path(), ec);
  // An existing file keeps its permission bits; a new one is open to its owner alone.
  if (!WriteFileAtomically(file, text + added, exists ? (st.st_mode & 07777) : 0600)) return std::nullopt;
  return sections;
}

}  // namespace corvane
