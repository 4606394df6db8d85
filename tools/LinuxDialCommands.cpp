// corvane-ctl tapi probe, tapi lines on a Linux device, and ras doctor.
#include "tools/LinuxDialCommands.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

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
    "       corvane-ctl tapi probe [--timeout-ms N]\n"
    "lines: the device's line devices as JSON. On a device whose \\Windows\\device.ini\n"
    "says Kind=linux these are the machine's serial lines (/dev/serial/by-id/*,\n"
    "/dev/ttyACM*, /dev/ttyUSB*, and [Line N] sections of \\Windows\\linux.ini) with\n"
    "their device files; otherwise the emulated handheld's lines.\n"
    "probe: sends \"AT\" to each serial line of the machine and reports, as JSON, which\n"
    "answer \"OK\" within the timeout (default 1000 ms per line).\n"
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

int UserError(const char* verb, const std::string& message) {
  std::fprintf(stderr, "corvane-ctl %s: %s\n", verb, message.c_str());
  return kExitUserError;
}

// A non-negative decimal of at most six digits.
std::optional<std::uint32_t> ParseMs(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

int Lines(const DeviceRoot& root) {
  if (!root.EnsureExists()) return UserError("tapi", "cannot create the device root " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("tapi", "cannot open the registry hive " + root.HivePath().string());
  LinuxTelephony tapi(FindSerialLines(root), *hive);
  std::string out = "[";
  for (std::size_t i = 0; i < tapi.Lines().size(); ++i) {
    const SerialLine& l = tapi.Lines()[i];
    out += i == 0 ? "\n" : ",\n";
    out += Format("  {\"index\": %zu, \"name\": %s, \"device\": %s, \"mediaModes\": 16, \"version\": \"0x00020000\", "
                  "\"defaultConfig\": %s, \"config\": %s}",
                  i, JsonString(l.name).c_str(), JsonString(l.device.string()).c_str(),
                  JsonString(SerialLineSettings{}.ToString()).c_str(),
                  JsonString(tapi.CurrentConfig(static_cast<std::uint32_t>(i))).c_str());
  }
  std::printf("%s%s]\n", out.c_str(), tapi.Lines().empty() ? "" : "\n");
  return kExitOk;
}

int Probe(const DeviceRoot& root, std::uint32_t timeoutMs) {
  // Stored settings when the device has a hive; the probe itself needs none.
  std::unique_ptr<RegistryHive> hive;
  if (std::filesystem::exists(root.HivePath())) hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) hive = MakeMemoryRegistryHive();
  LinuxTelephony tapi(FindSerialLines(root), *hive);
  const std::filesystem::path lockDir = SerialPort::DefaultLockDir();
  std::string out = "[";
  for (std::size_t i = 0; i < tapi.Lines().size(); ++i) {
    const SerialLine& l = tapi.Lines()[i];
    ProbeResult r = ProbeSerialLine(l, SerialLineSettings::Parse(tapi.CurrentConfigFor(l.name)), timeoutMs, lockDir);
    out += i == 0 ? "\n" : ",\n";
    out += Format("  {\"name\": %s, \"device\": %s, \"modem\": %s, \"answer\": %s}", JsonString(l.name).c_str(),
                  JsonString(l.device.string()).c_str(), r.modem ? "true" : "false", JsonString(r.answer).c_str());
  }
  std::printf("%s%s]\n", out.c_str(), tapi.Lines().empty() ? "" : "\n");
  return kExitOk;
}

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
    std::optional<std::uint32_t> timeout = 1000;
    if (args.size() == 3 && args[1] == "--timeout-ms") timeout = ParseMs(args[2]);
    else if (args.size() != 1) timeout.reset();
    if (!timeout) {
      std::fputs(kTapiUsage, stderr);
      exitCode = kExitUsage;
      return true;
    }
    exitCode = Probe(root, *timeout);
    return true;
  }
  if (args[0] == "lines" && args.size() == 1 && ReadDeviceKind(root) == DeviceKind::Linux) {
    exitCode = Lines(root);
    return true;
  }
  return false;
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
