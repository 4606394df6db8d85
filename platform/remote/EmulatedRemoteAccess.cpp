/*
 * Emulates dial-up and tunnel connections on top of the registry hive. The phonebook and the list
 * of running connections live in the hive, where other processes see and change them, while
 * calls_, traffic_ and owned_ hold what this process has scheduled or dialled. Dial decides a
 * call's outcome in advance, writes its record and schedules RunStep, which moves the record from
 * state to state and tells the notifier. A connected line then gets TrafficTick once a second.
 * Because a record can vanish or be dropped at any time, the timer callbacks look it up again
 * before they act.
 */
#include "platform/remote/EmulatedRemoteAccess.h"

#include <algorithm>
#include <cstdlib>

#include "platform/remote/LineDialingLocation.h"
#include "platform/remote/RasConnectionRecord.h"

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Entry names become hive key names: nothing that could name another key.
bool ValidEntryName(std::string_view name) {
  if (name.empty() || CharCount(name) > kRasMaxEntryName) return false;
  // A backslash would reach into a subkey: "a\b" would name key b below a. Bytes from 0x80 up
  // pass, so names in UTF-8 are allowed.
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == 0x7F) return false;
  return true;
}

std::string EntryKey(std::string_view name) {
  return std::string(EmulatedRemoteAccess::kBookKey) + "\\" + std::string(name);
}
std::string DialParamsKey(std::string_view name) { return EntryKey(name) + "\\DialParams"; }

// A missing value and one of another type both read as 0, so a record without "Over" counts as a
// line of its own, not a tunnel.
std::uint32_t Dword(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsDword().value_or(0) : 0;
}
std::string Text(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsString().value_or("") : "";
}
// Only a binary value of exactly four bytes is taken; anything else leaves the default address.
IpAddress Ip(RegistryHive& hive, const std::string& key, std::string_view name) {
  IpAddress ip;
  auto v = hive.QueryValue(key, name);
  if (v && v->type == RegType::Binary && v->data.size() == 4)
    for (int i = 0; i < 4; ++i) ip.bytes[i] = static_cast<std::uint8_t>(v->data[i]);
  return ip;
}
RegValue IpValue(const IpAddress& ip) {
  return RegValue::Binary(std::string(reinterpret_cast<const char*>(ip.bytes.data()), 4));
}

// Limits count characters, not bytes, so text outside ASCII is not refused early.
bool Fits(const std::string& text, std::size_t limit) { return CharCount(text) <= limit; }

}  // namespace

EmulatedRemoteAccess::EmulatedRemoteAccess(const EmulatorConfig& config, RegistryHive& hive,
                                           ProtectedData& protectedData, Scheduler& scheduler,
                                           ProcessIdentity self, AliveProbe alive)
    : config_(config),
      hive_(hive),
      protectedData_(protectedData),
      scheduler_(scheduler),
      self_(std::move(self)),
      alive_(std::move(alive)) {}

EmulatedRemoteAccess::~EmulatedRemoteAccess() {
  // The timers capture this, so they are cancelled before the object goes. Afterwards the
  // connections dialled here are removed from the hive, including failed or dropped ones, which
  // stay in owned_ until they are hung up.
  for (auto& [h, call] : calls_) scheduler_.Cancel(call.task);
  calls_.clear();
  for (auto& [h, traffic] : traffic_) scheduler_.Cancel(traffic.task);
  traffic_.clear();
  const std::vector<RasConnHandle> owned = owned_;  // RemoveConnection prunes owned_
  for (RasConnHandle h : owned) RemoveConnection(h);
}

// ---- entries -------------------------------------------------------------

bool EmulatedRemoteAccess::EntryExists(std::string_view name) {
  // The name is checked first, so a malformed one never becomes part of a key path.
  return ValidEntryName(name) && hive_.OpenKey(EntryKey(name), false);
}

