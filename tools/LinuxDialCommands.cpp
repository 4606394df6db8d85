// corvane-ctl tapi probe, tapi lines on a Linux device, and ras doctor.
#include "tools/LinuxDialCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "connection/RasErrorNames.h"
#include "platform/remote/PollScheduler.h"
#include "platform/system/Clock.h"
#include "platform/system/ProtectedData.h"

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/remote/linux/LinuxDialDoctor.h"
#include "platform/remote/linux/LinuxTelephony.h"
#include "platform/remote/linux/ModemProbe.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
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

constexpr const char kRasUsage[] =
    "usage: corvane-ctl ras dial NAME [--user U] [--password -] [--domain D] [--hold SECONDS]\n"
    "       corvane-ctl ras hangup HANDLE\n"
    "On a device whose \\Windows\\device.ini says Kind=linux: dials the entry for real\n"
    "(modem, script, pppd) and prints each notification as a JSON line; with --hold\n"
    "keeps the connection that long, then hangs up (--password -: the password is the\n"
    "first line of standard input, never an argument). hangup ends a connection of any\n"
    "process of the device.\n"
    "Exit 0 done, 1 an error (message on standard error), 2 bad usage.\n";

constexpr const char kDoctorUsage[] =
    "usage: corvane-ctl ras doctor\n"
    "Checks what real dialling on this machine needs: kernel PPP support, /dev/ppp,\n"
    "pppd and the user's right to run it (group dip), pppd's password plugin and\n"
    "options, the lock folder, the pptp client (tunnels only) and each serial line's\n"
    "permissions. Prints one line per check and what to do about a missing piece.\n"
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

int RasError(std::uint32_t code) {
  std::string text;
  RasErrorText(static_cast<std::int32_t>(code), text);
  return UserError("ras", text);
}

int RasUsage() {
  std::fputs(kRasUsage, stderr);
  return kExitUsage;
}

// dial and hangup through the Linux backend.
int LinuxRas(const DeviceRoot& root, const std::vector<std::string>& args) {
  if (!root.EnsureExists()) return UserError("ras", "cannot create the device root " + root.Root().string());
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) return UserError("ras", "cannot open the registry hive " + root.HivePath().string());
  SodiumProtectedData protector(SodiumProtectedData::DefaultKeyDir());
  SystemClock clock;
  PollScheduler scheduler(clock);
  LinuxTelephony tapi(FindSerialLines(root), *hive);
  LinuxRemoteAccess::Options options;
  LinuxRemoteAccess ras(root, tapi, *hive, protector, scheduler, options);

  if (args[0] == "hangup") {
    if (args.size() != 2 || args[1].empty() || args[1].size() > 10 ||
        args[1].find_first_not_of("0123456789") != std::string::npos)
      return RasUsage();
    std::uint32_t r = ras.HangUpConnection(static_cast<RasConnHandle>(std::strtoul(args[1].c_str(), nullptr, 10)));
    return r == 0 ? kExitOk : RasError(r);
  }

  if (args.size() < 2 || args.size() % 2 != 0) return RasUsage();
  RasDialParams p;
  SecretText password;
  p.entryName = args[1];
  std::optional<std::uint32_t> hold;
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    if (name == "--user") {
      p.userName = value;
    } else if (name == "--password") {
      int code = kExitOk;
      if (!PasswordArgument("ras", value, password, code)) return code;
    } else if (name == "--domain") {
      p.domain = value;
    } else if (name == "--hold") {
      hold = ParseMs(value);
      if (!hold) return RasUsage();
    } else {
      return RasUsage();
    }
  }
  RasConnHandle handle = 0;
  bool done = false;
  std::uint32_t failure = 0;
  RasNotifier notifier;
  notifier.callback = [&](std::uint32_t state, std::uint32_t error) {
    PrintRasNote(handle, state, error);
    if (error != 0 || state == kRascsConnected) {
      done = true;
      failure = error;
    }
  };
  if (std::uint32_t r = DialWithPassword(ras, p, password, notifier, handle)) return RasError(r);
  // Every phase has its timeout; pppd's negotiation is given two minutes more.
  const std::uint64_t limit = clock.SteadyMs() + options.initTimeoutMs * 2ull + options.dialTimeoutMs +
                              options.scriptTimeoutMs + 120'000;
  while (!done && clock.SteadyMs() < limit) {
    scheduler.RunDue();
    if (!done) clock.Sleep(20);
  }
  if (!done) {
    ras.HangUpConnection(handle);
    return UserError("ras", "the dial did not finish");
  }
  if (failure != 0) return kExitUserError;
  if (hold)
    if (int code = HoldConnection(ras, scheduler, clock, handle, *hold); code != kExitOk) return code;
  if (std::uint32_t r = ras.HangUpConnection(handle)) return RasError(r);
  return kExitOk;
}

}  // namespace

