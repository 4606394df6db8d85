#pragma once

#include "platform/remote/PlatformInfo.h"
#include "platform/remote/emulated/EmulatorConfig.h"

namespace corvane {

// The platform facts of the emulated handheld: [Version] and [Locale].
class EmulatedPlatformInfo final : public PlatformInfo {
 public:
  explicit EmulatedPlatformInfo(const EmulatorConfig& config) : config_(config) {}
  std::optional<PlatformVersion> Version() override { return config_.version; }
  std::uint32_t OemCodePage() override { return config_.oemCodePage; }
  std::uint32_t AnsiCodePage() override { return config_.ansiCodePage; }

 private:
  const EmulatorConfig& config_;
};

}  // namespace corvane
