#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/ProcessIdentity.h"
#include "platform/remote/RasConnectionRecord.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/ProtectedData.h"

namespace corvane {

// The hive storage of remote access that every backend keeps the same way,
// so that every process of the device (the dialer, the agent, corvane-ctl)
// sees the same entries and calls whichever backend it runs:
// entries under HKEY_CURRENT_USER\Comm\RasBook\<entry name>, their dial
// parameters in its subkey "DialParams" (a kept password only in protected
// form), and the connection records of RasConnectionRecord.h. A connection
// whose owner has ended (by `alive`, this process being `self`) and whose
// link process (PppdPid and PppdStart, when the record names one) has ended
// too, or a tunnel whose link is gone, is pruned whenever the connections
// are read. The hive
// and the protected-data service must outlive the store.
class RasStore {
 public:
  static constexpr const char* kBookKey = "Comm\\RasBook";
  // A tunnel entry's device name when the entry names none.
  static constexpr const char* kTunnelDeviceName = "PPTP";

  using AliveProbe = std::function<bool(const ProcessIdentity&)>;

  RasStore(RegistryHive& hive, ProtectedData& protectedData, ProcessIdentity self = ProcessIdentity::Current(),
           AliveProbe alive = ProcessIsAlive);

  const ProcessIdentity& Self() const { return self_; }

  // ---- entries: the platform's operations and their results
  bool EntryExists(std::string_view name);
  // False without the entry.
  bool ReadEntry(std::string_view name, RasEntry& entry);
  std::uint32_t GetEntryProperties(std::string_view entryName, RasEntry* entry, std::uint32_t* entrySize,
                                   std::string* deviceInfo, std::uint32_t* deviceInfoSize);
  // Replacing an entry keeps its dial parameters.
  std::uint32_t SetEntryProperties(std::string_view entryName, const RasEntry& entry, std::uint32_t entrySize,
                                   std::string_view deviceInfo);
  std::uint32_t DeleteEntry(std::string_view entryName);
  std::vector<std::string> EntryNames();

  // ---- dial parameters
  // A password is kept only when `keepPassword` and it can be protected;
  // without protection it is not kept at all (kRasErrCannotWritePhonebook).
  std::uint32_t SetDialParams(const RasDialParams& params, bool keepPassword);
  // The stored dial parameters without the password; `hasPassword` tells
  // whether one is kept. kRasErrCannotFindPhonebookEntry without an entry.
  std::uint32_t GetDialParams(std::string_view entryName, RasDialParams& params, bool& hasPassword);
  // The kept password in the clear; nullopt when none is kept or it cannot be unprotected.
  std::optional<std::string> StoredPassword(std::string_view entryName);

  // ---- connections
  struct ConnectionInfo {
    RasConnHandle handle = 0;
    std::string entryName;
    RasConnStatus status;
    std::uint32_t ownerPid = 0;
    RasConnHandle over = 0;  // a tunnel's dial-up connection, else 0
    std::string dialled;     // what the line was dialled; a tunnel's server address
  };
  // The live connections in the hive's order; the dead ones are removed.
  std::vector<RasConnHandle> LiveHandles();
  std::vector<ConnectionInfo> Connections();
  // Removes, in one transaction, the connection's record and those of the
  // tunnels over it.
  void RemoveConnectionAndTunnels(RasConnHandle handle);
  // The remote end drops the line: the connection and the tunnels over it
  // become disconnected (kRasErrRemoteDisconnection).
  std::uint32_t DropConnection(RasConnHandle handle);
  std::uint32_t EnumConnections(std::span<RasConn> room, std::uint32_t& neededBytes, std::uint32_t& count);
  std::uint32_t GetConnectStatus(RasConnHandle handle, RasConnStatus& status);

 private:
  bool IsLive(const std::string& key);

  RegistryHive& hive_;
  ProtectedData& protectedData_;
  ProcessIdentity self_;
  AliveProbe alive_;
};

}  // namespace corvane