bool EmulatedRemoteAccess::ReadEntry(std::string_view name, RasEntry& e) {
  if (!EntryExists(name)) return false;
  const std::string key = EntryKey(name);
  // Starting from a fresh entry keeps the caller's old fields from showing through where the hive
  // has no value.
  e = RasEntry{};
  e.options = Dword(hive_, key, "Options");
  e.countryId = Dword(hive_, key, "CountryID");
  e.countryCode = Dword(hive_, key, "CountryCode");
  e.areaCode = Text(hive_, key, "AreaCode");
  e.localPhoneNumber = Text(hive_, key, "LocalPhoneNumber");
  e.alternateOffset = Dword(hive_, key, "AlternateOffset");
  e.ipAddr = Ip(hive_, key, "IpAddr");
  e.dnsAddr = Ip(hive_, key, "IpAddrDns");
  e.dnsAltAddr = Ip(hive_, key, "IpAddrDnsAlt");
  e.winsAddr = Ip(hive_, key, "IpAddrWins");
  e.winsAltAddr = Ip(hive_, key, "IpAddrWinsAlt");
  e.frameSize = Dword(hive_, key, "FrameSize");
  e.netProtocols = Dword(hive_, key, "NetProtocols");
  e.framingProtocol = Dword(hive_, key, "FramingProtocol");
  e.script = Text(hive_, key, "Script");
  e.deviceType = Text(hive_, key, "DeviceType");
  e.deviceName = Text(hive_, key, "DeviceName");
  return true;
}

// Each output pointer may be null and is then skipped, so a caller can ask for sizes alone or just
// test whether the entry exists.
std::uint32_t EmulatedRemoteAccess::GetEntryProperties(std::string_view entryName, RasEntry* entry,
                                                       std::uint32_t* entrySize, std::string* deviceInfo,
                                                       std::uint32_t* deviceInfoSize) {
  if (entry && entry->size != kRasEntrySize) return kRasErrInvalidSize;
  if (!EntryExists(entryName)) return kRasErrCannotFindPhonebookEntry;
  if (entrySize) *entrySize = kRasEntrySize;
  std::string stored;
  if (auto v = hive_.QueryValue(EntryKey(entryName), "DevConfig")) stored = v->data;
  // The needed size is set before the buffer is checked, so a caller refused with
  // kRasErrBufferTooSmall knows how much room to bring.
  if (deviceInfoSize) *deviceInfoSize = static_cast<std::uint32_t>(stored.size());
  if (deviceInfo) {
    if (deviceInfo->size() < stored.size()) return kRasErrBufferTooSmall;
    // The buffer keeps its length and the unused rest is zeroed: 3 stored bytes in a buffer of 8
    // are followed by 5 zeros.
    std::fill(deviceInfo->begin(), deviceInfo->end(), '\0');
    deviceInfo->replace(0, stored.size(), stored);
  }
  if (entry && !ReadEntry(entryName, *entry)) return kRasErrCannotFindPhonebookEntry;
  return 0;
}

