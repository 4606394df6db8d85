#pragma once

// The hive record of an active connection, which every process of the device
// sees: HKEY_CURRENT_USER\Comm\RasConnections\<handle> with the values
// Entry, OwnerPid, OwnerStart, State, Error, DeviceType, DeviceName and Over
// (a tunnel's dial-up connection, else 0), and Dialled (what the line was
// dialled, or the tunnel's server address); the key's NextHandle value is the
// handle the next call tries first. Both remote access backends keep their
// calls there; a Linux call adds PppdPid and PppdStart (the identity of the
// pppd carrying its link, which keeps the record while it runs) and
// Interface.

#include <string>
#include <string_view>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/ProcessIdentity.h"
#include "platform/remote/RasRecords.h"

namespace corvane {

inline constexpr const char* kRasConnectionsKey = "Comm\\RasConnections";

// The record's key of a connection handle.
std::string RasConnectionKey(RasConnHandle handle);

// Writes, in one transaction, the record of a call that starts now (state
// kRascsOpenPort, no error) under the first free handle from NextHandle on,
// never 0, and moves NextHandle past it. The device name is cut to
// kRasMaxStatusDeviceName characters. 0 when the hive cannot be written
// (nothing is left behind).
RasConnHandle AddConnectionRecord(RegistryHive& hive, const ProcessIdentity& owner, std::string_view entryName,
                                  std::string_view deviceType, std::string_view deviceName, RasConnHandle over,
                                  std::string_view dialled = {});

}  // namespace corvane
