#include "platform/remote/emulated/EmulatedTelephony.h"

#include "platform/remote/RasRecords.h"
#include "platform/remote/TelephonyBlocks.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

std::int32_t EmulatedTelephony::Initialize(std::uintptr_t, TapiAppHandle& app, std::uint32_t& deviceCount) {
  app = handles_.AddApp();
  deviceCount = static_cast<std::uint32_t>(config_.lines.size());
  return 0;
}

std::int32_t EmulatedTelephony::NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low,
                                                 std::uint32_t high, std::uint32_t& agreed) {
  agreed = 0;
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (device >= config_.lines.size()) return kLineErrBadDeviceId;
  std::uint32_t best = std::min(high, config_.lines[device].version);
  if (best < low || low > high) return kLineErrIncompatibleApiVersion;
  agreed = best;
  return 0;
}

std::int32_t EmulatedTelephony::CheckVersion(std::uint32_t device, std::uint32_t version) const {
  if (device >= config_.lines.size()) return kLineErrBadDeviceId;
  if (version < kTapiVersion1_3 || version > config_.lines[device].version) return kLineErrIncompatibleApiVersion;
  return 0;
}

std::int32_t EmulatedTelephony::GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                              std::uint32_t, std::string& caps) {
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  const auto& line = config_.lines[device];
  // The name with its terminator, as the platform counts it; no name: size 0.
  std::string name = line.name.empty() ? std::string() : Utf8ToUtf16LeBytes(line.name) + std::string(2, '\0');
  return FillLineCaps(caps, name, line.mediaModes);
}

std::int32_t EmulatedTelephony::OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                         std::uint32_t, std::uintptr_t, std::uint32_t privileges,
                                         std::uint32_t mediaModes, TapiLineHandle& line) {
  line = 0;
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  if (privileges != 1 && privileges != 2 && privileges != 4) return kLineErrInvalPrivSelect;
  if (mediaModes == 0 || (mediaModes & ~config_.lines[device].mediaModes) != 0) return kLineErrInvalMediaMode;
  line = handles_.AddLine(app);
  return 0;
}

std::string EmulatedTelephony::CurrentConfig(std::uint32_t device) {
  if (device >= config_.lines.size()) return {};
  auto stored = hive_.QueryValue(Format("%s\\Line %u", kLinesKey, device), "Config");
  if (stored) {
    if (auto text = stored->AsString()) return *text;
    if (stored->type == RegType::Binary) return stored->data;
  }
  return config_.lines[device].config;
}

std::int32_t EmulatedTelephony::GetDeviceConfig(std::uint32_t device, std::string& config,
                                                std::string_view deviceClass) {
  if (device >= config_.lines.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  return FillConfigBlock(config, CurrentConfig(device), varblock::kStringFormatBinary);
}

std::int32_t EmulatedTelephony::EditDeviceConfig(std::uint32_t device, std::string_view deviceClass,
                                                 std::string_view current, std::string& config) {
  if (device >= config_.lines.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  std::optional<std::string> edited;
  if (editor_) edited = editor_->Edit(device, config_.lines[device].name, current);
  if (!edited) return kLineErrOperationFailed;
  return FillConfigBlock(config, *edited, varblock::kStringFormatBinary);
}

std::int32_t EmulatedTelephony::CloseLine(TapiLineHandle line) {
  return handles_.CloseLine(line);
}

std::int32_t EmulatedTelephony::Shutdown(TapiAppHandle app) {
  return handles_.Shutdown(app);
}

std::string EmulatedTelephony::LineKind(std::uint32_t device) {
  return device < config_.lines.size() ? config_.lines[device].kind : std::string();
}

}  // namespace corvane