// Sizes, name and text lengths are checked before the hive is touched, so a refused entry leaves
// the stored one as it was. The old values are then cleared and the new ones written within one
// transaction.
std::uint32_t EmulatedRemoteAccess::SetEntryProperties(std::string_view entryName, const RasEntry& e,
                                                       std::uint32_t entrySize, std::string_view deviceInfo) {
  if (entrySize != kRasEntrySize || e.size != kRasEntrySize) return kRasErrInvalidSize;
  if (!ValidEntryName(entryName)) return kRasErrCannotWritePhonebook;
  if (!Fits(e.areaCode, kRasMaxAreaCode) || !Fits(e.localPhoneNumber, kRasMaxPhoneNumber) ||
      !Fits(e.script, kRasMaxPath) || !Fits(e.deviceType, kRasMaxDeviceType) ||
      !Fits(e.deviceName, kRasMaxDeviceName))
    return kRasErrInvalidSize;

  const std::string key = EntryKey(entryName);
  RegistryHive::Transaction t(hive_);
  // Replacing an entry keeps its dial parameters, as the platform does.
  for (const auto& [name, value] : hive_.EnumValues(key)) hive_.DeleteValue(key, name);
  bool ok = hive_.OpenKey(key, true);
  // Once a write fails, ok skips the remaining ones and the function returns without committing.
  ok = ok && hive_.SetValue(key, "Options", RegValue::Dword(e.options));
  ok = ok && hive_.SetValue(key, "CountryID", RegValue::Dword(e.countryId));
  ok = ok && hive_.SetValue(key, "CountryCode", RegValue::Dword(e.countryCode));
  ok = ok && hive_.SetValue(key, "AreaCode", RegValue::String(e.areaCode));
  ok = ok && hive_.SetValue(key, "LocalPhoneNumber", RegValue::String(e.localPhoneNumber));
  ok = ok && hive_.SetValue(key, "AlternateOffset", RegValue::Dword(e.alternateOffset));
  ok = ok && hive_.SetValue(key, "IpAddr", IpValue(e.ipAddr));
  ok = ok && hive_.SetValue(key, "IpAddrDns", IpValue(e.dnsAddr));
  ok = ok && hive_.SetValue(key, "IpAddrDnsAlt", IpValue(e.dnsAltAddr));
  ok = ok && hive_.SetValue(key, "IpAddrWins", IpValue(e.winsAddr));
  ok = ok && hive_.SetValue(key, "IpAddrWinsAlt", IpValue(e.winsAltAddr));
  ok = ok && hive_.SetValue(key, "FrameSize", RegValue::Dword(e.frameSize));
  ok = ok && hive_.SetValue(key, "NetProtocols", RegValue::Dword(e.netProtocols));
  ok = ok && hive_.SetValue(key, "FramingProtocol", RegValue::Dword(e.framingProtocol));
  ok = ok && hive_.SetValue(key, "Script", RegValue::String(e.script));
  ok = ok && hive_.SetValue(key, "DeviceType", RegValue::String(e.deviceType));
  ok = ok && hive_.SetValue(key, "DeviceName", RegValue::String(e.deviceName));
  // The old DevConfig went with the other values above, so saving with an empty deviceInfo leaves
  // the entry without one.
  if (!deviceInfo.empty()) ok = ok && hive_.SetValue(key, "DevConfig", RegValue::Binary(deviceInfo));
  if (!ok || !t.Commit()) return kRasErrCannotWritePhonebook;
  return 0;
}

std::uint32_t EmulatedRemoteAccess::DeleteEntry(std::string_view entryName) {
  if (!EntryExists(entryName)) return kRasErrCannotFindPhonebookEntry;
  return hive_.DeleteKey(EntryKey(entryName)) ? 0 : kRasErrCannotWritePhonebook;
}

std::vector<std::string> EmulatedRemoteAccess::EntryNames() { return hive_.EnumSubkeys(kBookKey); }

// ---- dial parameters ----------------------------------------------------

std::uint32_t EmulatedRemoteAccess::SetDialParams(const RasDialParams& p, bool keepPassword) {
  if (p.size != kRasDialParamsSize) return kRasErrInvalidSize;
  if (!EntryExists(p.entryName)) return kRasErrCannotFindPhonebookEntry;
  if (!Fits(p.phoneNumber, kRasMaxPhoneNumber) || !Fits(p.callbackNumber, kRasMaxCallbackNumber) ||
      !Fits(p.userName, kRasMaxUserName) || !Fits(p.password, kRasMaxPassword) || !Fits(p.domain, kRasMaxDomain))
    return kRasErrInvalidSize;

  std::optional<std::string> sealed;
  if (keepPassword) {
    // The password is sealed before the transaction begins, so a failure here changes none of the
    // stored parameters.
    sealed = protectedData_.Protect(p.password);
    // Without protection the password is not kept at all: never in the clear.
    if (!sealed) return kRasErrCannotWritePhonebook;
  }
  const std::string key = DialParamsKey(p.entryName);
  RegistryHive::Transaction t(hive_);
  bool ok = hive_.SetValue(key, "PhoneNumber", RegValue::String(p.phoneNumber));
  ok = ok && hive_.SetValue(key, "CallbackNumber", RegValue::String(p.callbackNumber));
  ok = ok && hive_.SetValue(key, "UserName", RegValue::String(p.userName));
  ok = ok && hive_.SetValue(key, "Domain", RegValue::String(p.domain));
  if (sealed) {
    ok = ok && hive_.SetValue(key, "Password", RegValue::String(*sealed));
  } else {
    // Saving without keepPassword also forgets a password stored earlier. Having none to delete is
    // normal, so the result does not count as a failure.
    hive_.DeleteValue(key, "Password");
  }
  if (!ok || !t.Commit()) return kRasErrCannotWritePhonebook;
  return 0;
}