void PrintRasNote(RasConnHandle handle, std::uint32_t state, std::uint32_t error) {
  std::string line = Format("{\"handle\": %u, \"state\": %u, \"stateName\": %s, \"error\": %u", handle, state,
                            JsonString(RasStateName(state)).c_str(), error);
  if (error != 0) {
    std::string text;
    RasErrorText(static_cast<std::int32_t>(error), text);
    line += ", \"errorText\": " + JsonString(text);
  }
  std::printf("%s}\n", line.c_str());
  std::fflush(stdout);
}

bool PasswordArgument(const char* verb, const std::string& value, SecretText& password, int& exitCode) {
  password.Clear();
  if (value != "-") {
    std::fprintf(stderr, "corvane-ctl %s: --password takes only \"-\" (the password on standard input)\n", verb);
    exitCode = kExitUsage;
    return false;
  }
  // A byte at a time, so that no stream buffer keeps a copy. A line that
  // overflows the secret's block holds more than kRasMaxPassword characters
  // of up to four bytes each. A "\r" is held back: one ending the line is
  // not the password's.
  bool tooLong = false;
  bool carriageReturn = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    if (std::exchange(carriageReturn, false) && !password.Append('\r')) {
      tooLong = true;
      break;
    }
    if (c == '\r') {
      carriageReturn = true;
    } else if (!password.Append(c)) {
      tooLong = true;
      break;
    }
  }
  if (tooLong || CharCount(password.View()) > kRasMaxPassword) {
    password.Clear();
    exitCode = UserError(verb, Format("a password holds at most %zu characters", kRasMaxPassword));
    return false;
  }
  return true;
}

std::uint32_t DialWithPassword(RemoteAccessService& ras, RasDialParams& params, const SecretText& password,
                               const RasNotifier& notifier, RasConnHandle& handle) {
  params.password.assign(password.View());
  const std::uint32_t r = ras.Dial(params, notifier, handle);
  WipeString(params.password);
  return r;
}

int HoldConnection(RemoteAccessService& ras, PollScheduler& scheduler, Clock& clock, RasConnHandle handle,
                   std::uint32_t seconds) {
  const std::uint64_t end = clock.SteadyMs() + seconds * 1000ull;
  while (clock.SteadyMs() < end) {
    scheduler.RunDue();
    RasConnStatus status;
    if (ras.GetConnectStatus(handle, status) != 0) return UserError("ras", "the connection was hung up");
    if (status.state != kRascsConnected) {
      PrintRasNote(handle, status.state, status.error);
      ras.HangUpConnection(handle);
      return UserError("ras", "the remote end dropped the line");
    }
    clock.Sleep(50);
  }
  return kExitOk;
}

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

bool RunLinuxRas(const std::vector<std::string>& args, int& exitCode) {
  if (!args.empty() && (args[0] == "dial" || args[0] == "hangup")) {
    const DeviceRoot root = DeviceRoot::FromEnvironment();
    if (ReadDeviceKind(root) != DeviceKind::Linux) return false;
    if (args.size() == 2 && IsHelp(args[1])) {
      std::fputs(kRasUsage, stdout);
      exitCode = kExitOk;
      return true;
    }
    exitCode = LinuxRas(root, args);
    return true;
  }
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
  std::vector<DialCheck> checks = RunDialChecks(FindSerialLines(root));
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
