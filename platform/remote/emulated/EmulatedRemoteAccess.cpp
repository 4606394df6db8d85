#include "platform/remote/emulated/EmulatedRemoteAccess.h"

#include <algorithm>
#include <cstdlib>

#include "platform/remote/LineDialingLocation.h"
#include "platform/remote/RasConnectionRecord.h"
#include "platform/remote/TelephonyService.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

std::uint32_t Dword(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsDword().value_or(0) : 0;
}
std::string Text(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsString().value_or("") : "";
}
bool Fits(const std::string& text, std::size_t limit) { return CharCount(text) <= limit; }

// AT+CSQ's rssi as dBm and bars, as a real modem's is shown.
void SetSignal(RasMobileStatus& status, std::uint32_t rssi) {
  status.signalDbm = rssi <= 31 ? CsqSignalDbm(static_cast<int>(rssi)) : std::nullopt;
  status.signalBars = MobileSignalBars(status.signalDbm);
}

}  // namespace

EmulatedRemoteAccess::EmulatedRemoteAccess(const EmulatorConfig& config, RegistryHive& hive,
                                           ProtectedData& protectedData, Scheduler& scheduler, ProcessIdentity self,
                                           AliveProbe alive)
    : config_(config),
      hive_(hive),
      scheduler_(scheduler),
      store_(hive, protectedData, std::move(self), std::move(alive)),
      simAsksPuk_(config.mobile.sim == EmulatorConfig::Mobile::Sim::Puk) {}

EmulatedRemoteAccess::~EmulatedRemoteAccess() {
  for (auto& [h, call] : calls_) scheduler_.Cancel(call.task);
  calls_.clear();
  for (auto& [h, traffic] : traffic_) scheduler_.Cancel(traffic.task);
  traffic_.clear();
  const std::vector<RasConnHandle> owned = owned_;  // RemoveConnection prunes owned_
  for (RasConnHandle h : owned) RemoveConnection(h);
}

// ---- the platform's operations on the store -------------------------------

std::uint32_t EmulatedRemoteAccess::GetEntryProperties(std::string_view entryName, RasEntry* entry,
                                                       std::uint32_t* entrySize, std::string* deviceInfo,
                                                       std::uint32_t* deviceInfoSize) {
  return store_.GetEntryProperties(entryName, entry, entrySize, deviceInfo, deviceInfoSize);
}
std::uint32_t EmulatedRemoteAccess::SetEntryProperties(std::string_view entryName, const RasEntry& entry,
                                                       std::uint32_t entrySize, std::string_view deviceInfo) {
  return store_.SetEntryProperties(entryName, entry, entrySize, deviceInfo);
}
std::uint32_t EmulatedRemoteAccess::DeleteEntry(std::string_view entryName) { return store_.DeleteEntry(entryName); }
std::uint32_t EmulatedRemoteAccess::SetDialParams(const RasDialParams& params, bool keepPassword) {
  return store_.SetDialParams(params, keepPassword);
}
std::uint32_t EmulatedRemoteAccess::EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                                    std::uint32_t& count) {
  return store_.EnumConnections(room, neededBytes, count);
}
std::uint32_t EmulatedRemoteAccess::GetConnectStatus(RasConnHandle handle, RasConnStatus& status) {
  return store_.GetConnectStatus(handle, status);
}

// ---- calls ----------------------------------------------------------------

void EmulatedRemoteAccess::StartTraffic(RasConnHandle handle, const Call& call) {
  Traffic& t = traffic_[handle];
  t.sendRate = call.sendRate;
  t.receiveRate = call.receiveRate;
  t.trafficMs = call.trafficMs;
  t.idleMs = call.idleMs;
  // A line without traffic or idle time counts nothing: its counters stay 0.
  if (t.sendRate == 0 && t.receiveRate == 0 && t.idleMs == 0) return;
  t.task = scheduler_.Schedule(1000, [this, handle] { TrafficTick(handle); });
}

