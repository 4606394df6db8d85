#include "platform/remote/linux/LinuxRemoteAccess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/remote/CallTranscript.h"
#include "platform/remote/LineDialingLocation.h"
#include "platform/remote/RasConnectionRecord.h"
#include "platform/remote/RasErrors.h"
#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/TelephonyService.h"
#include "platform/remote/linux/ChatScript.h"
#include "platform/remote/linux/ConnectHandoff.h"
#include "platform/remote/linux/ModemSession.h"
#include "platform/remote/linux/PppdCallProgress.h"
#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/linux/PppdOptions.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/remote/linux/PppdProcess.h"
#include "platform/remote/linux/SerialModemLine.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

constexpr int kPasswordFd = 3;  // where pppd finds the password pipe
// pppd holding its own line gets this much longer to end on SIGTERM, so that
// it removes its lock itself (see the pppd words of such a call).
constexpr std::uint32_t kOwnLineGraceMs = 2000;

std::uint32_t Dword(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsDword().value_or(0) : 0;
}
std::string Text(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsString().value_or("") : "";
}

// A number the modem dials: digits and the dial modifiers, nothing that
// could end the command or start another.
bool IsSafeDialNumber(std::string_view n) {
  if (n.empty()) return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= '0' && c <= '9') || std::strchr("*#,+WwPpTt!@ ()-", c) != nullptr;
  });
}

void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

// ---- the worker -----------------------------------------------------------

struct LinuxRemoteAccess::MobileStatusBox {
  std::mutex mutex;
  std::optional<RasMobileStatus> value;

  void Set(const RasMobileStatus& s) {
    std::lock_guard<std::mutex> lock(mutex);
    value = s;
  }
  std::optional<RasMobileStatus> Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return value;
  }
};

struct LinuxRemoteAccess::Worker {
  enum class Kind { State, PppdStarted, Failed, Ended };
  struct Event {
    Kind kind;
    std::uint32_t state = 0;
    std::uint32_t error = 0;
    pid_t pid = 0;
  };

  // What the call needs; fixed before the thread starts.
  bool tunnel = false;
  std::filesystem::path device;
  SerialLineSettings settings;
  std::string number;
  bool pulse = false;
  // A modem of a mobile network: the SIM, the registration and the packet
  // context before a plain "ATD". The PIN stays in this process.
  bool mobile = false;
  RasMobileDial mobileDial;
  std::shared_ptr<MobileStatusBox> mobileStatus;
  // The modem's second port, read during the call (StatusReader).
  std::filesystem::path statusDevice;
  int kickRead = -1;
  int kickWrite = -1;
  std::thread statusThread;
  bool pppdLocks = false;
  // The peers file runs corvane-connect: pppd holds the line from the start
  // and the modem phase runs on it (ConnectHandoff.h).
  bool onPppdLine = false;
  std::optional<ChatScript> script;
  ChatScript::Values scriptValues;
  std::filesystem::path pppd;
  std::vector<std::string> pppdArgs;
  std::string password;
  Options options;
  SystemClock clock;
  std::shared_ptr<CallTranscript> transcript = std::make_shared<CallTranscript>();

  std::mutex mutex;
  std::deque<Event> events;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stopping{false};
  std::thread thread;

  ~Worker() {
    Stop();
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
    if (kickRead >= 0) ::close(kickRead);
    if (kickWrite >= 0) ::close(kickWrite);
    Wipe(password);
    Wipe(scriptValues.password);
    Wipe(mobileDial.pin);
  }

