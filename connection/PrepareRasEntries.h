#pragma once

#include <cstddef>

namespace corvane {

struct ConnectionCall;
struct IpAddress;

inline constexpr const char* kDialEntryName = "NomraConnect";
inline constexpr const char* kVpnEntryName = "NomraConnectVpn";
// Scripts are looked up here; the phonebook gives only the file name.
inline constexpr const char* kScriptDirectory = "\\Program Files\\Nomra\\";
inline constexpr std::size_t kDeviceConfigBlockSize = 512;
// The dial string contributes at most this many characters to the entry's number.
inline constexpr std::size_t kMaxDialStringChars = 99;

// Rebuilds "NomraConnect" from the connection policy's template for the
// call's current access point (name servers, script, number, the user's line
// device and its configuration) and, once per run when the VPN is enabled,
// "NomraConnectVpn". Writes the platform's dialing location and keeps the
// user's earlier value in the call for the restore; the location it writes
// has no dial prefix and no call-waiting code when the call's dial string
// was composed whole or is for a PHS access point, so that the platform,
// which dials them before the entry's number, dials what the main form shows.
// A script that is not a plain file name of the script directory is not
// used; the call's notice and a diagnostic line say so.
//
// Returns 0 on success, 1 after it has shown a device message, otherwise the
// platform's non-zero result of storing an entry.
int PrepareRasEntries(ConnectionCall& call);

// The "%d.%d.%d.%d" reading of a name-server text: true when four numbers
// were read (each kept in one byte; what follows them is ignored).
bool ReadDottedAddress(const char* text, IpAddress& address);

}  // namespace corvane
