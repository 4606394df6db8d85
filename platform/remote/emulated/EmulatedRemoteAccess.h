#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/ProcessIdentity.h"
#include "platform/remote/RasStore.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/remote/emulated/EmulatorConfig.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/Scheduler.h"

namespace corvane {

// The emulated handheld's remote access service (docs/EMULATOR.md).
//
// Entries, dial parameters and connections live in the hive (RasStore.h),
// a connection with the owning process and the string the line was dialled
// (the entry's number after the platform's dialing location), so that every
// process of the device sees them; a connection whose owner has ended is
// gone; one that failed while dialling stays listed, with its state and
// error, until hung up. Progress runs on `scheduler`;
// an instance hangs up its own connections when it is destroyed.
//
// A dial on a mobile line (Kind=mobile) checks the configuration's SIM and
// network before it dials, with `RasDialParams::mobile`: the PIN (three
// wrong ones make the SIM ask for its PUK, for as long as this instance
// lives), the registration (a search that outlasts kSearchWaitMs fails) and
// roaming, then the APN; each failure comes with the ConnectDevice
// notification. The dialing location is not applied to its number.
class EmulatedRemoteAccess final : public RemoteAccessService {
 public:
  using AliveProbe = RasStore::AliveProbe;
  using ConnectionInfo = RasStore::ConnectionInfo;

  // How long a mobile line's dial waits for a network that is still searching.
  static constexpr std::uint32_t kSearchWaitMs = 60000;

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
  // The configured network of a mobile line's connection of this instance,
  // from its registration (the ConnectDevice notification) while it dials
  // and while it is up; readAtMs counts from the dial on the emulator's
  // timing.
  std::uint32_t GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) override;

  // Beyond the platform's operations, for the administration tool (RasStore.h).
  RasStore& Store() { return store_; }
  std::vector<std::string> EntryNames() { return store_.EntryNames(); }
  std::uint32_t GetDialParams(std::string_view entryName, RasDialParams& params, bool& hasPassword) {
    return store_.GetDialParams(entryName, params, hasPassword);
  }
  std::vector<ConnectionInfo> Connections() { return store_.Connections(); }
  std::uint32_t DropConnection(RasConnHandle handle) { return store_.DropConnection(handle); }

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
    std::optional<RasMobileStatus> mobileStatus;  // a mobile line's, known once registered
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

  void RemoveConnection(RasConnHandle handle);
  // What stops a mobile line's dial before it dials (a kRasErr* code), or 0;
  // a PIN given to the SIM counts against its tries.
  std::uint32_t MobileRefusal(const RasMobileDial& dial);
  void RunStep(RasConnHandle handle);
  void StartTraffic(RasConnHandle handle, const Call& call);
  void TrafficTick(RasConnHandle handle);
  void StopTraffic(RasConnHandle handle);

  const EmulatorConfig& config_;
  RegistryHive& hive_;
  Scheduler& scheduler_;
  RasStore store_;
  std::map<RasConnHandle, Call> calls_;
  std::map<RasConnHandle, Traffic> traffic_;
  std::vector<RasConnHandle> owned_;
  std::map<RasConnHandle, RasMobileStatus> mobileStatus_;
  // The SIM of the mobile lines: the PIN's tries left, and whether it asks for its PUK.
  std::uint32_t pinTriesLeft_ = 3;
  bool simAsksPuk_;
};

}  // namespace corvane
