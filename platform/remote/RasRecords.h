#pragma once

// The remote access service's records and constants, as the dialer and the
// agent use them. Each record starts with its size field, which keeps the
// handheld's record size: callers set it, the service checks it. Texts are
// UTF-8; every limit below counts characters (code points) and excludes the
// terminator the handheld keeps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/remote/RasErrors.h"
#include "platform/system/IpAddress.h"
#include "platform/system/TextFormat.h"

namespace corvane {

// Record sizes on the handheld, the values of the size fields.
inline constexpr std::uint32_t kRasEntrySize = 3276;
inline constexpr std::uint32_t kRasDialParamsSize = 1464;
inline constexpr std::uint32_t kRasConnSize = 52;
inline constexpr std::uint32_t kRasConnStatusSize = 112;

// Character limits of the record texts.
inline constexpr std::size_t kRasMaxEntryName = 20;
inline constexpr std::size_t kRasMaxPhoneNumber = 128;
inline constexpr std::size_t kRasMaxCallbackNumber = 48;
inline constexpr std::size_t kRasMaxAreaCode = 10;
inline constexpr std::size_t kRasMaxUserName = 256;
inline constexpr std::size_t kRasMaxPassword = 256;
inline constexpr std::size_t kRasMaxDomain = 15;
inline constexpr std::size_t kRasMaxPath = 259;            // script path
inline constexpr std::size_t kRasMaxDeviceType = 16;
inline constexpr std::size_t kRasMaxDeviceName = 128;      // in the entry record
inline constexpr std::size_t kRasMaxStatusDeviceName = 32; // in the status record

// Option bits of RasEntry::options.
inline constexpr std::uint32_t kRaseoUseCountryAndAreaCodes = 0x1;
inline constexpr std::uint32_t kRaseoSpecificIpAddr = 0x2;
inline constexpr std::uint32_t kRaseoSpecificNameServers = 0x4;
inline constexpr std::uint32_t kRaseoIpHeaderCompression = 0x8;
inline constexpr std::uint32_t kRaseoRemoteDefaultGateway = 0x10;
inline constexpr std::uint32_t kRaseoDisableLcpExtensions = 0x20;
inline constexpr std::uint32_t kRaseoTerminalBeforeDial = 0x40;
inline constexpr std::uint32_t kRaseoTerminalAfterDial = 0x80;
inline constexpr std::uint32_t kRaseoSwCompression = 0x200;
inline constexpr std::uint32_t kRaseoRequireEncryptedPw = 0x400;
inline constexpr std::uint32_t kRaseoRequireMsEncryptedPw = 0x800;
inline constexpr std::uint32_t kRaseoRequireDataEncryption = 0x1000;
inline constexpr std::uint32_t kRaseoNetworkLogon = 0x2000;
inline constexpr std::uint32_t kRaseoUseLogonCredentials = 0x4000;

// Bits of RasEntry::netProtocols.
inline constexpr std::uint32_t kRasNpNetBEUI = 1;
inline constexpr std::uint32_t kRasNpIpx = 2;
inline constexpr std::uint32_t kRasNpIp = 4;

// Values of RasEntry::framingProtocol.
inline constexpr std::uint32_t kRasFpPpp = 1;
inline constexpr std::uint32_t kRasFpSlip = 2;
inline constexpr std::uint32_t kRasFpRas = 4;

// Device types of entries and connection status ("modem" and "isdn" are
// compared without regard to case by their consumers).
inline constexpr const char* kRasDeviceTypeModem = "modem";
inline constexpr const char* kRasDeviceTypeIsdn = "isdn";
inline constexpr const char* kRasDeviceTypeVpn = "vpn";

// The window message that carries dial-up progress: word parameter the
// connection state, long parameter the error code (0 for none).
inline constexpr std::uint32_t kRasDialEventMessage = 0xCCCD;

// Connection states.
enum RasConnState : std::uint32_t {
  kRascsOpenPort = 0,
  kRascsPortOpened = 1,
  kRascsConnectDevice = 2,
  kRascsDeviceConnected = 3,
  kRascsAllDevicesConnected = 4,
  kRascsAuthenticate = 5,
  kRascsAuthNotify = 6,
  kRascsAuthRetry = 7,
  kRascsAuthCallback = 8,
  kRascsAuthChangePassword = 9,
  kRascsAuthProject = 10,
  kRascsAuthLinkSpeed = 11,
  kRascsAuthAck = 12,
  kRascsReAuthenticate = 13,
  kRascsAuthenticated = 14,
  kRascsPrepareForCallback = 15,
  kRascsWaitForModemReset = 16,
  kRascsWaitForCallback = 17,
  kRascsProjected = 18,
  kRascsStartAuthentication = 19,
  kRascsCallbackComplete = 20,
  kRascsLogonNetwork = 21,
  kRascsSubEntryConnected = 22,
  kRascsSubEntryDisconnected = 23,
  kRascsInteractive = 4096,
  kRascsRetryAuthentication = 4097,
  kRascsCallbackSetByCaller = 4098,
  kRascsPasswordExpired = 4099,
  kRascsConnected = 8192,
  kRascsDisconnected = 8193,
};

// A phonebook entry's properties (3276 bytes on the handheld).
struct RasEntry {
  std::uint32_t size = kRasEntrySize;
  std::uint32_t options = 0;          // kRaseo* bits
  std::uint32_t countryId = 0;
  std::uint32_t countryCode = 0;
  std::string areaCode;               // at most kRasMaxAreaCode
  std::string localPhoneNumber;       // at most kRasMaxPhoneNumber; a tunnel's server address
  std::uint32_t alternateOffset = 0;  // offset of the alternate numbers; 0 for none
  IpAddress ipAddr;                   // fixed IP address (kRaseoSpecificIpAddr)
  IpAddress dnsAddr;                  // primary DNS (kRaseoSpecificNameServers)
  IpAddress dnsAltAddr;               // secondary DNS
  IpAddress winsAddr;                 // primary WINS
  IpAddress winsAltAddr;              // secondary WINS
  std::uint32_t frameSize = 0;
  std::uint32_t netProtocols = 0;     // kRasNp* bits
  std::uint32_t framingProtocol = 0;  // kRasFp* value
  std::string script;                 // script path, at most kRasMaxPath
  std::string deviceType;             // "modem", "isdn", "vpn"; at most kRasMaxDeviceType
  std::string deviceName;             // the line device's name; at most kRasMaxDeviceName

