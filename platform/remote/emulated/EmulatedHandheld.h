#pragma once

#include "platform/remote/emulated/EmulatedPlatformInfo.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/remote/emulated/EmulatorConfig.h"

namespace corvane {

// The emulated handheld of a device root: its configuration, read once from
// the root's emulator.ini, and the three services over it. The hive, the
// protected-data service and the scheduler must outlive it.
class EmulatedHandheld {
 public:
  EmulatedHandheld(EmulatorConfig config, RegistryHive& hive, ProtectedData& protectedData,
                   Scheduler& scheduler)
      : config_(std::move(config)),
        telephony_(config_, hive),
        remoteAccess_(config_, hive, protectedData, scheduler),
        platformInfo_(config_) {}
  EmulatedHandheld(const DeviceRoot& root, RegistryHive& hive, ProtectedData& protectedData,
                   Scheduler& scheduler)
      : EmulatedHandheld(EmulatorConfig::Load(root), hive, protectedData, scheduler) {}

  const EmulatorConfig& Config() const { return config_; }
  EmulatedTelephony& Telephony() { return telephony_; }
  EmulatedRemoteAccess& RemoteAccess() { return remoteAccess_; }
  EmulatedPlatformInfo& Info() { return platformInfo_; }

 private:
  EmulatorConfig config_;
  EmulatedTelephony telephony_;
  EmulatedRemoteAccess remoteAccess_;
  EmulatedPlatformInfo platformInfo_;
};

}  // namespace corvane