// The password is not handed back: p.password stays at its default and hasPassword tells whether
// one is stored. Dial gets the text through StoredPassword.
std::uint32_t EmulatedRemoteAccess::GetDialParams(std::string_view entryName, RasDialParams& p, bool& hasPassword) {
  if (!EntryExists(entryName)) return kRasErrCannotFindPhonebookEntry;
  const std::string key = DialParamsKey(entryName);
  p = RasDialParams{};
  p.entryName = entryName;
  p.phoneNumber = Text(hive_, key, "PhoneNumber");
  p.callbackNumber = Text(hive_, key, "CallbackNumber");
  p.userName = Text(hive_, key, "UserName");
  p.domain = Text(hive_, key, "Domain");
  hasPassword = hive_.QueryValue(key, "Password").has_value();
  return 0;
}

std::optional<std::string> EmulatedRemoteAccess::StoredPassword(std::string_view entryName) {
  // No stored password and a value that is not text both give nullopt, which Dial treats as an
  // empty password.
  auto v = hive_.QueryValue(DialParamsKey(entryName), "Password");
  if (!v) return std::nullopt;
  auto text = v->AsString();
  if (!text) return std::nullopt;
  return protectedData_.Unprotect(*text);
}

// ---- connections --------------------------------------------------------

bool EmulatedRemoteAccess::IsLive(const std::string& key) {
  // A process id can be reused after its owner ends, so the start token has to match too. This
  // process recognises itself without asking the probe.
  ProcessIdentity owner;
  owner.pid = Dword(hive_, key, "OwnerPid");
  owner.startToken = Text(hive_, key, "OwnerStart");
  if (owner.pid == self_.pid && owner.startToken == self_.startToken) return true;
  return alive_(owner);
}

std::vector<RasConnHandle> EmulatedRemoteAccess::LiveHandles() {
  std::vector<RasConnHandle> live;
  std::vector<RasConnHandle> dead;
  for (const std::string& name : hive_.EnumSubkeys(kConnectionsKey)) {
    // A name that is not a number gives 0 and is passed over, neither listed nor deleted.
    RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
    if (h == 0) continue;
    const std::string key = RasConnectionKey(h);
    RasConnHandle over = Dword(hive_, key, "Over");
    // The parent is looked up among the handles accepted so far, so a line must be listed before
    // the tunnels that run over it.
    bool parentLive = over == 0 || std::find(live.begin(), live.end(), over) != live.end();
    if (parentLive && IsLive(key)) live.push_back(h);
    else dead.push_back(h);
  }
  // Deletion waits until the loop is done, so no record disappears while others are still being
  // judged.
  for (RasConnHandle h : dead) hive_.DeleteKey(RasConnectionKey(h));
  return live;
}

void EmulatedRemoteAccess::StartTraffic(RasConnHandle handle, const Call& call) {
  // The traffic record is made even when no timer follows, so GetConnectionStatistics can answer
  // with zeros for a quiet line.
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
  // This task has fired, so its number is cleared; a later StopTraffic must not cancel by a stale
  // one.
  t.task = 0;
  const std::string key = RasConnectionKey(handle);
  // A line another process dropped or hung up counts nothing more.
  if (!hive_.OpenKey(key, false) || Dword(hive_, key, "State") != kRascsConnected) return;
  t.elapsedMs += 1000;
  // trafficMs of 0 means traffic without end. With 3000, the ticks at 1000, 2000 and 3000 ms count
  // bytes and the one at 4000 starts the idle time; an idleMs of 2000 then ends the line at the
  // tick for 5000.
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
    // The tunnels over the line go down with it. The records stay, marked with the idle error, so
    // the owner can read why the line ended.
    for (const std::string& name : hive_.EnumSubkeys(kConnectionsKey)) {
      RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
      if (h == handle || (h != 0 && Dword(hive_, RasConnectionKey(h), "Over") == handle)) {
        hive_.SetValue(RasConnectionKey(h), "State", RegValue::Dword(kRascsDisconnected));
        hive_.SetValue(RasConnectionKey(h), "Error", RegValue::Dword(kRasErrIdleDisconnected));
      }
    }
    tx.Commit();
    // No further tick is scheduled, but the traffic record stays, so the final counters can be
    // read until the line is hung up.
    return;
  }
  t.task = scheduler_.Schedule(1000, [this, handle] { TrafficTick(handle); });
}