  void Push(Event e) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(e);
  }
  // The link's interface as pppd named it (empty until then).
  std::string linkInterface;
  void SetInterface(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    linkInterface = name;
  }
  std::string Interface() {
    std::lock_guard<std::mutex> lock(mutex);
    return linkInterface;
  }
  std::deque<Event> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(events, {});
  }
  void Start() { thread = std::thread([this] { Run(); }); }
  // Ends the call (pppd included) and waits for the thread.
  void Stop() {
    if (!stopping.exchange(true) && wakeWrite >= 0) {
      char c = 1;
      [[maybe_unused]] auto n = ::write(wakeWrite, &c, 1);
    }
    if (thread.joinable()) thread.join();
    if (statusThread.joinable()) statusThread.join();
  }

  // Reads the network status on the status port each time it is kicked,
  // until the call is stopped. The port (locked as any line) is opened at
  // the first read and kept for the call; a read that fails closes it, and
  // the next kick opens it again. Nothing of it goes to the call's log,
  // which is the data line's.
  void StartStatusReader() {
    if (statusDevice.empty() || statusThread.joinable()) return;
    int kick[2];
    if (::pipe2(kick, O_CLOEXEC | O_NONBLOCK) != 0) return;
    kickRead = kick[0];
    kickWrite = kick[1];
    statusThread = std::thread([this] { ReadStatus(); });
  }
  void KickStatusReader() {
    if (kickWrite < 0) return;
    char c = 1;
    [[maybe_unused]] auto n = ::write(kickWrite, &c, 1);
  }
  void ReadStatus() {
    SystemClock statusClock;
    std::unique_ptr<SerialPort> port;
    for (;;) {
      pollfd p[2] = {{kickRead, POLLIN, 0}, {wakeRead, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (p[1].revents & POLLIN) return;
      for (char buf[16]; ::read(kickRead, buf, sizeof buf) > 0;) {
      }
      if (!port) {
        SerialPort::OpenError error;
        port = SerialPort::Open(statusDevice, options.lockDir, error);
        if (port && !port->Configure(115200, SerialLineSettings::Flow::None)) port.reset();
        if (!port) continue;
      }
      SerialModemLine line(*port, statusClock, wakeRead);
      ModemSession session(line, statusClock);
      RasMobileStatus status = mobileStatus->Get().value_or(RasMobileStatus{});
      std::uint32_t error = 0;
      const std::optional<int> stat = session.QueryRegistration(options.initTimeoutMs, error);
      if (error == 0) {
        if (stat == 1 || stat == 5) status.roaming = stat == 5;
        error = session.ReadNetwork(options.initTimeoutMs, status);
      }
      if (error == ModemSession::kCancelled) return;
      if (error) {
        port.reset();
        continue;
      }
      mobileStatus->Set(status);
    }
  }
  bool Stopped() const { return stopping.load(); }

  void Run() {
    std::uint32_t state = kRascsOpenPort;
    std::optional<Event> last = RunCall(state);
    // The line is closed (DTR dropped, lock released) before the final word.
    if (last && !Stopped()) Push(*last);
  }

  // nullopt when hung up meanwhile.
  std::optional<Event> RunCall(std::uint32_t& state) {
    auto step = [&](std::uint32_t s) {
      state = s;
      Push({Kind::State, s});
    };
    auto fail = [&](std::uint32_t error) -> std::optional<Event> {
      if (error == ModemSession::kCancelled || Stopped()) return std::nullopt;
      transcript->Note(Format("the call failed with error %u", error));
      return Event{Kind::Failed, state, error};
    };

    step(kRascsOpenPort);
    if (!tunnel && onPppdLine) {
      std::optional<Event> end = RunOnPppdLine(state, step, fail);
      // pppd has been reaped; one that had to be killed left its lock behind.
      SerialPort::RemoveStaleLock(device, options.lockDir);
      return end;
    }
    std::unique_ptr<SerialPort> port;
    if (!tunnel) {
      SerialPort::OpenError openError;
      port = SerialPort::Open(device, options.lockDir, openError);
      if (!port)
        return fail(openError == SerialPort::OpenError::NoDevice ? kRasErrDeviceDoesNotExist : kRasErrPortNotAvailable);
      if (!port->Configure(settings.speed, settings.flow)) return fail(kRasErrPortNotAvailable);
      SerialModemLine modemLine(*port, clock, wakeRead);
      if (std::uint32_t r = ModemPhase(modemLine, step)) return fail(r);
    } else {
      step(kRascsPortOpened);
      step(kRascsConnectDevice);
    }
    if (port && pppdLocks) port->ReleaseLock();
    return RunPppd(state, step, fail, port ? port->Fd() : -1);
  }

  // The modem phase as pppd's connect program: pppd opens, locks and sets up
  // the line, its connect program hands the line over, the modem phase and
  // the script run on it as on a line of our own (the same states and
  // errors), and pppd takes the connected line at once, with nothing the
  // provider sent meanwhile discarded by its setting the line up.
  template <typename Step, typename Fail>
  std::optional<Event> RunOnPppdLine(std::uint32_t& state, Step step, Fail fail) {
    std::error_code ec;
    if (!std::filesystem::exists(device, ec)) return fail(kRasErrDeviceDoesNotExist);
    if (SerialPort::LockedByOther(device, options.lockDir)) return fail(kRasErrPortNotAvailable);
    std::unique_ptr<ConnectHandoff> handoff = ConnectHandoff::Listen(device);
    if (!handoff) return fail(kRasErrPortNotAvailable);  // another call of this user waits for the line
    std::unique_ptr<PppdProcess> process =
        PppdProcess::Start(pppd, pppdArgs, password, kPasswordFd, options.killAfterMs + kOwnLineGraceMs, clock);
    Wipe(password);
    if (!process) return fail(kRasErrRasmanCannotInitialize);
    Push({Kind::PppdStarted, 0, 0, process->Pid()});
    transcript->Note(Format("pppd started (process %d)", static_cast<int>(process->Pid())));

    std::string early;  // pppd's output before the line came
    int lineFd = -1;
    bool outputEnded = false;
    while (lineFd < 0 && !outputEnded) {
      pollfd p[3] = {{handoff->Fd(), POLLIN, 0}, {process->OutputFd(), POLLIN, 0}, {wakeRead, POLLIN, 0}};
      if (::poll(p, 3, -1) < 0) {
        if (errno == EINTR) continue;
        outputEnded = true;
        break;
      }
      if (p[2].revents & POLLIN) return std::nullopt;  // pppd is ended with the process
      if (p[0].revents & POLLIN) lineFd = handoff->AcceptLine();
      if (lineFd < 0 && (p[1].revents & (POLLIN | POLLHUP))) {
        char buf[1024];
        ssize_t n = ::read(process->OutputFd(), buf, sizeof buf);
        if (n > 0) early.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) outputEnded = true;
      }
    }
    if (lineFd < 0) {
      // pppd ended before its connect program called (the line locked, its
      // options refused): its status says why, as for a pppd started later.
      PppdCallProgress progress(false, state);
      progress.Feed(early);
      progress.EndOfOutput();
      transcript->Output("pppd", early);
      transcript->EndOutput("pppd");
      process->CloseOutput();
      const int status = process->Reap(wakeRead);
      if (Stopped()) return std::nullopt;
      return fail(progress.Error(status, false, true));
    }
    std::unique_ptr<SerialPort> port = SerialPort::Adopt(lineFd, device);
    std::uint32_t r = 0;
    {
      SerialModemLine modemLine(*port, clock, wakeRead);
      r = ModemPhase(modemLine, step);
    }
    handoff->Finish(r == 0);
    handoff.reset();
    if (r != 0) {
      // The connect program failed: pppd hangs up and removes its lock, then the final word.
      int status = 0;
      process->CloseOutput();
      if (r != ModemSession::kCancelled && !process->WaitExit(options.killAfterMs, wakeRead, status))
        process->Terminate();
      return fail(r);
    }
    return RunPppd(state, step, fail, port->Fd(), std::move(process), early);
  }

  // The modem phase on an open line, the same on the dialer's line and on
  // pppd's: the modem initialised, a mobile line's SIM, network and packet
  // context, the dial, the login script. 0 once connected (and logged in),
  // else the call's error at the state reached.
  template <typename Step>
  std::uint32_t ModemPhase(ModemLine& modemLine, Step step) {
    ModemSession modem(modemLine, clock);
    modem.SetTranscript(transcript.get());
    if (std::uint32_t r = modem.Initialize(settings.init, options.initTimeoutMs)) return r;
    step(kRascsPortOpened);
    if (mobile) {
      ModemSession::MobileTimeouts timeouts;
      timeouts.commandMs = options.initTimeoutMs;
      timeouts.simReadyMs = options.simReadyTimeoutMs;
      timeouts.searchMs = options.searchTimeoutMs;
      const std::uint32_t r =
          modem.PrepareMobile(mobileDial, timeouts, [this](const RasMobileStatus& s) { mobileStatus->Set(s); });
      Wipe(mobileDial.pin);
      if (r) return r;
    }
    step(kRascsConnectDevice);
    std::string connectLine;
    const std::uint32_t dialled = mobile ? modem.DialMobile(number, options.dialTimeoutMs, connectLine)
                                         : modem.Dial(number, pulse, options.dialTimeoutMs, connectLine);
    if (dialled) return dialled;
    step(kRascsDeviceConnected);
    step(kRascsAllDevicesConnected);
    if (script) {
      // The script's exchange carries the login: only its end is noted.
      const std::uint32_t r = script->Run(modemLine, clock, modem.TakePending(), scriptValues, options.scriptTimeoutMs);
      Wipe(scriptValues.password);
      transcript->Note(r == 0 ? "the login script ran to its end" : "the login script did not run to its end");
      if (r) return r == ModemSession::kCancelled ? r : kRasErrUnrecognizedResponse;
    }
    return 0;
  }

  template <typename Step, typename Fail>
  // `lineFd`, when not -1, is the connected line: its hang-up (the carrier
  // lost) ends the call even when pppd does not see it. `started` is a pppd
  // already running on the line, `early` what it has said so far.
  std::optional<Event> RunPppd(std::uint32_t& state, Step step, Fail fail, int lineFd,
                               std::unique_ptr<PppdProcess> started = nullptr, const std::string& early = "") {
    std::unique_ptr<PppdProcess> process = std::move(started);
    if (!process) {
      process = PppdProcess::Start(pppd, pppdArgs, password, kPasswordFd, options.killAfterMs, clock);
      Wipe(password);
      if (!process) return fail(kRasErrRasmanCannotInitialize);
      Push({Kind::PppdStarted, 0, 0, process->Pid()});
      transcript->Note(Format("pppd started (process %d)", static_cast<int>(process->Pid())));
    }

    PppdCallProgress progress(tunnel, state);
    auto reached = [&](const std::vector<std::uint32_t>& states) {
      if (!states.empty() && !progress.Interface().empty()) SetInterface(progress.Interface());
      for (std::uint32_t s : states) step(s);
    };
    if (!early.empty()) {
      transcript->Output("pppd", early);
      reached(progress.Feed(early));
    }
    bool lineLost = false;
    for (;;) {
      pollfd p[3] = {{process->OutputFd(), POLLIN, 0}, {wakeRead, POLLIN, 0}, {lineFd, 0, 0}};
      if (::poll(p, lineFd >= 0 ? 3 : 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (p[1].revents & POLLIN) break;
      if (lineFd >= 0 && (p[2].revents & (POLLHUP | POLLERR))) {
        lineLost = true;
        break;
      }
      char buf[1024];
      ssize_t n = ::read(process->OutputFd(), buf, sizeof buf);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        reached(progress.EndOfOutput());
        break;
      }
      transcript->Output("pppd", std::string_view(buf, static_cast<std::size_t>(n)));
      reached(progress.Feed(std::string_view(buf, static_cast<std::size_t>(n))));
    }
    int status = 0;
    bool endedItself = true;
    if (lineLost) {
      endedItself = process->WaitExit(options.killAfterMs, wakeRead, status);
      if (!endedItself) status = process->Terminate();
    } else {
      status = process->Reap(wakeRead);
    }
    // pppd's last words (why it ended) are for the call's log only: the
    // call's states and error stay as its output up to here made them.
    for (char buf[1024];;) {
      pollfd p{process->OutputFd(), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
      const ssize_t n = ::read(process->OutputFd(), buf, sizeof buf);
      if (n <= 0) break;
      transcript->Output("pppd", std::string_view(buf, static_cast<std::size_t>(n)));
    }
    transcript->EndOutput("pppd");
    process->CloseOutput();
    if (lineLost) transcript->Note("the line hung up");
    if (WIFEXITED(status)) transcript->Note(Format("pppd ended with exit status %d", WEXITSTATUS(status)));
    else if (WIFSIGNALED(status)) transcript->Note(Format("pppd ended on signal %d", WTERMSIG(status)));
    if (Stopped()) return std::nullopt;
    const std::uint32_t error = progress.Error(status, lineLost, endedItself);
    if (!progress.Connected()) return fail(error);
    return Event{Kind::Ended, kRascsDisconnected, error};
  }
};

// ---- the service ----------------------------------------------------------

LinuxRemoteAccess::LinuxRemoteAccess(const DeviceRoot& root, LinuxTelephony& telephony, RegistryHive& hive,
                                     ProtectedData& protectedData, Scheduler& scheduler, Options options,
                                     ProcessIdentity self, RasStore::AliveProbe alive)
    : root_(root),
      telephony_(telephony),
      hive_(hive),
      scheduler_(scheduler),
      options_(std::move(options)),
      self_(self),
      alive_(alive),
      store_(hive, protectedData, self, std::move(alive)) {}

LinuxRemoteAccess::~LinuxRemoteAccess() {
  std::vector<RasConnHandle> own;
  for (const auto& [h, call] : calls_) own.push_back(h);
  for (RasConnHandle h : own) StopCall(h);
  for (RasConnHandle h : std::vector<RasConnHandle>(owned_)) RemoveRecord(h);
}

std::uint32_t LinuxRemoteAccess::SetDialParams(const RasDialParams& params, bool keepPassword) {
  return store_.SetDialParams(params, keepPassword);
}
std::uint32_t LinuxRemoteAccess::GetEntryProperties(std::string_view entryName, RasEntry* entry,
                                                    std::uint32_t* entrySize, std::string* deviceInfo,
                                                    std::uint32_t* deviceInfoSize) {
  return store_.GetEntryProperties(entryName, entry, entrySize, deviceInfo, deviceInfoSize);
}
std::uint32_t LinuxRemoteAccess::SetEntryProperties(std::string_view entryName, const RasEntry& entry,
                                                    std::uint32_t entrySize, std::string_view deviceInfo) {
  return store_.SetEntryProperties(entryName, entry, entrySize, deviceInfo);
}
std::uint32_t LinuxRemoteAccess::DeleteEntry(std::string_view entryName) { return store_.DeleteEntry(entryName); }
std::uint32_t LinuxRemoteAccess::EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                                 std::uint32_t& count) {
  AdoptOrphans();
  return store_.EnumConnections(room, neededBytes, count);
}

void LinuxRemoteAccess::AdoptOrphans() {
  std::vector<std::pair<std::uint32_t, std::string>> pidFiles;  // pppd's id, its interface
  bool listed = false;
  for (const RasStore::ConnectionInfo& c : store_.Connections()) {
    if (c.over != 0 || calls_.count(c.handle)) continue;
    const std::string key = RasConnectionKey(c.handle);
    ProcessIdentity owner;
    owner.pid = Dword(hive_, key, "OwnerPid");
    owner.startToken = Text(hive_, key, "OwnerStart");
    const std::uint32_t pppd = Dword(hive_, key, "PppdPid");
    if (pppd == 0 || (owner.pid == self_.pid && owner.startToken == self_.startToken) || alive_(owner)) continue;
    if (c.status.state == kRascsConnected || c.status.state == kRascsDisconnected || c.status.error != 0) continue;
    if (!listed) {
      listed = true;
      std::error_code ec;
      for (const auto& f : std::filesystem::directory_iterator(options_.pppdRunDir, ec)) {
        const std::string name = f.path().filename().string();
        if (name.rfind("ppp", 0) != 0 || f.path().extension() != ".pid") continue;
        std::string text;
        if (!ReadFileBytes(f.path(), text)) continue;
        const std::string stem = f.path().stem().string();
        // A plain interface name only: it becomes a path below sysNetDir.
        if (stem.size() < 4 || stem.find_first_not_of("0123456789", 3) != std::string::npos) continue;
        pidFiles.push_back({static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10)), stem});
      }
    }
    for (const auto& [pid, name] : pidFiles) {
      if (pid != pppd) continue;
      std::string flags;
      if (!ReadFileBytes(options_.sysNetDir / name / "flags", flags)) break;
      if ((std::strtoul(flags.c_str(), nullptr, 16) & 0x1) == 0) break;  // IFF_UP: the link is up
      RegistryHive::Transaction t(hive_);
      hive_.SetValue(key, "Interface", RegValue::String(name));
      hive_.SetValue(key, "State", RegValue::Dword(kRascsConnected));
      t.Commit();
      break;
    }
  }
}
std::uint32_t LinuxRemoteAccess::GetConnectStatus(RasConnHandle handle, RasConnStatus& status) {
  return store_.GetConnectStatus(handle, status);
}

