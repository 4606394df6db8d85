/*
 * Answers telephony calls for a list of serial lines, with zero meaning success and kLineErr codes
 * reporting refusals. A device id is an index into lines_, so it is checked against the list size
 * before any lookup. Initialize hands out the application handle that version negotiation,
 * capability queries and opening a line all require. Settings are kept as text in hive_ under the
 * line's name, and pass through SerialLineSettings on the way in and out.
 */
#include "platform/remote/linux/LinuxTelephony.h"

#include <algorithm>

#include "platform/remote/RasRecords.h"
#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/TelephonyBlocks.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {

// Returns a copy of the first entry whose name matches exactly, so a later duplicate is never
// reached.
std::optional<SerialLine> LinuxTelephony::LineNamed(std::string_view name) const {
  auto it = std::find_if(lines_.begin(), lines_.end(), [&](const SerialLine& l) { return l.name == name; });
  if (it == lines_.end()) return std::nullopt;
  return *it;
}

std::int32_t LinuxTelephony::Initialize(std::uintptr_t, TapiAppHandle& app, std::uint32_t& deviceCount) {
  app = handles_.AddApp();
  deviceCount = static_cast<std::uint32_t>(lines_.size());
  return 0;
}

std::int32_t LinuxTelephony::NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low,
                                              std::uint32_t high, std::uint32_t& agreed) {
  // Cleared before the checks so that a refused call leaves zero rather than a stale version.
  agreed = 0;
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  // The highest version both sides accept wins: a caller offering 1.3 up to something above 2.0
  // gets 2.0, while one whose low is already above 2.0 is refused.
  std::uint32_t best = std::min(high, kTapiVersion2_0);
  if (best < low || low > high) return kLineErrIncompatibleApiVersion;
  agreed = best;
  return 0;
}

std::int32_t LinuxTelephony::CheckVersion(std::uint32_t device, std::uint32_t version) const {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (version < kTapiVersion1_3 || version > kTapiVersion2_0) return kLineErrIncompatibleApiVersion;
  return 0;
}

std::int32_t LinuxTelephony::GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                           std::uint32_t, std::string& caps) {
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  // The two zero bytes form the UTF-16 terminator, so a four-letter ASCII name takes 8 + 2 = 10
  // bytes.
  std::string name = Utf8ToUtf16LeBytes(lines_[device].name) + std::string(2, '\0');
  return FillLineCaps(caps, name, kLineMediaModeDataModem);
}

std::int32_t LinuxTelephony::OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                      std::uint32_t, std::uintptr_t, std::uint32_t privileges,
                                      std::uint32_t mediaModes, TapiLineHandle& line) {
  line = 0;
  if (!handles_.HasApp(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  // Exactly one privilege value must be given; a combination such as 2 | 4 = 6 is refused.
  if (privileges != 1 && privileges != 2 && privileges != 4) return kLineErrInvalPrivSelect;
  // Zero needs its own test because it would pass the mask, which only rejects bits other than
  // data modem.
  if (mediaModes == 0 || (mediaModes & ~kLineMediaModeDataModem) != 0) return kLineErrInvalMediaMode;
  line = handles_.AddLine(app);
  return 0;
}

// A stored string takes precedence. If the value is missing or is not a string, defaults are
// overlaid with the line's own speed, when set, and its init; an unknown name yields plain
// defaults.
std::string LinuxTelephony::CurrentConfigFor(std::string_view lineName) {
  if (auto v = hive_.QueryValue(kConfigKey, lineName))
    if (auto text = v->AsString()) return SerialLineSettings::Parse(*text).ToString();
  SerialLineSettings settings;
  if (auto line = LineNamed(lineName)) {
    if (line->speed) settings.speed = line->speed;
    settings.init = line->init;
  }
  // The round trip through Parse gives the fallback the same normalised form as stored text.
  return SerialLineSettings::Parse(settings.ToString()).ToString();
}

std::string LinuxTelephony::CurrentConfig(std::uint32_t device) {
  if (device >= lines_.size()) return {};
  return CurrentConfigFor(lines_[device].name);
}

bool LinuxTelephony::StoreConfig(std::string_view lineName, std::string_view config) {
  // The name is not checked against lines_, so settings can be stored for a line that is not
  // listed.
  return hive_.SetValue(kConfigKey, lineName, RegValue::String(SerialLineSettings::Parse(config).ToString()));
}

std::int32_t LinuxTelephony::GetDeviceConfig(std::uint32_t device, std::string& config,
                                             std::string_view deviceClass) {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  return FillConfigBlock(config, CurrentConfig(device), varblock::kStringFormatAscii);
}

std::int32_t LinuxTelephony::EditDeviceConfig(std::uint32_t device, std::string_view deviceClass,
                                              std::string_view current, std::string& config) {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  std::optional<std::string> edited;
  // The dialog starts from a well-formed configuration even when the stored
  // block came from another kind of line.
  if (editor_) edited = editor_->Edit(device, lines_[device].name, SerialLineSettings::Parse(current).ToString());
  // Having no editor and getting no result from it both end here, with config untouched. A
  // successful edit is only returned to the caller; saving it takes a separate StoreConfig call.
  if (!edited) return kLineErrOperationFailed;
  return FillConfigBlock(config, SerialLineSettings::Parse(*edited).ToString(), varblock::kStringFormatAscii);
}

std::int32_t LinuxTelephony::CloseLine(TapiLineHandle line) {
  return handles_.CloseLine(line);
}

std::int32_t LinuxTelephony::Shutdown(TapiAppHandle app) {
  return handles_.Shutdown(app);
}

std::string LinuxTelephony::LineKind(std::uint32_t device) {
  // The bounds test must come first, as it guards the index. An empty result means either a bad id
  // or a line that is not mobile.
  if (device >= lines_.size() || lines_[device].kind != kLineKindMobile) return {};
  return kLineKindMobile;
}

}  // namespace corvane
