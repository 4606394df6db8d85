#pragma once

#include <cstdint>
#include <string>

namespace corvane {

inline constexpr std::uint32_t kPlatformIdHandheld = 3;

// The platform version query's answer.
struct PlatformVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = kPlatformIdHandheld;
  std::string servicePack;  // may be empty
};

// Facts about the platform that the quality agent reports and uses.
class PlatformInfo {
 public:
  virtual ~PlatformInfo() = default;
  virtual PlatformVersion Version() = 0;
  // The code pages of the platform's OEM and ANSI text conversions.
  virtual std::uint32_t OemCodePage() = 0;
  virtual std::uint32_t AnsiCodePage() = 0;
};

}  // namespace corvane
