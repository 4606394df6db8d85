// corvane-ctl ras: the emulated handheld's remote access service.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "connection/RasErrorNames.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/PollScheduler.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"
#include "tools/LinuxDialCommands.h"

namespace corvane::ctl {
namespace {

constexpr const char kUsage[] =
    "usage: corvane-ctl ras COMMAND ...\n"
    "The emulated handheld's remote access service (entries, dialling, connections).\n"
    "  entries                         the entry names, as JSON\n"
    "  entry NAME                      every field of an entry and its dial parameters, as JSON\n"
    "  new-entry NAME --device NAME [--type TYPE] [--phone N] [--script PATH]\n"
    "            [--options HEX] [--country-id N] [--area-code A]\n"
    "                                  creates or replaces an entry with an otherwise zero\n"
    "                                  record (TYPE modem by default; vpn for a tunnel,\n"
    "                                  whose --phone is the server address)\n"
    "  dial NAME [--user U] [--password -] [--domain D] [--hold SECONDS]\n"
    "                                  dials with the emulator's timing and prints each\n"
    "                                  notification as a JSON line; with --hold keeps the\n"
    "                                  connection that long, then hangs up (--password -:\n"
    "                                  the password is the first line of standard input)\n"
    "  connections                     the active connections of every process, as JSON\n"
    "  drop HANDLE                     the remote end drops the line\n"
    "  hangup HANDLE                   ends a connection\n"
    "  doctor                          what real dialling on this machine still needs\n"
    "Exit 0 done, 1 an error (message on standard error), 2 bad usage.\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device; its\n"
    "\\Windows\\emulator.ini configures the handheld.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl ras: %s\n", message.c_str());
  return kExitUserError;
}

int RasError(std::uint32_t code) {
  std::string text;
  RasErrorText(static_cast<std::int32_t>(code), text);
  return UserError(text);
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += Format("%02x", c);
  return out;
}

std::optional<std::uint32_t> ParseUnsigned(const std::string& text, int base) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, base);
  if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// NAME followed by --option VALUE pairs; false on a malformed word.
bool ParseOptions(const std::vector<std::string>& words, std::size_t from, const std::vector<std::string>& known,
                  std::vector<std::pair<std::string, std::string>>& options) {
  for (std::size_t i = from; i < words.size(); i += 2) {
    if (std::find(known.begin(), known.end(), words[i]) == known.end() || i + 1 >= words.size()) return false;
    options.push_back({words[i], words[i + 1]});
  }
  return true;
}

struct Device {
  DeviceRoot root = DeviceRoot::FromEnvironment();
  std::unique_ptr<RegistryHive> hive;
  SodiumProtectedData protector{SodiumProtectedData::DefaultKeyDir()};
  SystemClock clock;
  PollScheduler scheduler{clock};
  EmulatorConfig config;
  std::unique_ptr<EmulatedRemoteAccess> ras;

  bool Open() {
    if (!root.EnsureExists()) {
      UserError("cannot create the device root " + root.Root().string());
      return false;
    }
    hive = OpenSqliteRegistryHive(root.HivePath());
    if (!hive) {
      UserError("cannot open the registry hive " + root.HivePath().string());
      return false;
    }
    config = EmulatorConfig::Load(root);
    ras = std::make_unique<EmulatedRemoteAccess>(config, *hive, protector, scheduler);
    return true;
  }
};

int Entries(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::string out = "[";
  bool first = true;
  for (const auto& name : d.ras->EntryNames()) {
    out += (first ? "" : ", ") + JsonString(name);
    first = false;
  }
  std::printf("%s]\n", out.c_str());
  return kExitOk;
}

