#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/remote/PlatformInfo.h"

namespace corvane {

// The platform facts of a Linux device: the version is the running system's
// (its name and release, as uname(2) gives them; nullopt when it cannot say);
// the code pages are the device's configured ones ([Locale] of emulator.ini).
class LinuxPlatformInfo final : public PlatformInfo {
 public:
  struct SystemName {
    std::string sysname;  // "Linux"
    std::string release;  // "6.1.0-18-amd64"
  };
  // The running system's name; nullopt when the query fails.
  using SystemQuery = std::function<std::optional<SystemName>()>;

  LinuxPlatformInfo(std::uint32_t oemCodePage, std::uint32_t ansiCodePage, SystemQuery query = RunningSystem)
      : oemCodePage_(oemCodePage), ansiCodePage_(ansiCodePage), query_(std::move(query)) {}

  // platformId kPlatformIdNamed, systemName "SYSNAME RELEASE", and the
  // release's leading numbers as major, minor and build.
  std::optional<PlatformVersion> Version() override;
  std::uint32_t OemCodePage() override { return oemCodePage_; }
  std::uint32_t AnsiCodePage() override { return ansiCodePage_; }

  static std::optional<SystemName> RunningSystem();

 private:
  std::uint32_t oemCodePage_;
  std::uint32_t ansiCodePage_;
  SystemQuery query_;
};

}  // namespace corvane
