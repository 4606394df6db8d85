// corvane-ctl ras: the device's remote access service. dial and hangup go
// through the device's backend (emulated or Linux alike); the other commands
// work on the hive storage both backends keep.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connection/CallLog.h"
#include "connection/RasErrorNames.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/PollScheduler.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"
#include "tools/LinuxDialCommands.h"

namespace corvane::ctl {
namespace {

constexpr const char kUsage[] =
    "usage: corvane-ctl ras COMMAND ...\n"
    "The device's remote access service (entries, dialling, connections): the\n"
    "emulated handheld, or on a device whose \\Windows\\device.ini says Kind=linux\n"
    "the machine's modem, script and pppd.\n"
    "  entries                         the entry names, as JSON\n"
    "  entry NAME                      every field of an entry and its dial parameters, as JSON\n"
    "  new-entry NAME --device NAME [--type TYPE] [--phone N] [--script PATH]\n"
    "            [--options HEX] [--country-id N] [--area-code A]\n"
    "                                  creates or replaces an entry with an otherwise zero\n"
    "                                  record (TYPE modem by default; vpn for a tunnel,\n"
    "                                  whose --phone is the server address)\n"
    "  dial NAME [--user U] [--password -] [--domain D] [--hold SECONDS]\n"
    "       [--apn APN] [--allow-roaming] [--pin-stdin]\n"
    "                                  dials (with the emulator's timing, or for real on\n"
    "                                  a Linux device) and prints each notification as a\n"
    "                                  JSON line; with --hold (0 to 4294967295) keeps the\n"
    "                                  connection that long, then hangs up (--password -:\n"
    "                                  the password is the first line of standard input);\n"
    "                                  SIGTERM, SIGINT or SIGHUP hang the call up (pppd\n"
    "                                  ended, the line hung up, its lock removed), then\n"
    "                                  end the program by that signal; every dial goes to\n"
    "                                  the device's call log, with its own log; on a\n"
    "                                  mobile line (Kind=mobile) the packet context is set\n"
    "                                  to APN first, a roaming network is dialled only with\n"
    "                                  --allow-roaming, and the SIM's PIN is the next line\n"
    "                                  of standard input (--pin-stdin, after the password's)\n"
    "                                  or CORVANE_SIM_PIN, never an argument\n"
    "  connections                     the active connections of every process, as JSON\n"
    "  drop HANDLE                     the remote end drops the line (emulator)\n"
    "  hangup HANDLE                   ends a connection of any process of the device\n"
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

// Every service error gives the same exit code, so only the printed text tells them apart.
int RasError(std::uint32_t code) {
  std::string text;
  RasErrorText(static_cast<std::int32_t>(code), text);
  return UserError(text);
}

// The loop variable is unsigned so that a byte from 0x80 up is not sign-extended: 0xE9 gives "e9",
// not "ffffffe9".
std::string Hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += Format("%02x", c);
  return out;
}

// Signs are refused first because strtoull accepts "-1" and wraps it. errno catches values beyond
// 64 bits and the last comparison those beyond 32, so 4294967296 gives nullopt.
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
    // An option in last place has no value and fails: "dial E --hold" has three words, so at i = 2
    // the value would be word 3. The word after an option is taken as its value even if it looks
    // like an option itself.
    if (std::find(known.begin(), known.end(), words[i]) == known.end() || i + 1 >= words.size()) return false;
    // Duplicates are kept in order. The callers apply them one after the other, so the last one
    // wins.
    options.push_back({words[i], words[i + 1]});
  }
  return true;
}

// The device's services: the emulated one over the hive storage, or for
// dial and hangup the device's own backend.
struct Device {
  DeviceRoot root = DeviceRoot::FromEnvironment();
  std::unique_ptr<RegistryHive> hive;
  SodiumProtectedData protector{SodiumProtectedData::DefaultKeyDir()};
  SystemClock clock;
  PollScheduler scheduler{clock};
  EmulatorConfig config;
  std::unique_ptr<EmulatedRemoteAccess> ras;
  std::unique_ptr<RemoteBackend> backend;

  bool Open(bool throughBackend) {
    if (!root.EnsureExists()) {
      UserError("cannot create the device root " + root.Root().string());
      return false;
    }
    hive = OpenSqliteRegistryHive(root.HivePath());
    if (!hive) {
      UserError("cannot open the registry hive " + root.HivePath().string());
      return false;
    }
    if (throughBackend) {
      backend = std::make_unique<RemoteBackend>(root, *hive, protector, scheduler);
      return true;
    }
    config = EmulatorConfig::Load(root);
    ras = std::make_unique<EmulatedRemoteAccess>(config, *hive, protector, scheduler);
    return true;
  }
};