int Entry(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  RasEntry e;
  std::uint32_t infoSize = 0;
  std::uint32_t r = d.ras->GetEntryProperties(args[1], nullptr, nullptr, nullptr, &infoSize);
  if (r != 0) return RasError(r);
  std::string info(infoSize, '\0');
  r = d.ras->GetEntryProperties(args[1], &e, nullptr, &info, &infoSize);
  if (r != 0) return RasError(r);
  RasDialParams p;
  bool hasPassword = false;
  d.ras->GetDialParams(args[1], p, hasPassword);

  std::string out = "{\n";
  auto field = [&](const char* name, const std::string& value, bool last = false) {
    out += Format("  \"%s\": %s%s\n", name, value.c_str(), last ? "" : ",");
  };
  field("name", JsonString(args[1]));
  field("size", std::to_string(e.size));
  field("options", JsonString(Format("0x%x", e.options)));
  field("countryId", std::to_string(e.countryId));
  field("countryCode", std::to_string(e.countryCode));
  field("areaCode", JsonString(e.areaCode));
  field("localPhoneNumber", JsonString(e.localPhoneNumber));
  field("alternateOffset", std::to_string(e.alternateOffset));
  field("ipAddr", JsonString(e.ipAddr.ToString()));
  field("ipAddrDns", JsonString(e.dnsAddr.ToString()));
  field("ipAddrDnsAlt", JsonString(e.dnsAltAddr.ToString()));
  field("ipAddrWins", JsonString(e.winsAddr.ToString()));
  field("ipAddrWinsAlt", JsonString(e.winsAltAddr.ToString()));
  field("frameSize", std::to_string(e.frameSize));
  field("netProtocols", std::to_string(e.netProtocols));
  field("framingProtocol", std::to_string(e.framingProtocol));
  field("script", JsonString(e.script));
  field("deviceType", JsonString(e.deviceType));
  field("deviceName", JsonString(e.deviceName));
  field("deviceConfig", JsonString(Hex(info)));
  out += "  \"dialParams\": {";
  out += Format("\"phoneNumber\": %s, \"callbackNumber\": %s, \"userName\": %s, \"domain\": %s, "
                "\"passwordKept\": %s}\n}\n",
                JsonString(p.phoneNumber).c_str(), JsonString(p.callbackNumber).c_str(), JsonString(p.userName).c_str(),
                JsonString(p.domain).c_str(), hasPassword ? "true" : "false");
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

int NewEntry(Device& d, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  std::vector<std::pair<std::string, std::string>> options;
  if (!ParseOptions(args, 2,
                    {"--device", "--type", "--phone", "--script", "--options", "--country-id", "--area-code"},
                    options))
    return Usage();
  RasEntry e;
  e.deviceType = kRasDeviceTypeModem;
  bool device = false;
  for (const auto& [name, value] : options) {
    if (name == "--device") {
      e.deviceName = value;
      device = true;
    } else if (name == "--type") {
      e.deviceType = value;
    } else if (name == "--phone") {
      e.localPhoneNumber = value;
    } else if (name == "--script") {
      e.script = value;
    } else if (name == "--options") {
      std::string hex = value.rfind("0x", 0) == 0 || value.rfind("0X", 0) == 0 ? value.substr(2) : value;
      auto n = ParseUnsigned(hex, 16);
      if (!n) return Usage();
      e.options = *n;
    } else if (name == "--country-id") {
      auto n = ParseUnsigned(value, 10);
      if (!n) return Usage();
      e.countryId = *n;
    } else if (name == "--area-code") {
      e.areaCode = value;
    }
  }
  if (!device) return Usage();
  if (std::uint32_t r = d.ras->SetEntryProperties(args[1], e, kRasEntrySize, "")) return RasError(r);
  return kExitOk;
}

int Dial(Device& d, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  std::vector<std::pair<std::string, std::string>> options;
  if (!ParseOptions(args, 2, {"--user", "--password", "--domain", "--hold"}, options)) return Usage();
  RasDialParams p;
  SecretText password;
  p.entryName = args[1];
  std::optional<std::uint32_t> hold;
  for (const auto& [name, value] : options) {
    if (name == "--user") {
      p.userName = value;
    } else if (name == "--password") {
      int code = kExitOk;
      if (!PasswordArgument("ras", value, password, code)) return code;
    } else if (name == "--domain") {
      p.domain = value;
    } else if (name == "--hold") {
      hold = ParseUnsigned(value, 10);
      if (!hold) return Usage();
    }
  }

  RasConnHandle handle = 0;
  bool done = false;
  std::uint32_t failure = 0;
  RasNotifier notifier;
  notifier.callback = [&](std::uint32_t state, std::uint32_t error) {
    PrintRasNote(handle, state, error);
    if (error != 0 || state == kRascsConnected || state == kRascsDisconnected) {
      done = true;
      failure = error;
    }
  };
  if (std::uint32_t r = DialWithPassword(*d.ras, p, password, notifier, handle)) return RasError(r);

  // Every step is scheduled; the whole dial cannot take longer than its timing.
  const std::uint64_t limit = d.clock.SteadyMs() + 5ull * d.config.stepMs + d.config.dialMs +
                              d.config.authMs + 60'000;
  while (!done && d.clock.SteadyMs() < limit) {
    d.scheduler.RunDue();
    if (!done) d.clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(d.scheduler.NextDueMs().value_or(50), 50)));
  }
  // A failed connection stays listed until its owner hangs it up.
  if (!done) {
    d.ras->HangUpConnection(handle);
    return UserError("the dial did not finish");
  }
  if (failure != 0) {
    d.ras->HangUpConnection(handle);
    return kExitUserError;
  }

  if (hold)
    if (int code = HoldConnection(*d.ras, d.scheduler, d.clock, handle, *hold); code != kExitOk) return code;
  if (std::uint32_t r = d.ras->HangUpConnection(handle)) return RasError(r);
  return kExitOk;
}

