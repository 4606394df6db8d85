#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/EmulatorConfig.h"
#include "platform/remote/ProcessIdentity.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/Scheduler.h"

namespace corvane {

// The emulated handheld's remote access service (docs/EMULATOR.md).
//
// Entries live under HKEY_CURRENT_USER\Comm\RasBook\<entry name>, their dial
// parameters in its subkey "DialParams" (a kept password only in protected
// form), active connections under Comm\RasConnections\<handle> with the
// owning process and the string the line was dialled (the entry's number
// after the platform's dialing location), so that every process of the device sees them; a
// connection whose owner has ended is gone; one that failed while dialling
// stays listed, with its state and error, until hung up. Progress runs on `scheduler`;
// an instance hangs up its own connections when it is destroyed.
class EmulatedRemoteAccess final : public RemoteAccessService {
 public:
  static constexpr const char* kBookKey = "Comm\\RasBook";
  static constexpr const char* kConnectionsKey = "Comm\\RasConnections";
  static constexpr const char* kTunnelDeviceName = "PPTP";

  using AliveProbe = std::function<bool(const ProcessIdentity&)>;

  // `config` must outlive the service. `self` and `alive` identify this
  // process and test other processes' liveness.
  EmulatedRemoteAccess(const EmulatorConfig& config, RegistryHive& hive, ProtectedData& protectedData,
                       Scheduler& scheduler, ProcessIdentity self = ProcessIdentity::Current(),
                       AliveProbe alive = ProcessIsAlive);
  ~EmulatedRemoteAccess() override;
  EmulatedRemoteAccess(const EmulatedRemoteAccess&) = delete;
  EmulatedRemoteAccess& operator=(const EmulatedRemoteAccess&) = delete;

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
  // The simulated traffic of a connection this instance dialled.
  std::uint32_t GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) override;

  // Beyond the platform's operations, for the administration tool.
  std::vector<std::string> EntryNames();
  // The stored dial parameters without the password; `hasPassword` tells
  // whether one is kept. kRasErrCannotFindPhonebookEntry without an entry.
  std::uint32_t GetDialParams(std::string_view entryName, RasDialParams& params, bool& hasPassword);
  struct ConnectionInfo {
    RasConnHandle handle = 0;
    std::string entryName;
    RasConnStatus status;
    std::uint32_t ownerPid = 0;
    RasConnHandle over = 0;  // a tunnel's dial-up connection, else 0
    std::string dialled;     // what the line was dialled; a tunnel's server address
  };
  std::vector<ConnectionInfo> Connections();
  // The remote end drops the line: the connection and the tunnels over it
  // become disconnected (kRasErrRemoteDisconnection).
  std::uint32_t DropConnection(RasConnHandle handle);

 private:
  struct Step {
    std::uint32_t state;
    std::uint32_t delayMs;
  };
  struct Call {
    RasNotifier notifier;
    std::vector<Step> steps;
    std::size_t next = 0;
    std::uint32_t failState = 0;
    std::uint32_t failError = 0;  // 0: the call connects
    std::uint32_t dropAfterMs = 0;
    Scheduler::TaskId task = 0;
    std::uint32_t sendRate = 0;
    std::uint32_t receiveRate = 0;
    std::uint32_t trafficMs = 0;
    std::uint32_t idleMs = 0;
  };
  // A connected line's simulated traffic, counted once a second.
  struct Traffic {
    RasStatistics counters;
    std::uint32_t sendRate = 0;
    std::uint32_t receiveRate = 0;
    std::uint32_t trafficMs = 0;  // 0: traffic for the whole call
    std::uint32_t idleMs = 0;     // 0: never idle-disconnected
    std::uint64_t elapsedMs = 0;
    std::uint64_t idleForMs = 0;
    Scheduler::TaskId task = 0;
  };

  bool EntryExists(std::string_view name);
  bool ReadEntry(std::string_view name, RasEntry& entry);
  bool IsLive(const std::string& key);
  std::vector<RasConnHandle> LiveHandles();
  void RemoveConnection(RasConnHandle handle);
  void RunStep(RasConnHandle handle);
  void StartTraffic(RasConnHandle handle, const Call& call);
  void TrafficTick(RasConnHandle handle);
  void StopTraffic(RasConnHandle handle);
  std::optional<std::string> StoredPassword(std::string_view entryName);

  const EmulatorConfig& config_;
  RegistryHive& hive_;
  ProtectedData& protectedData_;
  Scheduler& scheduler_;
  ProcessIdentity self_;
  AliveProbe alive_;
  std::map<RasConnHandle, Call> calls_;
  std::map<RasConnHandle, Traffic> traffic_;
  std::vector<RasConnHandle> owned_;
};

}  // namespace corvane
