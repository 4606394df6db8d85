#include "platform/remote/emulated/EmulatorConfig.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/remote/RasRecords.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number, or hexadecimal after "0x".
std::optional<std::uint32_t> ParseNumber(std::string_view s) {
  int base = 10;
  if (StartsWithNoCase(s, "0x")) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// "connect" or a RAS error code 600..756.
std::optional<std::uint32_t> ParseResult(std::string_view s) {
  if (EqualsNoCase(s, "connect")) return 0u;
  auto n = ParseNumber(s);
  if (!n || *n < kRasErrorBase || *n > kRasErrorLast) return std::nullopt;
  return n;
}

constexpr std::uint32_t kDialStates[] = {kRascsOpenPort,      kRascsPortOpened,   kRascsConnectDevice,
                                         kRascsDeviceConnected, kRascsAllDevicesConnected,
                                         kRascsAuthenticate,  kRascsAuthenticated, kRascsConnected};

bool IsDialState(std::uint32_t s) { return std::find(std::begin(kDialStates), std::end(kDialStates), s) != std::end(kDialStates); }

// The access technologies RasMobileStatus names.
constexpr const char* kTechnologies[] = {"GSM", "GPRS", "EDGE", "UMTS", "HSPA", "LTE", "5G"};

std::string OnlyDigits(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

}  // namespace

std::uint32_t EmulatorConfig::NumberRule::FailState() const {
  if (failAt) return *failAt;
  return (result >= kRasErrLineBusy && result <= kRasErrNoDialtone) ? kRascsConnectDevice : kRascsAuthenticate;
}

const EmulatorConfig::NumberRule* EmulatorConfig::RuleFor(std::string_view number) const {
  std::string digits = OnlyDigits(number);
  const NumberRule* best = nullptr;
  for (const auto& rule : numbers) {
    if (rule.digits.size() > digits.size()) continue;
    if (digits.compare(digits.size() - rule.digits.size(), rule.digits.size(), rule.digits) != 0) continue;
    if (!best || rule.digits.size() > best->digits.size()) best = &rule;
  }
  return best;
}

std::uint32_t EmulatorConfig::VpnResultFor(std::string_view server) const {
  auto it = vpnResults.find(std::string(server));
  return it == vpnResults.end() ? vpnDefaultResult : it->second;
}

EmulatorConfig EmulatorConfig::Parse(std::string_view text, std::string_view fileName,
                                     std::vector<std::string>& warnings) {
  EmulatorConfig cfg;
  std::map<std::uint32_t, Line> lines;
  std::map<std::string, NumberRule> numbers;

  enum class Kind { None, Skip, Line, Timing, Number, Accounts, Vpn, Version, Locale, Mobile };
  Kind kind = Kind::None;
  Line* line = nullptr;
  NumberRule* rule = nullptr;
  std::string vpnServer;  // empty: the [Vpn] default

  std::size_t lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    auto warn = [&](const std::string& why) {
      warnings.push_back(std::string(fileName) + ":" + std::to_string(lineNo) + ": " + why);
    };

    std::string_view s = TrimLine(raw);
    if (s.empty() || s.front() == ';' || s.front() == '#') continue;

    if (s.front() == '[') {
      if (s.back() != ']') {
        warn("malformed section header");
        kind = Kind::Skip;
        continue;
      }
      std::string_view name = TrimLine(s.substr(1, s.size() - 2));
      line = nullptr;
      rule = nullptr;
      if (StartsWithNoCase(name, "Line ") && AllDigits(TrimLine(name.substr(5))) && ParseNumber(TrimLine(name.substr(5)))) {
        kind = Kind::Line;
        line = &lines[*ParseNumber(TrimLine(name.substr(5)))];
      } else if (EqualsNoCase(name, "Timing")) {
        kind = Kind::Timing;
      } else if (StartsWithNoCase(name, "Number ") && AllDigits(TrimLine(name.substr(7)))) {
        kind = Kind::Number;
        std::string digits(TrimLine(name.substr(7)));
        rule = &numbers[digits];
        rule->digits = digits;
      } else if (EqualsNoCase(name, "Accounts")) {
        kind = Kind::Accounts;
        if (!cfg.accounts) cfg.accounts.emplace();
      } else if (EqualsNoCase(name, "Vpn")) {
        kind = Kind::Vpn;
        vpnServer.clear();
      } else if (StartsWithNoCase(name, "Vpn ") && !TrimLine(name.substr(4)).empty()) {
        kind = Kind::Vpn;
        vpnServer = TrimLine(name.substr(4));
      } else if (EqualsNoCase(name, "Version")) {
        kind = Kind::Version;
      } else if (EqualsNoCase(name, "Locale")) {
        kind = Kind::Locale;
      } else if (EqualsNoCase(name, "Mobile")) {
        kind = Kind::Mobile;
      } else {
        warn("unknown section [" + std::string(name) + "]");
        kind = Kind::Skip;
      }
      continue;
    }

    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
      warn("expected KEY=VALUE");
      continue;
    }
    std::string_view key = TrimLine(s.substr(0, eq));
    std::string_view value = TrimLine(s.substr(eq + 1));
    if (key.empty()) {
      warn("empty key");
      continue;
    }
    auto number = [&](std::uint32_t& out) {
      if (auto n = ParseNumber(value)) out = *n;
      else warn("not a number: " + std::string(value));
    };
    auto unknownKey = [&] { warn("unknown key " + std::string(key)); };
    auto lineKind = [&] {
      if (EqualsNoCase(value, kLineKindMobile))
        line->kind = kLineKindMobile;
      else if (EqualsNoCase(value, "modem"))
        line->kind.clear();
      else
        warn("Kind must be mobile or modem");
    };

    switch (kind) {
      case Kind::None:
        warn("key outside a section");
        break;
      case Kind::Skip:
        break;
      case Kind::Line:
        if (EqualsNoCase(key, "Name")) line->name = value;
        else if (EqualsNoCase(key, "MediaModes")) number(line->mediaModes);
        else if (EqualsNoCase(key, "Config")) line->config = value;
        else if (EqualsNoCase(key, "Version")) number(line->version);
        else if (EqualsNoCase(key, "Kind"))
          lineKind();
        else unknownKey();
        break;
      case Kind::Timing:
        if (EqualsNoCase(key, "StepMs")) number(cfg.stepMs);
        else if (EqualsNoCase(key, "DialMs")) number(cfg.dialMs);
        else if (EqualsNoCase(key, "AuthMs")) number(cfg.authMs);
        else if (EqualsNoCase(key, "IdleMinuteMs")) number(cfg.idleMinuteMs);
        else unknownKey();
        break;
      case Kind::Number:
        if (EqualsNoCase(key, "Result")) {
          if (auto r = ParseResult(value)) rule->result = *r;
          else warn("Result must be connect or a RAS error code 600-756");
        } else if (EqualsNoCase(key, "FailAt")) {
          auto n = ParseNumber(value);
          if (n && IsDialState(*n)) rule->failAt = *n;
          else warn("FailAt must be a state of the dial: 0, 1, 2, 3, 4, 5, 14 or 8192");
        } else if (EqualsNoCase(key, "DropAfter")) {
          number(rule->dropAfterSeconds);
        } else if (EqualsNoCase(key, "SendBytesPerSecond")) {
          number(rule->sendBytesPerSecond);
        } else if (EqualsNoCase(key, "ReceiveBytesPerSecond")) {
          number(rule->receiveBytesPerSecond);
        } else if (EqualsNoCase(key, "TrafficSeconds")) {
          number(rule->trafficSeconds);
        } else {
          unknownKey();
        }
        break;
      case Kind::Accounts:
        (*cfg.accounts)[std::string(key)] = std::string(value);
        break;
      case Kind::Vpn:
        if (EqualsNoCase(key, "Result")) {
          if (auto r = ParseResult(value)) {
            if (vpnServer.empty()) cfg.vpnDefaultResult = *r;
            else cfg.vpnResults[vpnServer] = *r;
          } else {
            warn("Result must be connect or a RAS error code 600-756");
          }
        } else {
          unknownKey();
        }
        break;
      case Kind::Version:
        if (EqualsNoCase(key, "Major")) number(cfg.version.major);
        else if (EqualsNoCase(key, "Minor")) number(cfg.version.minor);
        else if (EqualsNoCase(key, "Build")) number(cfg.version.build);
        else if (EqualsNoCase(key, "Platform")) number(cfg.version.platformId);
        else if (EqualsNoCase(key, "ServicePack")) cfg.version.servicePack = value;
        else unknownKey();
        break;
      case Kind::Locale:
        if (EqualsNoCase(key, "OemCodePage")) number(cfg.oemCodePage);
        else if (EqualsNoCase(key, "AnsiCodePage")) number(cfg.ansiCodePage);
        else unknownKey();
        break;
      case Kind::Mobile: {
        Mobile& m = cfg.mobile;
        using R = Mobile::Registration;
        if (EqualsNoCase(key, "Pin")) {
          m.pin = value;
        } else if (EqualsNoCase(key, "Sim")) {
          if (EqualsNoCase(value, "ready"))
            m.sim = Mobile::Sim::Ready;
          else if (EqualsNoCase(value, "puk"))
            m.sim = Mobile::Sim::Puk;
          else if (EqualsNoCase(value, "none"))
            m.sim = Mobile::Sim::None;
          else
            warn("Sim must be ready, puk or none");
        } else if (EqualsNoCase(key, "Registration")) {
          const std::pair<const char*, R> names[] = {{"home", R::Home},
                                                     {"roaming", R::Roaming},
                                                     {"searching", R::Searching},
                                                     {"denied", R::Denied},
                                                     {"none", R::None}};
          auto it = std::find_if(std::begin(names), std::end(names),
                                 [&](const auto& n) { return EqualsNoCase(value, n.first); });
          if (it != std::end(names))
            m.registration = it->second;
          else
            warn("Registration must be home, roaming, searching, denied or none");
        } else if (EqualsNoCase(key, "SearchMs")) {
          number(m.searchMs);
        } else if (EqualsNoCase(key, "Operator")) {
          m.operatorName = value;
        } else if (EqualsNoCase(key, "Technology")) {
          auto it = std::find_if(std::begin(kTechnologies), std::end(kTechnologies),
                                 [&](const char* t) { return EqualsNoCase(value, t); });
          if (it != std::end(kTechnologies))
            m.technology = *it;
          else
            warn("Technology must be GSM, GPRS, EDGE, UMTS, HSPA, LTE or 5G");
        } else if (EqualsNoCase(key, "Signal")) {
          auto n = ParseNumber(value);
          if (n && (*n <= 31 || *n == 99))
            m.signal = *n;
          else
            warn("Signal must be an rssi 0-31, or 99 (unknown)");
        } else if (EqualsNoCase(key, "Apn")) {
          m.apn = std::string(value);
        } else {
          unknownKey();
        }
        break;
      }
    }
  }

  if (!lines.empty()) {
    // Device indexes count up from 0; a section after a gap cannot be reached.
    cfg.lines.clear();
    std::uint32_t next = 0;
    for (auto& [index, l] : lines) {
      if (index != next) {
        warnings.push_back(std::string(fileName) + ": [Line " + std::to_string(index) +
                           "] ignored: no [Line " + std::to_string(next) + "]");
        continue;
      }
      cfg.lines.push_back(l);
      ++next;
    }
  }
  for (auto& [digits, r] : numbers) cfg.numbers.push_back(r);
  return cfg;
}

EmulatorConfig EmulatorConfig::Load(const DeviceRoot& root) {
  std::filesystem::path path = root.Map(kPath);
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return EmulatorConfig{};
  std::vector<std::string> warnings;
  EmulatorConfig cfg = Parse(SanitizeUtf8(bytes), path.string(), warnings);
  for (const auto& w : warnings) std::fprintf(stderr, "%s\n", w.c_str());
  return cfg;
}

}  // namespace corvane
