// corvane-ctl tapi probe, tapi lines on a Linux device, and ras doctor.
#include "tools/LinuxDialCommands.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/remote/linux/LinuxDialDoctor.h"
#include "platform/remote/linux/LinuxTelephony.h"
#include "platform/remote/linux/ModemProbe.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"

namespace corvane::ctl {
namespace {

constexpr const char kTapiUsage[] =
    "usage: corvane-ctl tapi lines\n"
    "       corvane-ctl tapi probe [--timeout-ms N] [--total-ms N] [--write]\n"
    "lines: the device's line devices as JSON. On a device whose \\Windows\\device.ini\n"
    "says Kind=linux these are the machine's serial lines (/dev/serial/by-id/*,\n"
    "/dev/ttyACM*, /dev/ttyUSB*, and [Line N] sections of \\Windows\\linux.ini) with\n"
    "their device files; otherwise the emulated handheld's lines.\n"
    "probe: looks for modems on those lines and on the /dev/ttyS* ports that have a\n"
    "UART, that this user may open: each is opened without waiting for a carrier,\n"
    "unless another process holds its lock (/run/lock, /var/lock), asked \"AT\" at\n"
    "each speed until it answers, then \"ATI\", \"AT+GMM\", \"AT+GCAP\" and init\n"
    "strings. Reports, as JSON, each line's answer, speed, init string, identity,\n"
    "model, capabilities and kind (\"mobile\" when AT+GCAP names a mobile network).\n"
    "--timeout-ms N  the most one line may take (default 3000)\n"
    "--total-ms N    the most the whole probe may take (default 20000)\n"
    "--write         adds a [Line N] section to \\Windows\\linux.ini for each modem\n"
    "                found that no section names yet; existing sections stay as\n"
    "                they are\n"
    "Exit 0 done, 1 an error (message on standard error), 2 bad usage.\n";

constexpr const char kDoctorUsage[] =
    "usage: corvane-ctl ras doctor\n"
    "Checks what real dialling on this machine needs: kernel PPP support, /dev/ppp,\n"
    "pppd at its installed place (/usr/sbin, else [Ppp] ProgramDir= of\n"
    "\\Windows\\linux.ini; never PATH) and the user's right to run it (group dip),\n"
    "pppd's password plugin and options, the lock folder, the pptp client (tunnels\n"
    "only) and each serial line's permissions. Prints one line per check, and for a\n"
    "missing piece its cause and what to do about it.\n"
    "Exit 0 when everything required is there, 1 when something is missing.\n";

// Returns the exit code so that a caller can report and leave in one statement.
int UserError(const char* verb, const std::string& message) {
  std::fprintf(stderr, "corvane-ctl %s: %s\n", verb, message.c_str());
  return kExitUserError;
}

// A non-negative decimal of at most six digits.
std::optional<std::uint32_t> ParseMs(const std::string& text) {
  // The digit check comes first because strtoul would also take leading blanks and a sign. Six
  // digits end at 999999, which fits 32 bits. LinuxRas uses the same parser for --hold, where the
  // number means seconds.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// Prints the lines as a JSON array. A line's index is its position in tapi.Lines(), the same
// number CurrentConfig takes.
int Lines(const DeviceRoot& root) {
  if (!root.EnsureExists()) return UserError("tapi", "cannot create the device root " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("tapi", "cannot open the registry hive " + root.HivePath().string());
  LinuxTelephony tapi(FindSerialLines(root), *hive);
  std::string out = "[";
  for (std::size_t i = 0; i < tapi.Lines().size(); ++i) {
    const SerialLine& l = tapi.Lines()[i];
    // The separator goes before each element, so no comma trails the last one. With no lines the
    // output is "[]".
    out += i == 0 ? "\n" : ",\n";
    // Names, paths and settings can hold quotes or backslashes, so they go through JsonString,
    // which also supplies the quotes; that is why their %s stands bare. defaultConfig comes from
    // default-constructed settings, config from the line's current ones.
    out += Format("  {\"index\": %zu, \"name\": %s, \"device\": %s, \"mediaModes\": 16, \"version\": \"0x00020000\", "
                  "\"defaultConfig\": %s, \"config\": %s}",
                  i, JsonString(l.name).c_str(), JsonString(l.device.string()).c_str(),
                  JsonString(SerialLineSettings{}.ToString()).c_str(),
                  JsonString(tapi.CurrentConfig(static_cast<std::uint32_t>(i))).c_str());
  }
  std::printf("%s%s]\n", out.c_str(), tapi.Lines().empty() ? "" : "\n");
  return kExitOk;
}

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

}  // namespace

bool RunLinuxTapi(const std::vector<std::string>& args, int& exitCode) {
  if (args.empty()) return false;
  const DeviceRoot root = DeviceRoot::FromEnvironment();
  if (args[0] == "probe") {
    if (args.size() == 2 && IsHelp(args[1])) {
      std::fputs(kTapiUsage, stdout);
      exitCode = kExitOk;
      return true;
    }
    ProbeOptions options;
    options.lockDir = SerialPort::DefaultLockDir();
    options.otherLockDirs = SystemLockDirs();
    bool write = false;
    bool usage = false;
    std::set<std::string> given;
    for (std::size_t i = 1; i < args.size() && !usage; ++i) {
      usage = !given.insert(args[i]).second;
      if (args[i] == "--write") {
        write = true;
      } else if ((args[i] == "--timeout-ms" || args[i] == "--total-ms") && i + 1 < args.size()) {
        std::optional<std::uint32_t> ms = ParseMs(args[i + 1]);
        usage = usage || !ms;
        if (ms) (args[i] == "--timeout-ms" ? options.portMs : options.totalMs) = *ms;
        ++i;
      } else {
        usage = true;
      }
    }
    if (usage) {
      std::fputs(kTapiUsage, stderr);
      exitCode = kExitUsage;
      return true;
    }
    std::string json, error;
    exitCode = TapiProbe(root, options, write, "/dev", "/sys", json, error);
    if (exitCode == kExitOk)
      std::fputs(json.c_str(), stdout);
    else
      UserError("tapi", error);
    return true;
  }
  if (args[0] == "lines" && args.size() == 1 && ReadDeviceKind(root) == DeviceKind::Linux) {
    exitCode = Lines(root);
    return true;
  }
  return false;
}

int TapiProbe(const DeviceRoot& root, const ProbeOptions& options, bool write, const std::filesystem::path& devDir,
              const std::filesystem::path& sysDir, std::string& json, std::string& error) {
  // Stored settings when the device has a hive; the probe itself needs none.
  std::unique_ptr<RegistryHive> hive;
  if (std::filesystem::exists(root.HivePath())) hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) hive = MakeMemoryRegistryHive();
  LinuxTelephony tapi(FindProbeLines(root, devDir, sysDir), *hive);
  SystemClock clock;
  const std::vector<SerialLine>& lines = tapi.Lines();
  std::vector<ProbeResult> results = ProbeSerialLines(lines, options, clock, [&](const SerialLine& l) {
    return SerialLineSettings::Parse(tapi.CurrentConfigFor(l.name)).speed;
  });

  std::vector<std::string> added(lines.size());
  if (write) {
    std::vector<SerialLine> modems;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!results[i].modem) continue;
      modems.push_back(ProbedLine(lines[i], results[i]));
      which.push_back(i);
    }
    if (!modems.empty()) {
      auto sections = root.EnsureExists() ? AddSerialLineSections(root, modems) : std::nullopt;
      if (!sections) {
        error = "cannot write " + root.Map(kLinuxLinesIniPath).string();
        return kExitUserError;
      }
      for (std::size_t k = 0; k < which.size(); ++k) added[which[k]] = (*sections)[k];
    }
  }

  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SerialLine& l = lines[i];
    const ProbeResult& r = results[i];
    std::string caps = "[";
    for (const std::string& c : r.capabilities) caps += (caps.size() > 1 ? ", " : "") + JsonString(c);
    caps += "]";
    out += i == 0 ? "\n" : ",\n";
    out += Format(
        "  {\"name\": %s, \"device\": %s, \"modem\": %s, \"answer\": %s, \"speed\": %s, "
        "\"init\": %s, \"identity\": %s, \"model\": %s, \"capabilities\": %s, \"kind\": %s, "
        "\"added\": %s}",
        JsonString(l.name).c_str(), JsonString(l.device.string()).c_str(), r.modem ? "true" : "false",
        JsonString(r.answer).c_str(), r.modem ? std::to_string(r.speed).c_str() : "null", JsonOrNull(r.init).c_str(),
        JsonOrNull(r.identity).c_str(), JsonOrNull(r.model).c_str(), caps.c_str(),
        !r.modem   ? "null"
        : r.mobile ? "\"mobile\""
                   : "\"modem\"",
        JsonOrNull(added[i]).c_str());
  }
  json = out + (lines.empty() ? "]\n" : "\n]\n");
  return kExitOk;
}

