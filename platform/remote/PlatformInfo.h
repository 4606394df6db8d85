#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

inline constexpr std::uint32_t kPlatformIdHandheld = 3;
// Not a value of the handheld's query: a system that names itself.
inline constexpr std::uint32_t kPlatformIdNamed = 0x100;

// The platform version query's answer.
struct PlatformVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = kPlatformIdHandheld;
  std::string servicePack;  // may be empty
  // kPlatformIdNamed: the system's own name and release ("Linux 6.1.0-18-amd64").
  std::string systemName;
};

// Facts about the platform that the quality agent reports and uses.
class PlatformInfo {
 public:
  virtual ~PlatformInfo() = default;
  // nullopt when the query fails.
  virtual std::optional<PlatformVersion> Version() = 0;
  // The code pages of the platform's OEM and ANSI text conversions.
  virtual std::uint32_t OemCodePage() = 0;
  virtual std::uint32_t AnsiCodePage() = 0;
};

}  // namespace corvane
