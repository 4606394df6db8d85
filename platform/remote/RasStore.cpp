#include "platform/remote/RasStore.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Entry names become hive key names: nothing that could name another key.
bool ValidEntryName(std::string_view name) {
  if (name.empty() || CharCount(name) > kRasMaxEntryName) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == 0x7F) return false;
  return true;
}

std::string EntryKey(std::string_view name) {
  return std::string(RasStore::kBookKey) + "\\" + std::string(name);
}
std::string DialParamsKey(std::string_view name) { return EntryKey(name) + "\\DialParams"; }

std::uint32_t Dword(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsDword().value_or(0) : 0;
}
std::string Text(RegistryHive& hive, const std::string& key, std::string_view name) {
  auto v = hive.QueryValue(key, name);
  return v ? v->AsString().value_or("") : "";
}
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

bool Fits(const std::string& text, std::size_t limit) { return CharCount(text) <= limit; }

}  // namespace

RasStore::RasStore(RegistryHive& hive, ProtectedData& protectedData, ProcessIdentity self, AliveProbe alive)
    : hive_(hive), protectedData_(protectedData), self_(std::move(self)), alive_(std::move(alive)) {}

// ---- entries -------------------------------------------------------------

bool RasStore::EntryExists(std::string_view name) {
  return ValidEntryName(name) && hive_.OpenKey(EntryKey(name), false);
}

