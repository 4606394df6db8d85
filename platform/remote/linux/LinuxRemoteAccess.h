#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/linux/LinuxTelephony.h"
#include "platform/remote/ProcessIdentity.h"
#include "platform/remote/RasStore.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/Scheduler.h"

namespace corvane {

class CallTranscript;

// The remote access service of a Linux machine (docs/LINUX-DIALING.md):
// a modem on a serial line dials, an entry's chat script runs on the
// connected line, and pppd carries the link; a tunnel entry runs pppd over
// the pptp client. On a mobile line (its section's Kind=mobile) the modem's
// SIM is unlocked with RasDialParams::mobile's PIN, its registration
// awaited (roaming only when allowed), its packet context set to the APN,
// and the number dialled as "ATD…" without the dialing location
// (ModemSession::PrepareMobile). Entries, dial parameters and the connection table live
// in the hive store both backends keep (RasStore.h), so that every
// process of the device (the agent, corvane-ctl) sees the same.
//
// Each call runs in a worker thread of its own; its progress reaches the
// notifier from `scheduler` (the owner's event loop), which polls the
// worker every `pollMs`. HangUpConnection ends pppd (SIGTERM, then SIGKILL
// after `killAfterMs`), drops DTR and releases the line's lock before it
// returns. A call that fails gives up the line at once but stays listed,
// with the state at which it failed and its error, until it is hung up. A
// connection of another process is hung up through its record and its
// pppd's process identity; when that process has ended without hanging up
// (killed), its pppd, which keeps the record listed while it runs, is ended
// here (SIGTERM, SIGKILL after `killAfterMs`) and the line's lock, when its
// process has ended, removed. Destroying the service hangs up its own
// connections.
class LinuxRemoteAccess final : public RemoteAccessService {
 public:
  struct Options {
    std::filesystem::path lockDir = SerialPort::DefaultLockDir();
    // pppd itself; empty: "pppd" in the device's ReadPppProgramDir (never PATH).
    std::filesystem::path pppdProgram;
    // pppd's peers files (corvane-ctl linux install): what pppd takes only from root.
    std::filesystem::path peersDir = "/etc/ppp/peers";
    // pppd's own options: when they say "lock", pppd locks the line itself
    // and the dialer hands its lock over just before pppd starts.
    std::filesystem::path pppOptionsFile = "/etc/ppp/options";
    std::uint32_t initTimeoutMs = 5000;
    std::uint32_t dialTimeoutMs = 60000;
    std::uint32_t scriptTimeoutMs = 45000;  // a script's expects before its first TIMEOUT
    std::uint32_t killAfterMs = 3000;
    // A mobile line: how long the SIM may take after its PIN, how long a
    // modem searching for a network is waited for, and how often a line
    // with a StatusDevice= has its network status read during the call.
    std::uint32_t simReadyTimeoutMs = 10000;
    std::uint32_t searchTimeoutMs = 60000;
    std::uint32_t statusIntervalMs = 5000;
    std::uint32_t pollMs = 100;
    // Where the kernel lists network interfaces and their traffic counters.
    std::filesystem::path sysNetDir = "/sys/class/net";
    // Where pppd writes its pid file per interface ("ppp0.pid": its id).
    std::filesystem::path pppdRunDir = "/run";
  };

  // `root` maps the entries' script paths. The telephony service gives the
  // lines and their configurations; it, the hive, the protected-data
  // service and the scheduler must outlive this service.
  LinuxRemoteAccess(const DeviceRoot& root, LinuxTelephony& telephony, RegistryHive& hive,
                    ProtectedData& protectedData, Scheduler& scheduler, Options options,
                    ProcessIdentity self = ProcessIdentity::Current(),
                    RasStore::AliveProbe alive = ProcessIsAlive);
  ~LinuxRemoteAccess() override;
  LinuxRemoteAccess(const LinuxRemoteAccess&) = delete;
  LinuxRemoteAccess& operator=(const LinuxRemoteAccess&) = delete;

  std::uint32_t Dial(const RasDialParams& params, const RasNotifier& notifier, RasConnHandle& handle) override;
  std::uint32_t HangUpConnection(RasConnHandle handle) override;
  std::uint32_t SetDialParams(const RasDialParams& params, bool keepPassword) override;
  std::uint32_t GetEntryProperties(std::string_view entryName, RasEntry* entry, std::uint32_t* entrySize,
                                   std::string* deviceInfo, std::uint32_t* deviceInfoSize) override;
  std::uint32_t SetEntryProperties(std::string_view entryName, const RasEntry& entry, std::uint32_t entrySize,
                                   std::string_view deviceInfo) override;
  std::uint32_t DeleteEntry(std::string_view entryName) override;
  std::uint32_t EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                std::uint32_t& count) override;
  std::uint32_t GetConnectStatus(RasConnHandle handle, RasConnStatus& status) override;
  // From the link interface's counters under Options::sysNetDir.
  std::uint32_t GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) override;
  // The modem dialogue and pppd's messages of one of this service's calls;
  // the logs of the last kKeptTranscripts ended calls are kept until taken.
  std::string TakeCallTranscript(RasConnHandle handle) override;
  // A call on a mobile line (Kind=mobile): what its modem said of the
  // network before the dial (RasMobileStatus::readAtMs on the steady
  // clock), and during the call from the line's StatusDevice= every
  // Options::statusIntervalMs when it has one. Kept while the call is
  // listed; kRasErrNoConnection for another handle or before the modem was
  // registered.
  std::uint32_t GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) override;
  static constexpr std::size_t kKeptTranscripts = 8;

  // Brings the records of calls whose owner ended without hanging up
  // (killed) up to date from their pppd's own files: the interface whose
  // pid file (Options::pppdRunDir) names the record's pppd, once it is up
  // (its flags under Options::sysNetDir), gives the record that Interface
  // and the state Connected. EnumConnections does it first.
  void AdoptOrphans();

  // The hive storage shared with the emulator: entry names, dial
  // parameters and connections for the administration tool.
  RasStore& Store() { return store_; }

  // True when `program` is a regular file this user may run.
  static bool MayRun(const std::filesystem::path& program);

  struct Worker;  // one call's thread and what it reports
  struct MobileStatusBox;  // a mobile call's status, shared with its threads

 private:
  struct Call {
    RasNotifier notifier;
    std::shared_ptr<Worker> worker;
    Scheduler::TaskId pump = 0;
    Scheduler::TaskId statusRead = 0;  // the next read on the status port
  };

  void Pump(RasConnHandle handle);
  // Asks the call's status port for the network again, and schedules the next time.
  void ReadStatusPort(RasConnHandle handle);
  // Forgets a call whose worker has finished.
  void EraseCall(RasConnHandle handle);
  void StopCall(RasConnHandle handle);
  void RemoveRecord(RasConnHandle handle);
  // Waits for a pppd of another process to end after its SIGTERM, and kills
  // it after killAfterMs.
  void EndOrphanedPppd(const ProcessIdentity& pppd);
  std::string StoredPassword(std::string_view entryName);

  const DeviceRoot root_;
  LinuxTelephony& telephony_;
  RegistryHive& hive_;
  Scheduler& scheduler_;
  Options options_;
  ProcessIdentity self_;
  RasStore::AliveProbe alive_;
  RasStore store_;
  std::map<RasConnHandle, Call> calls_;
  std::vector<RasConnHandle> owned_;  // records this service made and has not removed
  std::map<RasConnHandle, std::shared_ptr<CallTranscript>> transcripts_;
  std::map<RasConnHandle, std::shared_ptr<MobileStatusBox>> mobileStatus_;
};

}  // namespace corvane