  bool operator==(const RasEntry&) const = default;
};

// A tunnel entry dials over a connected dial-up link: its device type is
// "vpn", or it names neither a device type nor a device.
inline bool IsTunnelEntry(const RasEntry& e) {
  return EqualsNoCase(e.deviceType, kRasDeviceTypeVpn) || (e.deviceType.empty() && e.deviceName.empty());
}

// A dial on a mobile line (a cellular modem): the SIM is unlocked with `pin`
// when it asks for it, the modem must be registered (home, or roaming when
// `allowRoaming`), then the packet context is set to `apn` and the line's
// number ("*99#") dialled.
struct RasMobileDial {
  std::string apn;            // empty: the context the modem already has
  std::string pin;            // the SIM's PIN; empty for none. Never logged or shown
  bool allowRoaming = false;  // false: registered as roaming ends with kRasErrRoamingNotAllowed

  bool operator==(const RasMobileDial&) const = default;
};

// The parameters of one dial (1464 bytes on the handheld).
struct RasDialParams {
  std::uint32_t size = kRasDialParamsSize;
  std::string entryName;       // at most kRasMaxEntryName
  std::string phoneNumber;     // empty: the entry's own number is dialled
  std::string callbackNumber;  // at most kRasMaxCallbackNumber
  std::string userName;        // at most kRasMaxUserName
  std::string password;        // at most kRasMaxPassword; never logged or shown
  std::string domain;          // at most kRasMaxDomain
  // Beyond the platform's record: hang the link up after this many minutes
  // without traffic (the service ends it with kRasErrIdleDisconnected);
  // 0 never. Not stored by SetDialParams.
  std::uint32_t idleMinutes = 0;
  // Beyond the platform's record: what a dial on a mobile line needs before
  // the dial itself; ignored on any other line. Not stored by SetDialParams.
  RasMobileDial mobile;