std::uint32_t LinuxRemoteAccess::GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) {
  RasConnStatus status;
  if (store_.GetConnectStatus(handle, status) != 0 || status.state != kRascsConnected) return kRasErrNoConnection;
  auto value = hive_.QueryValue(RasConnectionKey(handle), "Interface");
  std::optional<std::string> name = value ? value->AsString() : std::nullopt;
  if (!name || name->empty()) return kRasErrNoConnection;
  auto counter = [&](const char* file, std::uint64_t& out) {
    std::string text;
    if (!ReadFileBytes(options_.sysNetDir / *name / "statistics" / file, text)) return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
  };
  RasStatistics s;
  if (!counter("tx_bytes", s.bytesSent) || !counter("rx_bytes", s.bytesReceived)) return kRasErrNoConnection;
  stats = s;
  return 0;
}

bool LinuxRemoteAccess::MayRun(const std::filesystem::path& program) {
  std::error_code ec;
  return !program.empty() && std::filesystem::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0;
}

std::string LinuxRemoteAccess::StoredPassword(std::string_view entryName) {
  return store_.StoredPassword(entryName).value_or("");
}

std::uint32_t LinuxRemoteAccess::Dial(const RasDialParams& params, const RasNotifier& notifier,
                                      RasConnHandle& handle) {
  handle = 0;
  if (params.size != kRasDialParamsSize) return kRasErrInvalidSize;
  RasEntry entry;
  std::uint32_t infoSize = 0;
  if (std::uint32_t r = store_.GetEntryProperties(params.entryName, nullptr, nullptr, nullptr, &infoSize)) return r;
  std::string info(infoSize, '\0');
  if (std::uint32_t r = store_.GetEntryProperties(params.entryName, &entry, nullptr, &info, &infoSize)) return r;

  auto worker = std::make_shared<Worker>();
  worker->options = options_;
  worker->tunnel = IsTunnelEntry(entry);
  const std::string number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
  std::string dialled = number;  // a tunnel's server address stays as it is
  std::vector<RasStore::ConnectionInfo> live = store_.Connections();
  RasConnHandle over = 0;
  std::string deviceType;
  std::string deviceName;
  PppdLink link;
  link.lcpEcho = ReadLcpEcho(root_);
  if (!worker->tunnel && params.idleMinutes > 0) link.idleSeconds = params.idleMinutes * ReadIdleMinuteSeconds(root_);

  if (worker->tunnel) {
    // A tunnel runs over the newest connected dial-up link.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
      if (it->over == 0 && it->status.state == kRascsConnected) {
        over = it->handle;
        break;
      }
    }
    if (over == 0) return kRasErrNoConnection;
    // The server address stands in a command line that a shell runs.
    if (!IsSafeTunnelServer(number)) return kRasErrBadPhoneNumber;
    // The server is fixed in the peers file root installed: another one needs a new install.
    if (PeerTunnelServer(options_.peersDir / kTunnelPeer) != number) return kRasErrRasmanCannotInitialize;
    deviceType = kRasDeviceTypeVpn;
    deviceName = entry.deviceName.empty() ? RasStore::kTunnelDeviceName : entry.deviceName;
  } else {
    if (!EqualsNoCase(entry.deviceType, kRasDeviceTypeModem) && !EqualsNoCase(entry.deviceType, kRasDeviceTypeIsdn))
      return kRasErrDeviceTypeDoesNotExist;
    std::optional<SerialLine> line = telephony_.LineNamed(entry.deviceName);
    if (!line) return kRasErrDeviceDoesNotExist;
    for (const auto& c : live)
      if (c.over == 0 && c.status.deviceName == FirstChars(entry.deviceName, kRasMaxStatusDeviceName))
        return kRasErrPortNotAvailable;
    // A modem of a mobile network dials its packet service ("*99#"): no
    // dialing location, no tone or pulse. Otherwise the line is dialled
    // through the platform's dialing location.
    worker->mobile = line->kind == kLineKindMobile;
    const std::optional<LineDialingLocation> location = worker->mobile ? std::nullopt : ReadLineDialingLocation(hive_);
    if (location) dialled = ApplyDialingLocation(*location, number);
    // The number goes into the modem's command line, and so does the APN.
    if (!IsSafeDialNumber(dialled)) return kRasErrBadPhoneNumber;
    if (worker->mobile && !params.mobile.apn.empty() && !ModemSession::IsSafeApn(params.mobile.apn))
      return kRasErrBadPhoneNumber;
    if (worker->mobile) {
      worker->mobileDial = params.mobile;
      worker->mobileStatus = std::make_shared<MobileStatusBox>();
      worker->statusDevice = line->statusDevice;
    }
    std::string config = varblock::ConfigString(info);
    if (config.empty()) config = telephony_.CurrentConfigFor(line->name);
    worker->settings = SerialLineSettings::Parse(config);
    worker->device = line->device;
    worker->number = dialled;
    worker->pulse = location && location->pulse;
    // The peers file's "nolock" (root's, read last) holds over the
    // distribution's "lock": the line's lock stays the dialer's.
    worker->pppdLocks = !PppdOptionsFileHas(options_.peersDir / kDialPeer, "nolock") &&
                        (PppdOptionsFileHas(options_.pppOptionsFile, "lock") ||
                         PppdOptionsFileHas(options_.peersDir / kDialPeer, "lock"));
    worker->onPppdLine = PeerHasConnectProgram(options_.peersDir / kDialPeer);
    link.tty = line->device.string();
    link.speed = worker->settings.speed;
    link.flow = worker->settings.flow;
    deviceType = kRasDeviceTypeModem;
    deviceName = entry.deviceName;
  }

  worker->pppd = options_.pppdProgram.empty() ? ReadPppProgramDir(root_) / "pppd" : options_.pppdProgram;
  if (!MayRun(worker->pppd)) return kRasErrRasmanCannotInitialize;

  RasDialParams stored;
  bool hasPassword = false;
  store_.GetDialParams(params.entryName, stored, hasPassword);
  const std::string userName = params.userName.empty() ? stored.userName : params.userName;
  std::string password = params.password.empty() ? StoredPassword(params.entryName) : params.password;
  // The record's password field; pppd's pipe is sized for no more.
  if (CharCount(password) > kRasMaxPassword) {
    Wipe(password);
    return kRasErrInvalidSize;
  }

  if (!worker->tunnel && !entry.script.empty()) {
    std::string text;
    if (!ReadFileBytes(root_.Map(entry.script), text)) return kRasErrFileCouldNotBeOpened;
    std::string error;
    worker->script = ChatScript::Parse(text, error);
    if (!worker->script) {
      // Refused before anything is dialled, and the provider can see why.
      DefaultDiagnostics().Line(Format("dial-up script %s cannot be run: %s", entry.script.c_str(), error.c_str()));
      Wipe(password);
      return kRasErrUnrecognizedResponse;
    }
    worker->scriptValues = {dialled, userName, password};
  }
  worker->pppdArgs = BuildPppdArguments(entry, userName, kPasswordFd, link);
  // pppd holds the line from the start: the lock is its own. (After the
  // connect program pppd waits up to its connect-delay, a second, for the
  // provider to speak first, which a provider does at once; speaking first
  // itself, it may lose its request to a provider not yet listening.)
  // The lock is root's file in a sticky folder, which only pppd can remove:
  // a pppd killed at hang-up would leave it. So pppd sends one terminate
  // request (a silent provider costs one restart time, 3 s, not two), then
  // lowers DTR for a second, and is given kOwnLineGraceMs more than other
  // pppd runs before it is killed.
  if (worker->onPppdLine)
    for (const char* w : {"lock", "lcp-max-terminate", "1"}) worker->pppdArgs.push_back(w);
  worker->password = std::move(password);
  Wipe(password);

  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return kRasErrRasmanCannotInitialize;
  worker->wakeRead = wake[0];
  worker->wakeWrite = wake[1];

  // The record exists from the start, so that other processes see the call.
  const RasConnHandle h = AddConnectionRecord(hive_, self_, params.entryName, deviceType, deviceName, over, dialled);
  if (h == 0) return kRasErrCannotWritePhonebook;

  handle = h;
  owned_.push_back(h);
  // The logs of ended calls that nobody took are not kept for ever.
  for (auto it = transcripts_.begin(); transcripts_.size() >= kKeptTranscripts && it != transcripts_.end();)
    it = calls_.count(it->first) ? std::next(it) : transcripts_.erase(it);
  transcripts_[h] = worker->transcript;
  if (worker->mobileStatus) mobileStatus_[h] = worker->mobileStatus;
  Call call;
  call.notifier = notifier;
  call.worker = worker;
  call.pump = scheduler_.Schedule(options_.pollMs, [this, h] { Pump(h); });
  calls_.emplace(h, std::move(call));
  worker->Start();
  return 0;
}