// One notification of the dial as a JSON line on standard output, flushed.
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

// The password of "--password -": the first line of standard input (without
// its line end; empty at end of input), read into `password` with no other
// copy left behind. A password on the command line would be readable by
// every user of the machine, so any other value is a usage error
// (kExitUsage), and a line of more than kRasMaxPassword characters a user
// error (kExitUserError); either leaves its message on standard error,
// `password` empty and false, with the exit code in `exitCode`.
bool PasswordArgument(const std::string& value, SecretText& password, int& exitCode) {
  password.Clear();
  if (value != "-") {
    std::fputs("corvane-ctl ras: --password takes only \"-\" (the password on standard input)\n", stderr);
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
    exitCode = UserError(Format("a password holds at most %zu characters", kRasMaxPassword));
    return false;
  }
  return true;
}

// The SIM's PIN of a mobile line: with --pin-stdin the next line of
// standard input (after the password's, when that comes from it too),
// else the environment's CORVANE_SIM_PIN, else none. Never an argument: a
// PIN there would be readable by every user of the machine. False, with
// the message on standard error and the exit code in `exitCode`, when
// standard input holds no such line.
bool SimPin(bool fromStdin, SecretText& pin, int& exitCode) {
  pin.Clear();
  if (fromStdin) {
    if (!ReadSecretLine(STDIN_FILENO, pin)) {
      pin.Clear();
      exitCode = UserError("--pin-stdin: no PIN on standard input");
      return false;
    }
    if (!pin.Empty() && pin.View().back() == '\r') pin.SetSize(pin.Size() - 1);
    return true;
  }
  if (const char* env = std::getenv("CORVANE_SIM_PIN"); env && !pin.Assign(env)) {
    exitCode = UserError("CORVANE_SIM_PIN is too long");
    return false;
  }
  return true;
}

// Dials `params` with `password` and `pin` put into it for the Dial only:
// the parameters' copies are wiped as soon as the service returns.
std::uint32_t DialWithPassword(RemoteAccessService& ras, RasDialParams& params, const SecretText& password,
                               const SecretText& pin, const RasNotifier& notifier, RasConnHandle& handle) {
  params.password.assign(password.View());
  params.mobile.pin.assign(pin.View());
  const std::uint32_t r = ras.Dial(params, notifier, handle);
  WipeString(params.password);
  WipeString(params.mobile.pin);
  return r;
}

// The signal that asked a dial to end (SIGTERM, SIGINT, SIGHUP); 0 while none did.
volatile sig_atomic_t endingSignal = 0;

void OnEndingSignal(int signal) { endingSignal = signal; }

// While a dial runs, SIGTERM, SIGINT and SIGHUP only note that the call is
// to end: the dial loops look every 50 ms, hang the call up (pppd ended,
// the line hung up and its lock removed) and then end the program by the
// same signal (EndBySignal).
class EndingSignals {
 public:
  EndingSignals() {
    struct sigaction a {};
    a.sa_handler = OnEndingSignal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &a, &old_[i]);
  }
  ~EndingSignals() {
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
  }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction old_[3];
};

// After the hang-up: the program ends as the signal would have ended it,
// so that its caller sees why.
[[noreturn]] void EndBySignal(int signal) {
  std::fflush(stdout);
  std::fprintf(stderr, "corvane-ctl ras: the call was hung up on signal %d\n", signal);
  struct sigaction a {};
  a.sa_handler = SIG_DFL;
  sigemptyset(&a.sa_mask);
  ::sigaction(signal, &a, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// Runs the scheduler's tasks as they fall due until `done`, an ending
// signal or `untilMs` of the steady clock, sleeping between them at most
// 50 ms at a time.
void RunFor(Device& d, std::uint64_t untilMs, const bool& done) {
  while (!done && endingSignal == 0 && d.clock.SteadyMs() < untilMs) {
    d.scheduler.RunDue();
    if (!done)
      d.clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(d.scheduler.NextDueMs().value_or(50), 50)));
  }
}

