#pragma once

#include <cstdint>
#include <memory>

#include "platform/remote/emulated/EmulatedHandheld.h"
#include "platform/remote/linux/LinuxPlatformInfo.h"
#include "platform/remote/linux/LinuxRemoteAccess.h"
#include "platform/remote/linux/LinuxTelephony.h"

namespace corvane {

// Which remote access and telephony a device uses: the emulated handheld
// (the default), or the machine's serial lines and pppd. The choice is the
// device's "\Windows\device.ini": [Device] Kind=linux picks Linux; any
// other kind, or no file, the emulator.
enum class DeviceKind { Emulator, Linux };

inline constexpr const char* kDeviceIniPath = "\\Windows\\device.ini";

DeviceKind ReadDeviceKind(const DeviceRoot& root);
// Writes "\Windows\device.ini" (atomically, folders created) naming the kind;
// false when it cannot. `corvane-ctl device init DIR --linux` calls it with
// DeviceKind::Linux.
bool WriteDeviceKind(const DeviceRoot& root, DeviceKind kind);

// The services of one device root, as its device.ini chooses. The platform
// facts come from the emulator's configuration, except a Linux device's
// version, which is the running system's. The hive, the
// protected-data service and the scheduler must outlive it. A hive without
// the platform's dialing location gets the default one.
class RemoteBackend {
 public:
  RemoteBackend(const DeviceRoot& root, RegistryHive& hive, ProtectedData& protectedData, Scheduler& scheduler,
                LinuxRemoteAccess::Options linuxOptions = {});

  DeviceKind Kind() const { return kind_; }
  TelephonyService& Telephony();
  RemoteAccessService& RemoteAccess();
  // The emulator's configured facts; on Linux the running system's version.
  PlatformInfo& Info();
  // The device's configuration dialog for EditDeviceConfig (either backend).
  void SetEditor(DeviceConfigEditor* editor);
  // The longest a dial runs before the backend's own timeouts end it: the
  // emulator's steps, or the Linux line's phases and two minutes for pppd's
  // negotiation, which has no timeout of the dialer's.
  std::uint64_t DialBoundMs() const { return dialBoundMs_; }

  // The backend's own objects; null for the other kind.
  EmulatedHandheld* Emulated() { return emulated_.get(); }
  LinuxTelephony* LinuxLines() { return linuxTelephony_.get(); }
  LinuxRemoteAccess* LinuxRemote() { return linuxRemote_.get(); }

 private:
  DeviceKind kind_;
  EmulatorConfig config_;
  std::uint64_t dialBoundMs_ = 0;
  EmulatedPlatformInfo info_;
  LinuxPlatformInfo linuxInfo_;
  std::unique_ptr<EmulatedHandheld> emulated_;
  std::unique_ptr<LinuxTelephony> linuxTelephony_;
  std::unique_ptr<LinuxRemoteAccess> linuxRemote_;
};

}  // namespace corvane
