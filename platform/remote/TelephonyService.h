#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

using TapiAppHandle = std::uint32_t;   // 0 is never an application
using TapiLineHandle = std::uint32_t;  // 0 is never a line

// Telephony versions (high word major, low word minor).
inline constexpr std::uint32_t kTapiVersion1_3 = 0x00010003;
inline constexpr std::uint32_t kTapiVersion2_0 = 0x00020000;

inline constexpr std::uint32_t kLineMediaModeDataModem = 16;
inline constexpr std::uint32_t kLineCallPrivilegeMonitor = 2;
inline constexpr const char* kDeviceClassDataModem = "comm/datamodem";

// Layout of a device-capabilities block (little-endian 32-bit fields, see
// varblock in RasRecords.h): total, needed and used size first; the line
// name as UTF-16LE bytes, without terminator, of `LineNameSize` bytes at
// `LineNameOffset` from the block's start.
namespace linecaps {
inline constexpr std::size_t kLineNameSize = 32;
inline constexpr std::size_t kLineNameOffset = 36;
inline constexpr std::size_t kStringFormat = 40;
inline constexpr std::size_t kMediaModes = 60;
inline constexpr std::size_t kFixedSize = 236;  // the block a first call passes
}  // namespace linecaps

// Failure codes of the telephony operations: negative 32-bit numbers.
inline constexpr std::int32_t kLineErrBadDeviceId = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t kLineErrIncompatibleApiVersion = static_cast<std::int32_t>(0x8000000Cu);
inline constexpr std::int32_t kLineErrInvalAppHandle = static_cast<std::int32_t>(0x80000015u);
inline constexpr std::int32_t kLineErrInvalDeviceClass = static_cast<std::int32_t>(0x80000023u);
inline constexpr std::int32_t kLineErrInvalLineHandle = static_cast<std::int32_t>(0x8000002Bu);
inline constexpr std::int32_t kLineErrInvalMediaMode = static_cast<std::int32_t>(0x8000002Fu);
inline constexpr std::int32_t kLineErrInvalParam = static_cast<std::int32_t>(0x80000032u);
inline constexpr std::int32_t kLineErrInvalPrivSelect = static_cast<std::int32_t>(0x80000038u);
inline constexpr std::int32_t kLineErrNoDevice = static_cast<std::int32_t>(0x80000043u);
inline constexpr std::int32_t kLineErrOperationFailed = static_cast<std::int32_t>(0x80000048u);
inline constexpr std::int32_t kLineErrStructureTooSmall = static_cast<std::int32_t>(0x8000004Du);
inline constexpr std::int32_t kLineErrUninitialized = static_cast<std::int32_t>(0x80000050u);

// The platform's telephony service, used only to list line devices and to
// read or edit a device's configuration. Synchronous; 0 or a negative code.
class TelephonyService {
 public:
  virtual ~TelephonyService() = default;

  // `moduleInstance` identifies the calling program (opaque). On 0, an
  // application handle and the number of line devices.
  virtual std::int32_t Initialize(std::uintptr_t moduleInstance, TapiAppHandle& app,
                                  std::uint32_t& deviceCount) = 0;
  // The highest version in [low, high] the device agrees to, into `agreed`
  // (0 when there is none, with kLineErrIncompatibleApiVersion).
  virtual std::int32_t NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low,
                                        std::uint32_t high, std::uint32_t& agreed) = 0;
  // Fills the capabilities block `caps` (linecaps layout); its total-size
  // field is the room the caller gives and must not exceed caps.size(). A
  // block too small for the whole answer gets its needed size and as much as
  // fits, and the call still returns 0: the caller retries with a larger one.
  virtual std::int32_t GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                     std::uint32_t extVersion, std::string& caps) = 0;
  virtual std::int32_t OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                std::uint32_t extVersion, std::uintptr_t callbackData,
                                std::uint32_t privileges, std::uint32_t mediaModes,
                                TapiLineHandle& line) = 0;
  // The device's configuration into the block `config` (varblock layout,
  // total size set by the caller): the stored configuration, else the
  // line's default. A block too small gets its needed size and 0.
  virtual std::int32_t GetDeviceConfig(std::uint32_t device, std::string& config,
                                       std::string_view deviceClass) = 0;
  // Shows the device's configuration dialog starting from `current` (the
  // configuration string); on 0 the edited configuration is in `config`
  // (a block as for GetDeviceConfig). A cancelled edit is a failure.
  virtual std::int32_t EditDeviceConfig(std::uint32_t device, std::string_view deviceClass,
                                        std::string_view current, std::string& config) = 0;
  virtual std::int32_t CloseLine(TapiLineHandle line) = 0;
  virtual std::int32_t Shutdown(TapiAppHandle app) = 0;

  // What kind of line the device is beyond its caps: kLineKindMobile for a
  // modem of a mobile network (it dials "*99#" after setting its packet
  // context), else empty (a telephone line's modem or adapter).
  virtual std::string LineKind(std::uint32_t device) {
    (void)device;
    return {};
  }
};

inline constexpr const char* kLineKindMobile = "mobile";

}  // namespace corvane
