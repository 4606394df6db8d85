/*
 * Stands in for the handheld's system information and remote access calls, with answers taken from
 * public fields that a test can set. Remote access keeps two independent sets: connections, which
 * are listed and then queried by handle, and phonebook entries, which are read, written and
 * deleted by name. Dialling always fails and hanging up changes nothing, so the connections change
 * only when a test edits them.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/remote/PlatformInfo.h"
#include "platform/remote/RemoteAccessService.h"

namespace corvane::testing {

// The parts of the handheld a report run asks about, set up by each test.
class FakePlatformInfo final : public PlatformInfo {
 public:
  std::optional<PlatformVersion> version = PlatformVersion{4, 20, 1081, kPlatformIdHandheld, "SP1"};  // nullopt: the query fails
  std::uint32_t oemCodePage = 437;
  std::uint32_t ansiCodePage = 1252;

  std::optional<PlatformVersion> Version() override { return version; }
  std::uint32_t OemCodePage() override { return oemCodePage; }
  std::uint32_t AnsiCodePage() override { return ansiCodePage; }
};

class FakeRemoteAccess final : public RemoteAccessService {
 public:
  struct Connection {
    std::string entryName;
    std::string deviceType;
    std::string deviceName;
  };
  std::vector<Connection> connections;  // handle = index + 1
  std::map<std::string, RasEntry> entries;
  // Non-zero makes EnumConnections return this code before it checks or writes anything;
  // statusResult does the same for GetConnectStatus.
  std::uint32_t enumResult = 0;
  std::uint32_t statusResult = 0;

  std::uint32_t Dial(const RasDialParams&, const RasNotifier&, RasConnHandle&) override {
    return kRasErrDeviceDoesNotExist;
  }
  std::uint32_t HangUpConnection(RasConnHandle) override { return 0; }
  std::uint32_t SetDialParams(const RasDialParams&, bool) override { return 0; }
  std::uint32_t GetEntryProperties(std::string_view name, RasEntry* entry, std::uint32_t* entrySize,
                                   std::string*, std::uint32_t*) override {
    auto it = entries.find(std::string(name));
    if (it == entries.end()) return kRasErrCannotFindPhonebookEntry;
    // Without `entry` the call only tells whether the name exists and how large an entry is. With
    // it, the caller must have set `size` first, and the copy then replaces the whole struct,
    // `size` included.
    if (entry) {
      if (entry->size != kRasEntrySize) return kRasErrInvalidSize;
      *entry = it->second;
    }
    if (entrySize) *entrySize = kRasEntrySize;
    return 0;
  }
  std::uint32_t SetEntryProperties(std::string_view name, const RasEntry& entry, std::uint32_t,
                                   std::string_view) override {
    entries[std::string(name)] = entry;
    return 0;
  }
  std::uint32_t DeleteEntry(std::string_view name) override {
    entries.erase(std::string(name));
    return 0;
  }
  std::uint32_t EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes,
                                std::uint32_t& count) override {
    if (enumResult != 0) return enumResult;
    if (room.empty() || room[0].size != kRasConnSize) return kRasErrInvalidSize;
    // Both totals are set before the room is checked, so that a caller can retry with enough:
    // three connections and room for one give 3 * kRasConnSize, 3 and kRasErrBufferTooSmall, with
    // the room left unwritten.
    neededBytes = static_cast<std::uint32_t>(connections.size()) * kRasConnSize;
    count = static_cast<std::uint32_t>(connections.size());
    if (connections.size() > room.size()) return kRasErrBufferTooSmall;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      room[i].handle = static_cast<RasConnHandle>(i + 1);
      room[i].entryName = connections[i].entryName;
    }
    return 0;
  }
  std::uint32_t GetConnectStatus(RasConnHandle handle, RasConnStatus& status) override {
    if (statusResult != 0) return statusResult;
    if (status.size != kRasConnStatusSize) return kRasErrInvalidSize;
    // Handles start at 1, so 0 never names a connection. With two connections, 2 reads
    // connections[1] and 3 gives kRasErrNoConnection.
    if (handle == 0 || handle > connections.size()) return kRasErrNoConnection;
    status.state = kRascsConnected;
    status.deviceType = connections[handle - 1].deviceType;
    status.deviceName = connections[handle - 1].deviceName;
    return 0;
  }
};

}  // namespace corvane::testing