void EmulatedRemoteAccess::TrafficTick(RasConnHandle handle) {
  auto it = traffic_.find(handle);
  if (it == traffic_.end()) return;
  Traffic& t = it->second;
  t.task = 0;
  const std::string key = RasConnectionKey(handle);
  // A line another process dropped or hung up counts nothing more.
  if (!hive_.OpenKey(key, false) || Dword(hive_, key, "State") != kRascsConnected) return;
  t.elapsedMs += 1000;
  const bool flowing = (t.trafficMs == 0 || t.elapsedMs <= t.trafficMs) && (t.sendRate != 0 || t.receiveRate != 0);
  if (flowing) {
    t.counters.bytesSent += t.sendRate;
    t.counters.bytesReceived += t.receiveRate;
    t.idleForMs = 0;
  } else {
    t.idleForMs += 1000;
  }
  if (t.idleMs > 0 && t.idleForMs >= t.idleMs) {
    RegistryHive::Transaction tx(hive_);
    for (const std::string& name : hive_.EnumSubkeys(kRasConnectionsKey)) {
      RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
      if (h == handle || (h != 0 && Dword(hive_, RasConnectionKey(h), "Over") == handle)) {
        hive_.SetValue(RasConnectionKey(h), "State", RegValue::Dword(kRascsDisconnected));
        hive_.SetValue(RasConnectionKey(h), "Error", RegValue::Dword(kRasErrIdleDisconnected));
      }
    }
    tx.Commit();
    return;
  }
  t.task = scheduler_.Schedule(1000, [this, handle] { TrafficTick(handle); });
}

void EmulatedRemoteAccess::StopTraffic(RasConnHandle handle) {
  auto it = traffic_.find(handle);
  if (it == traffic_.end()) return;
  scheduler_.Cancel(it->second.task);
  traffic_.erase(it);
}

std::uint32_t EmulatedRemoteAccess::GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) {
  auto it = traffic_.find(handle);
  if (it == traffic_.end() || !hive_.OpenKey(RasConnectionKey(handle), false)) return kRasErrNoConnection;
  stats = it->second.counters;
  return 0;
}

std::uint32_t EmulatedRemoteAccess::GetMobileStatus(RasConnHandle handle, RasMobileStatus& status) {
  auto it = mobileStatus_.find(handle);
  const std::string key = RasConnectionKey(handle);
  if (it == mobileStatus_.end() || !hive_.OpenKey(key, false) || Dword(hive_, key, "Error") != 0 ||
      Dword(hive_, key, "State") == kRascsDisconnected)
    return kRasErrNoConnection;
  status = it->second;
  return 0;
}

std::uint32_t EmulatedRemoteAccess::MobileRefusal(const RasMobileDial& dial) {
  using Mobile = EmulatorConfig::Mobile;
  const Mobile& m = config_.mobile;
  if (m.sim == Mobile::Sim::None) return kRasErrSimNotReady;
  if (simAsksPuk_) return kRasErrSimPukRequired;
  if (!m.pin.empty()) {
    if (dial.pin.empty()) return kRasErrSimPinRequired;
    if (dial.pin != m.pin) {
      if (--pinTriesLeft_ == 0) simAsksPuk_ = true;
      return kRasErrSimPinWrong;
    }
    pinTriesLeft_ = 3;
  }
  switch (m.registration) {
    case Mobile::Registration::Denied: return kRasErrRegistrationDenied;
    case Mobile::Registration::None: return kRasErrNotRegistered;
    case Mobile::Registration::Searching: return m.searchMs >= kSearchWaitMs ? kRasErrNetworkSearchTimeout : 0;
    case Mobile::Registration::Roaming: return dial.allowRoaming ? 0 : kRasErrRoamingNotAllowed;
    case Mobile::Registration::Home: return 0;
  }
  return 0;
}