void LinuxRemoteAccess::Pump(RasConnHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  it->second.pump = 0;
  const std::string key = RasConnectionKey(handle);
  if (!hive_.OpenKey(key, false)) {  // hung up by another process
    StopCall(handle);
    mobileStatus_.erase(handle);
    return;
  }
  std::shared_ptr<Worker> worker = it->second.worker;
  for (const Worker::Event& e : worker->Take()) {
    const RasNotifier notifier = calls_.at(handle).notifier;  // a handler may hang up
    switch (e.kind) {
      case Worker::Kind::PppdStarted: {
        // Only an identity that survives a reuse of the id may be signalled later.
        ProcessIdentity pppd = ProcessIdentity::Of(static_cast<std::uint32_t>(e.pid));
        if (!pppd.startToken.empty()) {
          hive_.SetValue(key, "PppdPid", RegValue::Dword(pppd.pid));
          hive_.SetValue(key, "PppdStart", RegValue::String(pppd.startToken));
        }
        continue;
      }
      case Worker::Kind::State:
        if (e.state == kRascsConnected) {
          if (std::string name = worker->Interface(); !name.empty())
            hive_.SetValue(key, "Interface", RegValue::String(name));
          // The network is read on the modem's second port while the link is up.
          if (!worker->statusDevice.empty() && calls_.at(handle).statusRead == 0) {
            worker->StartStatusReader();
            calls_.at(handle).statusRead =
                scheduler_.Schedule(options_.statusIntervalMs, [this, handle] { ReadStatusPort(handle); });
          }
        }
        hive_.SetValue(key, "State", RegValue::Dword(e.state));
        NotifyRasEvent(notifier, e.state, 0);
        break;
      case Worker::Kind::Failed: {
        EraseCall(handle);  // the worker has finished: its thread joins at once
        // The failed call stays listed, with its state and error, until hung up.
        RegistryHive::Transaction t(hive_);
        hive_.SetValue(key, "State", RegValue::Dword(e.state));
        hive_.SetValue(key, "Error", RegValue::Dword(e.error));
        t.Commit();
        NotifyRasEvent(notifier, e.state, e.error);
        return;
      }
      case Worker::Kind::Ended: {
        // The link is gone; the record stays, disconnected, until hung up.
        RegistryHive::Transaction t(hive_);
        hive_.SetValue(key, "State", RegValue::Dword(kRascsDisconnected));
        hive_.SetValue(key, "Error", RegValue::Dword(e.error));
        t.Commit();
        EraseCall(handle);
        return;
      }
    }
    if (!calls_.count(handle)) return;  // hung up from inside the notification
  }
  auto again = calls_.find(handle);
  if (again != calls_.end()) again->second.pump = scheduler_.Schedule(options_.pollMs, [this, handle] { Pump(handle); });
}