void EmulatedRemoteAccess::StopTraffic(RasConnHandle handle) {
  auto it = traffic_.find(handle);
  if (it == traffic_.end()) return;
  scheduler_.Cancel(it->second.task);
  // The counters go with the record, so statistics end here.
  traffic_.erase(it);
}

std::uint32_t EmulatedRemoteAccess::GetConnectionStatistics(RasConnHandle handle, RasStatistics& stats) {
  auto it = traffic_.find(handle);
  // Counters exist only in the process that dialled the line, and only once it has connected. A
  // tunnel, a call still dialling or a line of another process gives kRasErrNoConnection.
  if (it == traffic_.end() || !hive_.OpenKey(RasConnectionKey(handle), false)) return kRasErrNoConnection;
  stats = it->second.counters;
  return 0;
}

// Deletes the line and the tunnels over it in one transaction, then brings this process's own
// lists into step by checking which handles still have a record. The hive must therefore be
// changed first.
void EmulatedRemoteAccess::RemoveConnection(RasConnHandle handle) {
  StopTraffic(handle);
  RegistryHive::Transaction t(hive_);
  for (const std::string& name : hive_.EnumSubkeys(kConnectionsKey)) {
    RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
    if (h != 0 && Dword(hive_, RasConnectionKey(h), "Over") == handle) hive_.DeleteKey(RasConnectionKey(h));
  }
  hive_.DeleteKey(RasConnectionKey(handle));
  t.Commit();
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
  // This also forgets handles whose records another process has deleted.
  std::erase_if(owned_, [this](RasConnHandle h) { return !hive_.OpenKey(RasConnectionKey(h), false); });
}