// Keeps a connected call `seconds` long. kExitOk when it stayed connected
// (the caller hangs up); otherwise the message is on standard error, a
// dropped line's last notification printed and the call hung up, and
// kExitUserError is returned.
// `traffic` keeps the link's last counters for the call log.
int HoldConnection(Device& d, RemoteAccessService& ras, RasConnHandle handle, std::uint32_t seconds,
                   RasStatistics& traffic) {
  const std::uint64_t end = d.clock.SteadyMs() + seconds * 1000ull;
  while (d.clock.SteadyMs() < end && endingSignal == 0) {
    d.scheduler.RunDue();
    RasConnStatus status;
    if (ras.GetConnectStatus(handle, status) != 0) return UserError("the connection was hung up");
    ras.GetConnectionStatistics(handle, traffic);
    if (status.state != kRascsConnected) {
      PrintRasNote(handle, status.state, status.error);
      ras.HangUpConnection(handle);
      return UserError("the remote end dropped the line");
    }
    d.clock.Sleep(50);
  }
  return kExitOk;
}

int Entries(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::string out = "[";
  bool first = true;
  for (const auto& name : d.ras->EntryNames()) {
    // The separator goes in front of each name but the first, so no entries give "[]" and two give
    // ["A", "B"].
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
  // The first call passes no buffers and only learns the size of the device configuration; the
  // second fills a string of that size.
  std::uint32_t r = d.ras->GetEntryProperties(args[1], nullptr, nullptr, nullptr, &infoSize);
  if (r != 0) return RasError(r);
  std::string info(infoSize, '\0');
  r = d.ras->GetEntryProperties(args[1], &e, nullptr, &info, &infoSize);
  if (r != 0) return RasError(r);
  RasDialParams p;
  bool hasPassword = false;
  d.ras->GetDialParams(args[1], p, hasPassword);

  std::string out = "{\n";
  // No call below passes last as true, because dialParams always follows and needs the comma.
  auto field = [&](const char* name, const std::string& value, bool last = false) {
    out += Format("  \"%s\": %s%s\n", name, value.c_str(), last ? "" : ",");
  };
  field("name", JsonString(args[1]));
  field("size", std::to_string(e.size));
  // Written as a string such as "0x238", since JSON has no hexadecimal numbers.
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
  // The device configuration is raw bytes, not text, so it is shown as two hex digits a byte.
  field("deviceConfig", JsonString(Hex(info)));
  out += "  \"dialParams\": {";
  // The password itself is left out; passwordKept only says whether one is stored.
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
  // Set before the options are applied, so that --type can replace it.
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
      // The value is hexadecimal with or without the prefix: "238" and "0x238" both give 0x238,
      // which is 568. "0x" alone leaves an empty string, which ParseUnsigned refuses.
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
  // Tests that the option was given, not that its value is usable; judging the name is left to the
  // service.
  if (!device) return Usage();
  // Replaces an existing entry of that name. Fields without an option keep the defaults of the
  // fresh RasEntry; they are not merged with the old record.
  if (std::uint32_t r = d.ras->SetEntryProperties(args[1], e, kRasEntrySize, "")) return RasError(r);
  return kExitOk;
}

// A whole decimal of 32 bits: digits only, no sign, no blank.
std::optional<std::uint32_t> ParseDecimal(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

int Dial(Device& d, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  // The flags that take no value; the rest are pairs.
  std::vector<std::string> words(args.begin(), args.begin() + 2);
  bool pinFromStdin = false;
  RasDialParams p;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--allow-roaming") {
      p.mobile.allowRoaming = true;
    } else if (args[i] == "--pin-stdin") {
      pinFromStdin = true;
    } else if (args[i] == "--pin") {
      std::fputs("corvane-ctl ras: the SIM's PIN comes only from standard input (--pin-stdin) or CORVANE_SIM_PIN\n",
                 stderr);
      return kExitUsage;
    } else {
      words.push_back(args[i]);
      if (i + 1 < args.size()) words.push_back(args[++i]);
    }
  }
  std::vector<std::pair<std::string, std::string>> options;
  if (!ParseOptions(words, 2, {"--user", "--password", "--domain", "--hold", "--apn"}, options)) return Usage();
  SecretText password;
  p.entryName = args[1];
  std::optional<std::uint32_t> hold;
  for (const auto& [name, value] : options) {
    if (name == "--apn") {
      p.mobile.apn = value;
    } else if (name == "--user") {
      p.userName = value;
    } else if (name == "--password") {
      int code = kExitOk;
      if (!PasswordArgument(value, password, code)) return code;
    } else if (name == "--domain") {
      p.domain = value;
    } else if (name == "--hold") {
      hold = ParseDecimal(value);
      if (!hold) return Usage();
    }
  }
  SecretText pin;
  if (int code = kExitOk; !SimPin(pinFromStdin, pin, code)) return code;

  RemoteAccessService& ras = d.backend->RemoteAccess();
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
  // The attempt goes to the device's call log as the dialer's do, with the
  // entry's name where theirs have the access point's, and its own log.
  CallLogEntry logged;
  logged.startedAt = static_cast<std::uint64_t>(std::time(nullptr));
  logged.popId = p.entryName;
  RasEntry dialledEntry;
  if (ras.GetEntryProperties(p.entryName, &dialledEntry, nullptr, nullptr, nullptr) == 0)
    logged.dialString = dialledEntry.localPhoneNumber;
  std::uint64_t connectedAtMs = 0;
  RasStatistics traffic;
  // After the hang-up, so that the transcript has the link's last messages.
  auto logCall = [&](const char* result, std::uint32_t error, const char* reason) {
    logged.result = result;
    logged.error = error;
    logged.reason = reason;
    if (connectedAtMs != 0) logged.durationSeconds = (d.clock.SteadyMs() - connectedAtMs) / 1000;
    logged.bytesSent = traffic.bytesSent;
    logged.bytesReceived = traffic.bytesReceived;
    if (handle != 0) logged.transcript = ras.TakeCallTranscript(handle);
    const CallLog log(CallLog::DevicePath(d.root));
    if (!log.Append(logged))
      std::fprintf(stderr, "corvane-ctl ras: cannot write the call log %s\n", log.Path().c_str());
  };
  EndingSignals signals;
  if (std::uint32_t r = DialWithPassword(ras, p, password, pin, notifier, handle)) {
    logCall("failed", r, "");
    return RasError(r);
  }

  // Every phase of either backend has its timeout; a minute more for a busy machine.
  RunFor(d, d.clock.SteadyMs() + d.backend->DialBoundMs() + 60'000, done);
  if (endingSignal != 0) {
    ras.HangUpConnection(handle);
    logCall("cancelled", 0, "signal");
    EndBySignal(endingSignal);
  }
  // A failed connection stays listed until its owner hangs it up.
  if (!done) {
    ras.HangUpConnection(handle);
    logCall("cancelled", 0, "timeout");
    return UserError("the dial did not finish");
  }
  if (failure != 0) {
    ras.HangUpConnection(handle);
    logCall("failed", failure, "");
    return kExitUserError;
  }

  connectedAtMs = d.clock.SteadyMs();
  ras.GetConnectionStatistics(handle, traffic);
  if (hold) {
    if (int code = HoldConnection(d, ras, handle, *hold, traffic); code != kExitOk) {
      logCall("connected", 0, "terminated");
      return code;
    }
  }
  const int signal = endingSignal;
  ras.GetConnectionStatistics(handle, traffic);
  const std::uint32_t hungUp = ras.HangUpConnection(handle);
  logCall("connected", 0, signal != 0 ? "signal" : "user");
  if (hungUp != 0 && signal == 0) return RasError(hungUp);
  if (signal != 0) EndBySignal(signal);
  return kExitOk;
}

int Connections(Device& d, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  // A Linux call whose dialer was killed is brought up to date from its pppd's files.
  if (ReadDeviceKind(d.root) == DeviceKind::Linux) {
    RemoteBackend backend(d.root, *d.hive, d.protector, d.scheduler);
    if (LinuxRemoteAccess* remote = backend.LinuxRemote()) remote->AdoptOrphans();
  }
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
  std::uint32_t r = args[0] == "drop" ? d.ras->DropConnection(*h) : d.backend->RemoteAccess().HangUpConnection(*h);
  return r == 0 ? kExitOk : RasError(r);
}

int Run(const std::vector<std::string>& args) {
  if (int code = 0; RunRasDoctor(args, code)) return code;
  if (args.empty()) return Usage();
  if (IsHelp(args[0]) || (args.size() >= 2 && IsHelp(args[1]))) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  using Command = int (*)(Device&, const std::vector<std::string>&);
  struct Named {
    const char* name;
    Command run;
    bool throughBackend;  // the device's own kind, not the emulator's store alone
  };
  const Named commands[] = {
      {"entries", &Entries, false},         {"entry", &Entry, false},
      {"new-entry", &NewEntry, false},      {"dial", &Dial, true},
      {"connections", &Connections, false}, {"drop", &HandleCommand, false},
      {"hangup", &HandleCommand, true},
  };
  for (const auto& c : commands) {
    if (args[0] != c.name) continue;
    Device d;
    if (!d.Open(c.throughBackend)) return kExitUserError;
    return c.run(d, args);
  }
  std::fprintf(stderr, "corvane-ctl ras: unknown command '%s'\n", args[0].c_str());
  return Usage();
}

CtlVerbRegistration reg({"ras", "entries, dialling and connections of the emulated handheld", &Run});

}  // namespace
}  // namespace corvane::ctl