void LinuxRemoteAccess::EraseCall(RasConnHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  scheduler_.Cancel(it->second.statusRead);
  calls_.erase(it);
}

void LinuxRemoteAccess::ReadStatusPort(RasConnHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  it->second.worker->KickStatusReader();
  it->second.statusRead = scheduler_.Schedule(options_.statusIntervalMs, [this, handle] { ReadStatusPort(handle); });
}

std::uint32_t LinuxRemoteAccess::GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) {
  auto it = mobileStatus_.find(handle);
  RasConnStatus listed;
  if (it == mobileStatus_.end() || store_.GetConnectStatus(handle, listed) != 0) return kRasErrNoConnection;
  std::optional<RasMobileStatus> read = it->second->Get();
  if (!read) return kRasErrNoConnection;
  status = *read;
  return 0;
}

std::string LinuxRemoteAccess::TakeCallTranscript(RasConnHandle handle) {
  auto it = transcripts_.find(handle);
  if (it == transcripts_.end()) return {};
  std::string text = it->second->Text();
  if (!calls_.count(handle)) transcripts_.erase(it);
  return text;
}

void LinuxRemoteAccess::StopCall(RasConnHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  scheduler_.Cancel(it->second.pump);
  scheduler_.Cancel(it->second.statusRead);
  std::shared_ptr<Worker> worker = std::move(it->second.worker);
  calls_.erase(it);
  worker->Stop();
}