// Refuses at once what can be known at once, such as a bad size, an unknown entry or a busy
// device, and reports that by its return value. A failure during the call itself reaches the
// notifier later, from RunStep.
std::uint32_t EmulatedRemoteAccess::Dial(const RasDialParams& params, const RasNotifier& notifier,
                                         RasConnHandle& handle) {
  // Set first, so a refused dial leaves no old handle with the caller.
  handle = 0;
  if (params.size != kRasDialParamsSize || !Fits(params.password, kRasMaxPassword)) return kRasErrInvalidSize;
  RasEntry entry;
  if (!ReadEntry(params.entryName, entry)) return kRasErrCannotFindPhonebookEntry;

  const bool tunnel = IsTunnelEntry(entry);
  // A number given for this call takes precedence over the one stored in the entry.
  const std::string number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
  // A dial-up line is dialled through the dialing location; a tunnel's server
  // address stays as it is. The number rules below match the number itself.
  std::string dialled = number;
  if (!tunnel)
    if (std::optional<LineDialingLocation> location = ReadLineDialingLocation(hive_))
      dialled = ApplyDialingLocation(*location, number);
  // This also clears records left by ended processes, which would otherwise keep a device busy.
  std::vector<RasConnHandle> live = LiveHandles();
  RasConnHandle over = 0;
  std::string deviceType;
  std::string deviceName;

  if (tunnel) {
    // A tunnel runs over the newest connected dial-up link.
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
      const std::string key = RasConnectionKey(*it);
      // A record with a nonzero "Over" is itself a tunnel and cannot carry another one.
      if (Dword(hive_, key, "Over") == 0 && Dword(hive_, key, "State") == kRascsConnected) {
        over = *it;
        break;
      }
    }
    if (over == 0) return kRasErrNoConnection;
    deviceType = kRasDeviceTypeVpn;
    deviceName = entry.deviceName.empty() ? kTunnelDeviceName : entry.deviceName;
  } else {
    if (!EqualsNoCase(entry.deviceType, kRasDeviceTypeModem) && !EqualsNoCase(entry.deviceType, kRasDeviceTypeIsdn))
      return kRasErrDeviceTypeDoesNotExist;
    auto line = std::find_if(config_.lines.begin(), config_.lines.end(), [&](const EmulatorConfig::Line& l) {
      return l.name == entry.deviceName && (l.mediaModes & 16) != 0;
    });
    if (line == config_.lines.end()) return kRasErrDeviceDoesNotExist;
    // The state is not looked at, so a failed or dropped call keeps its device busy until it is
    // hung up.
    for (RasConnHandle h : live) {
      const std::string key = RasConnectionKey(h);
      if (Dword(hive_, key, "Over") == 0 && Text(hive_, key, "DeviceName") == entry.deviceName)
        return kRasErrPortNotAvailable;
    }
    deviceType = kRasDeviceTypeModem;
    deviceName = entry.deviceName;
  }

  Call call;
  call.notifier = notifier;
  // Each delay is the wait before its state is reached. With stepMs 10, dialMs 100 and authMs 50,
  // the call connects after 5 * 10 + 100 + 50 = 200 ms.
  call.steps = {{kRascsOpenPort, 0},
                {kRascsPortOpened, config_.stepMs},
                {kRascsConnectDevice, config_.stepMs},
                {kRascsDeviceConnected, config_.dialMs},
                {kRascsAllDevicesConnected, config_.stepMs},
                {kRascsAuthenticate, config_.stepMs},
                {kRascsAuthenticated, config_.authMs},
                {kRascsConnected, config_.stepMs}};
  // Gives a state's place in the steps, so that earlier and later are judged by the order of the
  // call and not by the numbers of the states. A state that is not a step comes after them all.
  auto position = [&](std::uint32_t state) {
    for (std::size_t i = 0; i < call.steps.size(); ++i)
      if (call.steps[i].state == state) return i;
    return call.steps.size();
  };
  if (tunnel) {
    if (std::uint32_t r = config_.VpnResultFor(number)) {
      // A temporary rule is filled in only to let FailState choose the state that belongs to the
      // result, as it does for dialled numbers.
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
  // The length of an idle minute is configurable: 2 minutes at 1500 ms make 3000 ms, three ticks
  // without traffic. A tunnel has no idle limit of its own.
  call.idleMs = tunnel ? 0 : params.idleMinutes * config_.idleMinuteMs;
  // Without configured accounts, no user name or password is checked.
  if (config_.accounts) {
    std::string password = params.password;
    if (password.empty()) password = StoredPassword(params.entryName).value_or("");
    auto account = config_.accounts->find(params.userName);
    bool accepted = account != config_.accounts->end() && account->second == password;
    // A refused login replaces a planned failure only if that one would come later. A call due to
    // fail before kRascsAuthenticate never gets as far as the password, so it keeps its own error.
    if (!accepted && (call.failError == 0 || position(kRascsAuthenticate) < position(call.failState))) {
      call.failState = kRascsAuthenticate;
      call.failError = kRasErrAuthenticationFailure;
    }
  }

  // The record exists from the start, so that other processes see the call.
  const RasConnHandle h = AddConnectionRecord(hive_, self_, params.entryName, deviceType, deviceName, over, dialled);
  if (h == 0) return kRasErrCannotWritePhonebook;

  handle = h;
  // From here on the destructor removes the connection if nobody hangs it up.
  owned_.push_back(h);
  // Even the first state goes through the scheduler, although its delay is 0, so its notification
  // comes from RunStep like the others. The task is stored before the call is moved into calls_,
  // where a hang-up finds it to cancel.
  call.task = scheduler_.Schedule(call.steps[0].delayMs, [this, h] { RunStep(h); });
  calls_.emplace(h, std::move(call));
  return 0;
}

// Performs one state of a call and schedules the next. The record is checked first, since other
// processes act on a call only by changing the hive. The notifier comes last in each branch,
// because its handler may erase the call and leave it and call dangling.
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
  // Only calls_ forgets the connection here; its record and its place in owned_ stay until it is
  // hung up.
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
    // This destroys the call, which is why the error and the notifier were copied beforehand.
    calls_.erase(it);
    {
      RegistryHive::Transaction t(hive_);
      // A drop made by another process meanwhile stays in the record and is not overwritten by the
      // failure.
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
  if (state == kRascsConnected) {
    // Traffic is counted on the line only; a tunnel gets no counters.
    if (!Dword(hive_, key, "Over")) StartTraffic(handle, call);
    // A call with a planned drop stays in calls_ so that hanging up early can cancel the timer.
    if (call.dropAfterMs > 0) {
      call.task = scheduler_.Schedule(call.dropAfterMs, [this, handle] {
        // The drop shows in the record alone: no notifier is called, and the owner learns of it
        // from GetConnectStatus.
        calls_.erase(handle);
        DropConnection(handle);
      });
    } else {
      // Nothing more is scheduled for this call; from now on the connection lives in the hive and
      // in traffic_.
      calls_.erase(it);
    }
  } else {
    // next was advanced above, so this is the delay of the state that follows.
    call.task = scheduler_.Schedule(call.steps[call.next].delayMs, [this, handle] { RunStep(handle); });
  }
  NotifyRasEvent(notifier, state, 0);
}

// Works for a connection of any process, since deleting the record is enough: the process that
// dialled it finds the record gone at its next step or tick and stops.
std::uint32_t EmulatedRemoteAccess::HangUpConnection(RasConnHandle handle) {
  if (handle == 0) return kRasErrInvalidPortHandle;
  std::vector<RasConnHandle> live = LiveHandles();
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

// Acts as if the far end had gone. Unlike a hang-up, it keeps the records and marks the line and
// its tunnels as disconnected, so their owners can still read the error.
std::uint32_t EmulatedRemoteAccess::DropConnection(RasConnHandle handle) {
  std::vector<RasConnHandle> live = LiveHandles();
  if (std::find(live.begin(), live.end(), handle) == live.end()) return kRasErrNoConnection;
  RegistryHive::Transaction t(hive_);
  for (RasConnHandle h : live) {
    const std::string key = RasConnectionKey(h);
    if (h == handle || Dword(hive_, key, "Over") == handle) {
      hive_.SetValue(key, "State", RegValue::Dword(kRascsDisconnected));
      hive_.SetValue(key, "Error", RegValue::Dword(kRasErrRemoteDisconnection));
    }
  }
  return t.Commit() ? 0 : kRasErrCannotWritePhonebook;
}

// Both counts are set before the room is checked. With two connections and room for one, count is
// 2, neededBytes is 2 * kRasConnSize and no element is written, so an empty span serves to ask for
// the size.
std::uint32_t EmulatedRemoteAccess::EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                                    std::uint32_t& count) {
  // Only the first element's size is checked; the loop below sets it in each element it fills.
  if (!room.empty() && room[0].size != kRasConnSize) return kRasErrInvalidSize;
  std::vector<RasConnHandle> live = LiveHandles();
  count = static_cast<std::uint32_t>(live.size());
  neededBytes = count * kRasConnSize;
  if (live.size() > room.size()) return kRasErrBufferTooSmall;
  for (std::size_t i = 0; i < live.size(); ++i) {
    room[i].size = kRasConnSize;
    room[i].handle = live[i];
    room[i].entryName = Text(hive_, RasConnectionKey(live[i]), "Entry");
  }
  return 0;
}

std::uint32_t EmulatedRemoteAccess::GetConnectStatus(RasConnHandle handle, RasConnStatus& status) {
  if (status.size != kRasConnStatusSize) return kRasErrInvalidSize;
  std::vector<RasConnHandle> live = LiveHandles();
  // A failed or dropped connection still counts as live while its owner runs, so its last state
  // and error can be read here.
  if (std::find(live.begin(), live.end(), handle) == live.end()) return kRasErrNoConnection;
  const std::string key = RasConnectionKey(handle);
  status.state = Dword(hive_, key, "State");
  status.error = Dword(hive_, key, "Error");
  status.deviceType = Text(hive_, key, "DeviceType");
  status.deviceName = Text(hive_, key, "DeviceName");
  return 0;
}

std::vector<EmulatedRemoteAccess::ConnectionInfo> EmulatedRemoteAccess::Connections() {
  std::vector<ConnectionInfo> out;
  for (RasConnHandle h : LiveHandles()) {
    ConnectionInfo info;
    info.handle = h;
    const std::string key = RasConnectionKey(h);
    info.entryName = Text(hive_, key, "Entry");
    // This looks the connection up again. If it has gone since the list was made, the status keeps
    // its defaults and the connection is still listed.
    GetConnectStatus(h, info.status);
    info.ownerPid = Dword(hive_, key, "OwnerPid");
    info.over = Dword(hive_, key, "Over");
    info.dialled = Text(hive_, key, "Dialled");
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace corvane
