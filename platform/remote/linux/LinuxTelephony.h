#pragma once

#include <optional>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/remote/DeviceConfigEditor.h"
#include "platform/remote/TelephonyHandles.h"
#include "platform/remote/TelephonyService.h"
#include "platform/remote/linux/SerialLines.h"

namespace corvane {

// The telephony service of a Linux machine: its serial lines, each a data
// modem agreeing to version 2.0. A line's configuration string holds its
// SerialLineSettings; a stored one is the String value named after the line
// under HKEY_CURRENT_USER\Comm\Tapi\Linux, else the default settings with
// the line's own speed and init string (its [Line N] section's).
// Without an editor every EditDeviceConfig fails as cancelled.
class LinuxTelephony final : public TelephonyService {
 public:
  static constexpr const char* kConfigKey = "Comm\\Tapi\\Linux";

  LinuxTelephony(std::vector<SerialLine> lines, RegistryHive& hive, DeviceConfigEditor* editor = nullptr)
      : lines_(std::move(lines)), hive_(hive), editor_(editor) {}

  void SetEditor(DeviceConfigEditor* editor) { editor_ = editor; }
  const std::vector<SerialLine>& Lines() const { return lines_; }
  // The line of that name, as the entry's device name gives it.
  std::optional<SerialLine> LineNamed(std::string_view name) const;

  std::int32_t Initialize(std::uintptr_t moduleInstance, TapiAppHandle& app,
                          std::uint32_t& deviceCount) override;
  std::int32_t NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low,
                                std::uint32_t high, std::uint32_t& agreed) override;
  std::int32_t GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                             std::uint32_t extVersion, std::string& caps) override;
  std::int32_t OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                        std::uint32_t extVersion, std::uintptr_t callbackData, std::uint32_t privileges,
                        std::uint32_t mediaModes, TapiLineHandle& line) override;
  std::int32_t GetDeviceConfig(std::uint32_t device, std::string& config,
                               std::string_view deviceClass) override;
  std::int32_t EditDeviceConfig(std::uint32_t device, std::string_view deviceClass,
                                std::string_view current, std::string& config) override;
  std::int32_t CloseLine(TapiLineHandle line) override;
  std::int32_t Shutdown(TapiAppHandle app) override;
  // kLineKindMobile for a line whose section says Kind=mobile (letter case
  // aside), else empty.
  std::string LineKind(std::uint32_t device) override;

  // The configuration string GetDeviceConfig gives for a line (by index or name).
  std::string CurrentConfig(std::uint32_t device);
  std::string CurrentConfigFor(std::string_view lineName);
  // Stores a line's configuration string (normalised); false when it cannot.
  bool StoreConfig(std::string_view lineName, std::string_view config);

 private:
  std::int32_t CheckVersion(std::uint32_t device, std::uint32_t version) const;

  std::vector<SerialLine> lines_;
  RegistryHive& hive_;
  DeviceConfigEditor* editor_;
  TelephonyHandles handles_;
};

}  // namespace corvane