void LinuxRemoteAccess::EndOrphanedPppd(const ProcessIdentity& pppd) {
  // Not a child of this process: its end is seen by looking again.
  SystemClock clock;
  const std::uint64_t killAt = clock.SteadyMs() + options_.killAfterMs;
  while (ProcessIsAlive(pppd)) {
    if (clock.SteadyMs() >= killAt) {
      ::kill(static_cast<pid_t>(pppd.pid), SIGKILL);
      break;
    }
    clock.Sleep(20);
  }
}

void LinuxRemoteAccess::RemoveRecord(RasConnHandle handle) {
  RegistryHive::Transaction t(hive_);
  hive_.DeleteKey(RasConnectionKey(handle));
  t.Commit();
  std::erase(owned_, handle);
  mobileStatus_.erase(handle);
}

std::uint32_t LinuxRemoteAccess::HangUpConnection(RasConnHandle handle) {
  if (handle == 0) return kRasErrInvalidPortHandle;
  std::vector<RasStore::ConnectionInfo> live = store_.Connections();
  auto found = std::find_if(live.begin(), live.end(), [&](const auto& c) { return c.handle == handle; });
  if (found == live.end()) {
    StopCall(handle);
    return kRasErrNoConnection;
  }
  std::vector<RasConnHandle> order;
  for (const auto& c : live)
    if (c.over == handle) order.push_back(c.handle);  // tunnels first, then their link
  order.push_back(handle);
  for (RasConnHandle h : order) {
    if (calls_.count(h)) {
      StopCall(h);
    } else {
      // Another process's call (or one whose pppd has ended): its pppd, when
      // still the same process, is told to end; its owner notices the
      // missing record and releases the line.
      const std::string key = RasConnectionKey(h);
      ProcessIdentity pppd;
      pppd.pid = Dword(hive_, key, "PppdPid");
      pppd.startToken = Text(hive_, key, "PppdStart");
      ProcessIdentity owner;
      owner.pid = Dword(hive_, key, "OwnerPid");
      owner.startToken = Text(hive_, key, "OwnerStart");
      const bool running = pppd.pid != 0 && !pppd.startToken.empty() && ProcessIsAlive(pppd);
      if (running) ::kill(static_cast<pid_t>(pppd.pid), SIGTERM);
      if (!alive_(owner)) {
        // No owner is left to see the record go: the call ends here.
        if (running) EndOrphanedPppd(pppd);
        if (auto line = telephony_.LineNamed(Text(hive_, key, "DeviceName")))
          SerialPort::RemoveStaleLock(line->device, options_.lockDir);
      }
    }
    RemoveRecord(h);
  }
  return 0;
}

}  // namespace corvane