int Connections(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::string out = "[";
  bool first = true;
  for (const auto& c : d.ras->Connections()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += Format("  {\"handle\": %u, \"entry\": %s, \"state\": %u, \"stateName\": %s, \"error\": %u, "
                  "\"deviceType\": %s, \"deviceName\": %s, \"ownerPid\": %u, \"over\": %u, \"dialled\": %s}",
                  c.handle, JsonString(c.entryName).c_str(), c.status.state, JsonString(RasStateName(c.status.state)).c_str(),
                  c.status.error, JsonString(c.status.deviceType).c_str(), JsonString(c.status.deviceName).c_str(),
                  c.ownerPid, c.over, JsonString(c.dialled).c_str());
  }
  std::printf("%s%s]\n", out.c_str(), first ? "" : "\n");
  return kExitOk;
}

int HandleCommand(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  auto h = ParseUnsigned(args[1], 10);
  if (!h || *h == 0) return Usage();
  std::uint32_t r = args[0] == "drop" ? d.ras->DropConnection(*h) : d.ras->HangUpConnection(*h);
  return r == 0 ? kExitOk : RasError(r);
}

int Run(const std::vector<std::string>& args) {
  if (int code = 0; RunLinuxRas(args, code)) return code;
  if (args.empty()) return Usage();
  if (IsHelp(args[0]) || (args.size() >= 2 && IsHelp(args[1]))) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  using Command = int (*)(Device&, const std::vector<std::string>&);
  const std::pair<const char*, Command> commands[] = {
      {"entries", &Entries},         {"entry", &Entry}, {"new-entry", &NewEntry},     {"dial", &Dial},
      {"connections", &Connections}, {"drop", &HandleCommand}, {"hangup", &HandleCommand},
  };
  for (const auto& [name, run] : commands) {
    if (args[0] != name) continue;
    Device d;
    if (!d.Open()) return kExitUserError;
    return run(d, args);
  }
  std::fprintf(stderr, "corvane-ctl ras: unknown command '%s'\n", args[0].c_str());
  return Usage();
}

CtlVerbRegistration reg({"ras", "entries, dialling and connections of the emulated handheld", &Run});

}  // namespace
}  // namespace corvane::ctl