bool RasStore::ReadEntry(std::string_view name, RasEntry& e) {
  if (!EntryExists(name)) return false;
  const std::string key = EntryKey(name);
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

std::uint32_t RasStore::GetEntryProperties(std::string_view entryName, RasEntry* entry,
                                                       std::uint32_t* entrySize, std::string* deviceInfo,
                                                       std::uint32_t* deviceInfoSize) {
  if (entry && entry->size != kRasEntrySize) return kRasErrInvalidSize;
  if (!EntryExists(entryName)) return kRasErrCannotFindPhonebookEntry;
  if (entrySize) *entrySize = kRasEntrySize;
  std::string stored;
  if (auto v = hive_.QueryValue(EntryKey(entryName), "DevConfig")) stored = v->data;
  if (deviceInfoSize) *deviceInfoSize = static_cast<std::uint32_t>(stored.size());
  if (deviceInfo) {
    if (deviceInfo->size() < stored.size()) return kRasErrBufferTooSmall;
    std::fill(deviceInfo->begin(), deviceInfo->end(), '\0');
    deviceInfo->replace(0, stored.size(), stored);
  }
  if (entry && !ReadEntry(entryName, *entry)) return kRasErrCannotFindPhonebookEntry;
  return 0;
}

std::uint32_t RasStore::SetEntryProperties(std::string_view entryName, const RasEntry& e,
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
  if (!deviceInfo.empty()) ok = ok && hive_.SetValue(key, "DevConfig", RegValue::Binary(deviceInfo));
  if (!ok || !t.Commit()) return kRasErrCannotWritePhonebook;
  return 0;
}

std::uint32_t RasStore::DeleteEntry(std::string_view entryName) {
  if (!EntryExists(entryName)) return kRasErrCannotFindPhonebookEntry;
  return hive_.DeleteKey(EntryKey(entryName)) ? 0 : kRasErrCannotWritePhonebook;
}

std::vector<std::string> RasStore::EntryNames() { return hive_.EnumSubkeys(kBookKey); }

// ---- dial parameters ----------------------------------------------------

std::uint32_t RasStore::SetDialParams(const RasDialParams& p, bool keepPassword) {
  if (p.size != kRasDialParamsSize) return kRasErrInvalidSize;
  if (!EntryExists(p.entryName)) return kRasErrCannotFindPhonebookEntry;
  if (!Fits(p.phoneNumber, kRasMaxPhoneNumber) || !Fits(p.callbackNumber, kRasMaxCallbackNumber) ||
      !Fits(p.userName, kRasMaxUserName) || !Fits(p.password, kRasMaxPassword) || !Fits(p.domain, kRasMaxDomain))
    return kRasErrInvalidSize;

  std::optional<std::string> sealed;
  if (keepPassword) {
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
    hive_.DeleteValue(key, "Password");
  }
  if (!ok || !t.Commit()) return kRasErrCannotWritePhonebook;
  return 0;
}

std::uint32_t RasStore::GetDialParams(std::string_view entryName, RasDialParams& p, bool& hasPassword) {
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

std::optional<std::string> RasStore::StoredPassword(std::string_view entryName) {
  auto v = hive_.QueryValue(DialParamsKey(entryName), "Password");
  if (!v) return std::nullopt;
  auto text = v->AsString();
  if (!text) return std::nullopt;
  return protectedData_.Unprotect(*text);
}

// ---- connections --------------------------------------------------------

bool RasStore::IsLive(const std::string& key) {
  ProcessIdentity owner;
  owner.pid = Dword(hive_, key, "OwnerPid");
  owner.startToken = Text(hive_, key, "OwnerStart");
  if (owner.pid == self_.pid && owner.startToken == self_.startToken) return true;
  if (alive_(owner)) return true;
  // An owner that was killed before it could hang up may leave the process
  // that carries the link running (pppd): the record stays while that very
  // process runs, so that the link can be found and hung up.
  ProcessIdentity link;
  link.pid = Dword(hive_, key, "PppdPid");
  link.startToken = Text(hive_, key, "PppdStart");
  return link.pid != 0 && !link.startToken.empty() && alive_(link);
}

std::vector<RasConnHandle> RasStore::LiveHandles() {
  std::vector<RasConnHandle> live;
  std::vector<RasConnHandle> dead;
  for (const std::string& name : hive_.EnumSubkeys(kRasConnectionsKey)) {
    RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
    if (h == 0) continue;
    const std::string key = RasConnectionKey(h);
    RasConnHandle over = Dword(hive_, key, "Over");
    bool parentLive = over == 0 || std::find(live.begin(), live.end(), over) != live.end();
    if (parentLive && IsLive(key)) live.push_back(h);
    else dead.push_back(h);
  }
  for (RasConnHandle h : dead) hive_.DeleteKey(RasConnectionKey(h));
  return live;
}

void RasStore::RemoveConnectionAndTunnels(RasConnHandle handle) {
  RegistryHive::Transaction t(hive_);
  for (const std::string& name : hive_.EnumSubkeys(kRasConnectionsKey)) {
    RasConnHandle h = static_cast<RasConnHandle>(std::strtoul(name.c_str(), nullptr, 10));
    if (h != 0 && Dword(hive_, RasConnectionKey(h), "Over") == handle) hive_.DeleteKey(RasConnectionKey(h));
  }
  hive_.DeleteKey(RasConnectionKey(handle));
  t.Commit();
}

std::uint32_t RasStore::DropConnection(RasConnHandle handle) {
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

std::uint32_t RasStore::EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                                    std::uint32_t& count) {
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

std::uint32_t RasStore::GetConnectStatus(RasConnHandle handle, RasConnStatus& status) {
  if (status.size != kRasConnStatusSize) return kRasErrInvalidSize;
  std::vector<RasConnHandle> live = LiveHandles();
  if (std::find(live.begin(), live.end(), handle) == live.end()) return kRasErrNoConnection;
  const std::string key = RasConnectionKey(handle);
  status.state = Dword(hive_, key, "State");
  status.error = Dword(hive_, key, "Error");
  status.deviceType = Text(hive_, key, "DeviceType");
  status.deviceName = Text(hive_, key, "DeviceName");
  return 0;
}

std::vector<RasStore::ConnectionInfo> RasStore::Connections() {
  std::vector<ConnectionInfo> out;
  for (RasConnHandle h : LiveHandles()) {
    ConnectionInfo info;
    info.handle = h;
    const std::string key = RasConnectionKey(h);
    info.entryName = Text(hive_, key, "Entry");
    GetConnectStatus(h, info.status);
    info.ownerPid = Dword(hive_, key, "OwnerPid");
    info.over = Dword(hive_, key, "Over");
    info.dialled = Text(hive_, key, "Dialled");
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace corvane