bool RunRasDoctor(const std::vector<std::string>& args, int& exitCode) {
  if (args.empty() || args[0] != "doctor") return false;
  if (args.size() == 2 && IsHelp(args[1])) {
    std::fputs(kDoctorUsage, stdout);
    exitCode = kExitOk;
    return true;
  }
  if (args.size() != 1) {
    std::fputs(kDoctorUsage, stderr);
    exitCode = kExitUsage;
    return true;
  }
  const DeviceRoot root = DeviceRoot::FromEnvironment();
  DialCheckPaths paths;
  const std::filesystem::path programs = ReadPppProgramDir(root);
  paths.pppd = programs / "pppd";
  paths.pptp = programs / "pptp";
  std::vector<DialCheck> checks = RunDialChecks(FindSerialLines(root), paths);
  int missing = 0;
  for (const DialCheck& c : checks) {
    const char* mark = c.ok ? "ok     " : c.required ? "MISSING" : "absent ";
    if (!c.ok && c.required) ++missing;
    std::printf("%s %s: %s\n", mark, c.name.c_str(), c.detail.c_str());
  }
  if (ReadDeviceKind(root) != DeviceKind::Linux)
    std::printf("note    device: %s does not say Kind=linux, so this device dials the emulator\n",
                root.Map(kDeviceIniPath).c_str());
  if (missing > 0) {
    exitCode = UserError("ras doctor", Format("%d required piece(s) missing for real dialling", missing));
    return true;
  }
  exitCode = kExitOk;
  return true;
}

}  // namespace corvane::ctl
