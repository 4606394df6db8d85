/*
 * Reads and writes typed settings as registry strings under the key that the shared
 * SettingsProfile currently names. Integers, flags, option bits, addresses and lists go through
 * ReadString, and the typed writers through WriteString, so defaults and key creation are handled
 * in one place. Because the profile is shared between stores, BeginPass has to run before a group
 * of reads or writes; otherwise they land in whichever store was made current last.
 */
#include "settings/SettingsStore.h"

#include "platform/system/TextFormat.h"

namespace corvane {

namespace {

constexpr std::string_view kApplicationName = "NomraDialer";
constexpr std::string_view kRegistryKey = "Nomra\\NomraDialer";
// Passed by ReadList as the default, so a missing key and a stored end marker look the same to its
// loop.
constexpr std::string_view kEndOfList = "_NO_MORE_";

// Empty levels are left out, so an unset registry key gives "software\config.ini\Login" and no
// double backslash.
void AppendLevel(std::string& path, std::string_view level) {
  if (level.empty()) return;
  path.push_back('\\');
  path.append(level);
}

// One "%d" conversion of the scanf pattern "%d.%d.%d.%d": optional blanks,
// an optional sign, at least one digit. Keeps the low eight bits.
bool ScanNumber(std::string_view text, std::size_t& i, std::uint8_t& out) {
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  // Unsigned arithmetic wraps instead of overflowing, and the low eight bits stay right however
  // many digits follow: 256 gives 0, and -1 gives 255.
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  out = static_cast<std::uint8_t>(value & 0xFF);
  return true;
}

}  // namespace

SettingsStore::SettingsStore(RegistryHive& hive, SettingsProfile& profile, std::string_view storeName)
    : hive_(hive), profile_(profile), storeName_(storeName) {
  profile_.SetProfileName(storeName_);
}

SettingsStore::SettingsStore(RegistryHive& hive, SettingsProfile& profile)
    : hive_(hive), profile_(profile) {}

SettingsStore::~SettingsStore() = default;

void SettingsStore::BeginPass(std::string_view storeName) {
  profile_.SetApplicationName(kApplicationName);
  profile_.SetRegistryKey(kRegistryKey);
  profile_.SetProfileName(storeName);
}

std::string SettingsStore::SectionKey(std::string_view section) const {
  std::string path = "software";
  AppendLevel(path, profile_.RegistryKey());
  AppendLevel(path, profile_.ProfileName());
  AppendLevel(path, section);
  return path;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultText) {
  const std::string path = SectionKey(section);
  // Opening creates every missing level, so a read leaves the empty keys behind.
  if (!hive_.OpenKey(path, true)) return std::string(defaultText);
  std::optional<RegValue> value = hive_.QueryValue(path, key);
  if (!value) return std::string(defaultText);
  std::optional<std::string> text = value->AsString();
  return text ? *text : std::string(defaultText);
}

// Stored text without a leading number gives 0, not the default, since the default only replaces a
// missing or unreadable text.
int SettingsStore::ReadInt(std::string_view section, std::string_view key, std::string_view defaultText) {
  return ReadLeadingInt(ReadString(section, key, defaultText));
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key, bool defaultFlag) {
  std::string text = ReadString(section, key, defaultFlag ? "yes" : "no");
  return !text.empty() && (text[0] == 'Y' || text[0] == 'y' || text[0] == '1');
}

void SettingsStore::ReadOptionBit(std::string_view section, std::string_view key, bool defaultFlag,
                                  std::uint32_t& bits, std::uint32_t mask) {
  if (ReadBool(section, key, defaultFlag)) {
    bits |= mask;
  } else {
    bits &= ~mask;
  }
}

int SettingsStore::ReadIpAddress(std::string_view section, std::string_view key, IpAddress& address) {
  const std::string text = ReadString(section, key, "");
  // Parsed into a local first, so a text that fails at the third number leaves the caller's
  // address whole.
  IpAddress parsed;
  std::size_t i = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      // The dot must follow the digits directly, though blanks may precede the next number: "1.
      // 2.3.4" passes, "1 .2.3.4" does not.
      if (i >= text.size() || text[i] != '.') return 1;
      ++i;
    }
    if (!ScanNumber(text, i, parsed.bytes[part])) return 1;
  }
  address = parsed;
  return 0;
}

// With keys 1, 2 and 4 stored, number 3 ends the loop and the result is 2. Entries are added
// behind what the list already holds, so a caller wanting a fresh list clears it first.
int SettingsStore::ReadList(std::string_view section, std::string_view pattern,
                            std::vector<std::string>& list) {
  const std::size_t hole = pattern.find("%d");
  int appended = 0;
  for (int n = 1;; ++n) {
    std::string key(pattern);
    if (hole != std::string_view::npos) key.replace(hole, 2, Format("%d", n));
    std::string value = ReadString(section, key, kEndOfList);
    if (value == kEndOfList) return appended;
    list.push_back(std::move(value));
    ++appended;
    // A pattern without a number names one key only; it must not repeat forever.
    if (hole == std::string_view::npos) return appended;
  }
}

void SettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view text) {
  const std::string path = SectionKey(section);
  if (!hive_.OpenKey(path, true)) return;
  hive_.SetValue(path, key, RegValue::String(text));
}

void SettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, Format("%d", value));
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool flag) {
  // Spelled so that ReadBool takes the first letter back: "yes" is true, "no" is false.
  WriteString(section, key, flag ? "yes" : "no");
}

void SettingsStore::DeleteValue(std::string_view section, std::string_view key) {
  hive_.DeleteValue(SectionKey(section), key);
}

}  // namespace corvane