  bool operator==(const RasDialParams&) const = default;
};

// A connection handle; 0 is never a connection.
using RasConnHandle = std::uint32_t;

// One active connection (52 bytes on the handheld).
struct RasConn {
  std::uint32_t size = kRasConnSize;
  RasConnHandle handle = 0;
  std::string entryName;  // at most kRasMaxEntryName
};

// A connection's status (112 bytes on the handheld).
struct RasConnStatus {
  std::uint32_t size = kRasConnStatusSize;
  std::uint32_t state = kRascsOpenPort;  // RasConnState
  std::uint32_t error = 0;               // the RAS error that ended it, else 0
  std::string deviceType;                // at most kRasMaxDeviceType
  std::string deviceName;                // at most kRasMaxStatusDeviceName
};

// What a mobile line's modem says of its network (AT+COPS?, AT+CREG?,
// AT+CSQ), as last read.
struct RasMobileStatus {
  std::string operatorName;  // as the modem names it; empty when not known
  std::string technology;    // "GSM", "GPRS", "EDGE", "UMTS", "HSPA", "LTE", "5G" or empty
  bool roaming = false;      // registered on a network other than the SIM's own
  // AT+CSQ's signal: dBm (-113 to -51) and bars 0 to 4; nullopt when the
  // modem does not know it (99).
  std::optional<int> signalDbm;
  int signalBars = 0;
  std::uint64_t readAtMs = 0;  // the service's clock when read

  bool operator==(const RasMobileStatus&) const = default;
};

// AT+CSQ's rssi as dBm: 0..31 is -113 + 2 * rssi; 99 (or any other value) is
// not known.
inline std::optional<int> CsqSignalDbm(int rssi) {
  return rssi >= 0 && rssi <= 31 ? std::optional<int>(-113 + 2 * rssi) : std::nullopt;
}
// Bars for a signal: 0 unknown or below -109 dBm (rssi 0, 1); 1 to -95
// (rssi 2..9); 2 to -85 (10..14); 3 to -75 (15..19); 4 above (20..31).
inline int MobileSignalBars(std::optional<int> dbm) {
  if (!dbm || *dbm < -109) return 0;
  if (*dbm <= -95) return 1;
  if (*dbm <= -85) return 2;
  if (*dbm <= -75) return 3;
  return 4;
}

// A connection's traffic since it came up, as the link counts it.
struct RasStatistics {
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesReceived = 0;
};

// The telephony service's variable-size blocks (device configuration,
// device capabilities) are byte strings that begin with little-endian 32-bit
// fields. A device configuration block has six: total size, needed size,
// used size, string format, string size, string offset; then the data.
// The caller sets the total size to the room it gives (the byte string's
// length); the service fills the rest.
namespace varblock {
inline constexpr std::size_t kTotalSize = 0;
inline constexpr std::size_t kNeededSize = 4;
inline constexpr std::size_t kUsedSize = 8;
inline constexpr std::size_t kStringFormat = 12;
inline constexpr std::size_t kStringSize = 16;
inline constexpr std::size_t kStringOffset = 20;
inline constexpr std::size_t kConfigHeaderSize = 24;

inline constexpr std::uint32_t kStringFormatAscii = 1;
inline constexpr std::uint32_t kStringFormatBinary = 4;

// The field at byte `offset`; 0 when the block is too short to hold it.
inline std::uint32_t Get(const std::string& block, std::size_t offset) {
  if (offset + 4 > block.size()) return 0;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(block[offset + i]);
  return v;
}
// Writes the field at byte `offset`, growing the block with zeros if needed.
inline void Set(std::string& block, std::size_t offset, std::uint32_t value) {
  if (offset + 4 > block.size()) block.resize(offset + 4, '\0');
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
// A zero-filled block of `totalSize` bytes whose total-size field says so.
inline std::string Make(std::uint32_t totalSize) {
  std::string block(totalSize < 4 ? 4 : totalSize, '\0');
  Set(block, kTotalSize, totalSize);
  return block;
}
// The configuration string of a configuration block: string size bytes at
// the string offset, cut to what the block holds.
inline std::string ConfigString(const std::string& block) {
  std::size_t offset = Get(block, kStringOffset);
  std::size_t size = Get(block, kStringSize);
  if (offset >= block.size()) return {};
  return block.substr(offset, size);
}
}  // namespace varblock

}  // namespace corvane