void EmulatedRemoteAccess::RemoveConnection(RasConnHandle handle) {
  mobileStatus_.erase(handle);
  StopTraffic(handle);
  store_.RemoveConnectionAndTunnels(handle);
  for (auto it = calls_.begin(); it != calls_.end();) {
    bool tunnelOver = false;  // the tunnels' hive records are gone; forget their steps too
    if (it->first != handle && !hive_.OpenKey(RasConnectionKey(it->first), false)) tunnelOver = true;
    if (it->first == handle || tunnelOver) {
      scheduler_.Cancel(it->second.task);
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(owned_, [this](RasConnHandle h) { return !hive_.OpenKey(RasConnectionKey(h), false); });
}

std::uint32_t EmulatedRemoteAccess::Dial(const RasDialParams& params, const RasNotifier& notifier,
                                         RasConnHandle& handle) {
  handle = 0;
  if (params.size != kRasDialParamsSize || !Fits(params.password, kRasMaxPassword)) return kRasErrInvalidSize;
  RasEntry entry;
  if (!store_.ReadEntry(params.entryName, entry)) return kRasErrCannotFindPhonebookEntry;

  const bool tunnel = IsTunnelEntry(entry);
  const std::string number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
  bool mobile = false;
  std::vector<RasConnHandle> live = store_.LiveHandles();
  RasConnHandle over = 0;
  std::string deviceType;
  std::string deviceName;

  if (tunnel) {
    // A tunnel runs over the newest connected dial-up link.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
      const std::string key = RasConnectionKey(*it);
      if (Dword(hive_, key, "Over") == 0 && Dword(hive_, key, "State") == kRascsConnected) {
        over = *it;
        break;
      }
    }
    if (over == 0) return kRasErrNoConnection;
    deviceType = kRasDeviceTypeVpn;
    deviceName = entry.deviceName.empty() ? RasStore::kTunnelDeviceName : entry.deviceName;
  } else {
    if (!EqualsNoCase(entry.deviceType, kRasDeviceTypeModem) && !EqualsNoCase(entry.deviceType, kRasDeviceTypeIsdn))
      return kRasErrDeviceTypeDoesNotExist;
    auto line = std::find_if(config_.lines.begin(), config_.lines.end(), [&](const EmulatorConfig::Line& l) {
      return l.name == entry.deviceName && (l.mediaModes & 16) != 0;
    });
    if (line == config_.lines.end()) return kRasErrDeviceDoesNotExist;
    mobile = line->kind == kLineKindMobile;
    for (RasConnHandle h : live) {
      const std::string key = RasConnectionKey(h);
      if (Dword(hive_, key, "Over") == 0 && Text(hive_, key, "DeviceName") == entry.deviceName)
        return kRasErrPortNotAvailable;
    }
    deviceType = kRasDeviceTypeModem;
    deviceName = entry.deviceName;
  }
  // A dial-up line is dialled through the dialing location; a tunnel's server
  // address and a mobile line's packet call ("*99#") stay as they are. The
  // number rules below match the number itself.
  std::string dialled = number;
  if (!tunnel && !mobile)
    if (std::optional<LineDialingLocation> location = ReadLineDialingLocation(hive_))
      dialled = ApplyDialingLocation(*location, number);

  Call call;
  call.notifier = notifier;
  call.steps = {{kRascsOpenPort, 0},
                {kRascsPortOpened, config_.stepMs},
                {kRascsConnectDevice, config_.stepMs},
                {kRascsDeviceConnected, config_.dialMs},
                {kRascsAllDevicesConnected, config_.stepMs},
                {kRascsAuthenticate, config_.stepMs},
                {kRascsAuthenticated, config_.authMs},
                {kRascsConnected, config_.stepMs}};
  auto position = [&](std::uint32_t state) {
    for (std::size_t i = 0; i < call.steps.size(); ++i)
      if (call.steps[i].state == state) return i;
    return call.steps.size();
  };
  if (tunnel) {
    if (std::uint32_t r = config_.VpnResultFor(number)) {
      EmulatorConfig::NumberRule rule;
      rule.result = r;
      call.failState = rule.FailState();
      call.failError = r;
    }
  } else if (const EmulatorConfig::NumberRule* rule = config_.RuleFor(number)) {
    if (rule->result != 0) {
      call.failState = rule->FailState();
      call.failError = rule->result;
    }
    call.dropAfterMs = rule->dropAfterSeconds * 1000;
  }
  if (const EmulatorConfig::NumberRule* rule = tunnel ? nullptr : config_.RuleFor(number)) {
    call.sendRate = rule->sendBytesPerSecond;
    call.receiveRate = rule->receiveBytesPerSecond;
    call.trafficMs = rule->trafficSeconds * 1000;
  }
  call.idleMs = tunnel ? 0 : params.idleMinutes * config_.idleMinuteMs;
  // The SIM and the network come before the dial, then the network's APN;
  // a line that fails before ConnectDevice keeps its own error and never
  // reaches the SIM.
  if (mobile && (call.failError == 0 || position(call.failState) >= position(kRascsConnectDevice))) {
    const EmulatorConfig::Mobile& m = config_.mobile;
    std::uint32_t refusal = MobileRefusal(params.mobile);
    const bool searching = m.registration == EmulatorConfig::Mobile::Registration::Searching;
    // The search starts once the SIM is ready.
    if (searching && (refusal == 0 || refusal == kRasErrNetworkSearchTimeout))
      call.steps[position(kRascsConnectDevice)].delayMs += std::min(m.searchMs, kSearchWaitMs);
    if (refusal == 0 && m.apn && !EqualsNoCase(*m.apn, params.mobile.apn)) refusal = kRasErrNoCarrier;
    if (refusal != 0) {
      call.failState = kRascsConnectDevice;
      call.failError = refusal;
    }
    if (refusal == 0 || refusal == kRasErrNoCarrier) {
      RasMobileStatus status;
      status.operatorName = m.operatorName;
      status.technology = m.technology;
      status.roaming = m.registration == EmulatorConfig::Mobile::Registration::Roaming;
      SetSignal(status, m.signal);
      for (std::size_t i = 0; i <= position(kRascsConnectDevice); ++i) status.readAtMs += call.steps[i].delayMs;
      call.mobileStatus = status;
    }
  }
  // The provider's accounts are its own access points' logins; a mobile
  // line's login is the operator's, which its network takes as it comes.
  if (config_.accounts && !mobile) {
    std::string password = params.password;
    if (password.empty()) password = store_.StoredPassword(params.entryName).value_or("");
    auto account = config_.accounts->find(params.userName);
    bool accepted = account != config_.accounts->end() && account->second == password;
    if (!accepted && (call.failError == 0 || position(kRascsAuthenticate) < position(call.failState))) {
      call.failState = kRascsAuthenticate;
      call.failError = kRasErrAuthenticationFailure;
    }
  }

  // The record exists from the start, so that other processes see the call.
  const RasConnHandle h = AddConnectionRecord(hive_, store_.Self(), params.entryName, deviceType, deviceName, over, dialled);
  if (h == 0) return kRasErrCannotWritePhonebook;

  handle = h;
  owned_.push_back(h);
  mobileStatus_.erase(h);  // an earlier connection's that had the same handle
  call.task = scheduler_.Schedule(call.steps[0].delayMs, [this, h] { RunStep(h); });
  calls_.emplace(h, std::move(call));
  return 0;
}

void EmulatedRemoteAccess::RunStep(RasConnHandle handle) {
  auto it = calls_.find(handle);
  if (it == calls_.end()) return;
  Call& call = it->second;
  call.task = 0;
  const std::string key = RasConnectionKey(handle);
  const std::uint32_t state = call.steps[call.next].state;
  ++call.next;
  const RasNotifier notifier = call.notifier;  // the handler may hang up and erase the call

  if (!hive_.OpenKey(key, false)) {  // hung up by another process
    calls_.erase(it);
    std::erase(owned_, handle);
    return;
  }
  if (Dword(hive_, key, "State") == kRascsDisconnected) {  // dropped while dialling
    calls_.erase(it);
    NotifyRasEvent(notifier, kRascsDisconnected, kRasErrRemoteDisconnection);
    return;
  }
  if (call.failError != 0 && state == call.failState) {
    // As on the handheld, a failed connection stays listed, with the state
    // at which it failed and the error, until its owner hangs it up: the
    // dialer leaves that to Cancel, and the agent reads the failure meanwhile.
    const std::uint32_t error = call.failError;
    calls_.erase(it);
    {
      RegistryHive::Transaction t(hive_);
      if (Dword(hive_, key, "State") != kRascsDisconnected) {
        hive_.SetValue(key, "State", RegValue::Dword(state));
        hive_.SetValue(key, "Error", RegValue::Dword(error));
      }
      t.Commit();
    }
    NotifyRasEvent(notifier, state, error);
    return;
  }
  {
    RegistryHive::Transaction t(hive_);
    // A drop by another process between the two looks wins.
    if (Dword(hive_, key, "State") != kRascsDisconnected) hive_.SetValue(key, "State", RegValue::Dword(state));
    t.Commit();
  }
  if (state == kRascsConnectDevice && call.mobileStatus) mobileStatus_[handle] = *call.mobileStatus;
  if (state == kRascsConnected) {
    if (!Dword(hive_, key, "Over")) StartTraffic(handle, call);
    if (call.dropAfterMs > 0) {
      call.task = scheduler_.Schedule(call.dropAfterMs, [this, handle] {
        calls_.erase(handle);
        DropConnection(handle);
      });
    } else {
      calls_.erase(it);
    }
  } else {
    call.task = scheduler_.Schedule(call.steps[call.next].delayMs, [this, handle] { RunStep(handle); });
  }
  NotifyRasEvent(notifier, state, 0);
}

std::uint32_t EmulatedRemoteAccess::HangUpConnection(RasConnHandle handle) {
  if (handle == 0) return kRasErrInvalidPortHandle;
  std::vector<RasConnHandle> live = store_.LiveHandles();
  if (std::find(live.begin(), live.end(), handle) == live.end()) {
    // Forget what this process still had scheduled for it.
    auto it = calls_.find(handle);
    if (it != calls_.end()) {
      scheduler_.Cancel(it->second.task);
      calls_.erase(it);
    }
    return kRasErrNoConnection;
  }
  RemoveConnection(handle);
  return 0;
}

}  // namespace corvane
