#pragma once

#include "platform/registry/RegistryHive.h"
#include "platform/remote/DeviceConfigEditor.h"
#include "platform/remote/TelephonyHandles.h"
#include "platform/remote/TelephonyService.h"
#include "platform/remote/emulated/EmulatorConfig.h"

namespace corvane {

// The emulated handheld's telephony service over the configured lines.
// A line's stored configuration is the String value "Config" of
// HKEY_CURRENT_USER\Comm\Tapi\Line N (N the device index); without it the
// line's default from the configuration is used. Without an editor every
// EditDeviceConfig fails as cancelled.
class EmulatedTelephony final : public TelephonyService {
 public:
  static constexpr const char* kLinesKey = "Comm\\Tapi";

  EmulatedTelephony(const EmulatorConfig& config, RegistryHive& hive, DeviceConfigEditor* editor = nullptr)
      : config_(config), hive_(hive), editor_(editor) {}

  void SetEditor(DeviceConfigEditor* editor) { editor_ = editor; }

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
  // The line's Kind= (kLineKindMobile or empty); empty for no such line.
  std::string LineKind(std::uint32_t device) override;

  // The configuration GetDeviceConfig gives for a line.
  std::string CurrentConfig(std::uint32_t device);

 private:
  std::int32_t CheckVersion(std::uint32_t device, std::uint32_t version) const;

  const EmulatorConfig& config_;
  RegistryHive& hive_;
  DeviceConfigEditor* editor_;
  TelephonyHandles handles_;
};

}  // namespace corvane
