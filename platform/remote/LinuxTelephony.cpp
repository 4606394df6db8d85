/*
 * Presents a list of serial lines as data modem devices of a telephony interface, with each line's
 * settings kept in the registry as text. A caller first gets an application handle from
 * Initialize, which version negotiation, capability queries and opening check; the configuration
 * calls need only a device number. Answers go into blocks sized by the caller, and one that is too
 * small still succeeds but carries just the needed size. Configuration text passes through
 * SerialLineSettings on the way in and out, so callers see its normalised form.
 */
#include "platform/remote/LinuxTelephony.h"

#include <algorithm>

#include "platform/remote/RasRecords.h"
#include "platform/remote/SerialLineSettings.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Writes `data` as the configuration string of the block, or only the needed
// size when it does not fit.
std::int32_t FillConfigBlock(std::string& block, std::string_view data) {
  // The block states its own size in its first field. That size may be smaller than the buffer but
  // not larger, since the code below writes up to it.
  std::uint32_t total = varblock::Get(block, varblock::kTotalSize);
  if (block.size() < 4 || total > block.size()) return kLineErrInvalParam;
  if (total < varblock::kConfigHeaderSize) return kLineErrStructureTooSmall;
  std::uint32_t needed = static_cast<std::uint32_t>(varblock::kConfigHeaderSize + data.size());
  // Starts after the first four bytes to keep the caller's total size. The string size and offset
  // thus read as zero if the data turns out not to fit.
  std::fill(block.begin() + 4, block.begin() + total, '\0');
  varblock::Set(block, varblock::kNeededSize, needed);
  varblock::Set(block, varblock::kStringFormat, varblock::kStringFormatAscii);
  // A block of exactly the header size with 10 bytes of data lands here: needed is the header plus
  // 10, used is the header alone. The caller enlarges the block and asks again.
  if (needed > total) {
    varblock::Set(block, varblock::kUsedSize, static_cast<std::uint32_t>(varblock::kConfigHeaderSize));
    return 0;
  }
  varblock::Set(block, varblock::kUsedSize, needed);
  varblock::Set(block, varblock::kStringSize, static_cast<std::uint32_t>(data.size()));
  varblock::Set(block, varblock::kStringOffset, static_cast<std::uint32_t>(varblock::kConfigHeaderSize));
  block.replace(varblock::kConfigHeaderSize, data.size(), data);
  return 0;
}

}  // namespace

// Returns a copy of the first line with that name, so the result does not depend on the list
// afterwards.
std::optional<SerialLine> LinuxTelephony::LineNamed(std::string_view name) const {
  auto it = std::find_if(lines_.begin(), lines_.end(), [&](const SerialLine& l) { return l.name == name; });
  if (it == lines_.end()) return std::nullopt;
  return *it;
}

std::int32_t LinuxTelephony::Initialize(std::uintptr_t, TapiAppHandle& app, std::uint32_t& deviceCount) {
  // Application and line handles come from the same counter, so a line handle is not mistaken for
  // an application handle.
  app = ++lastHandle_;
  apps_.insert(app);
  deviceCount = static_cast<std::uint32_t>(lines_.size());
  return 0;
}

std::int32_t LinuxTelephony::NegotiateVersion(TapiAppHandle app, std::uint32_t device, std::uint32_t low,
                                              std::uint32_t high, std::uint32_t& agreed) {
  agreed = 0;
  if (!apps_.count(app)) return kLineErrInvalAppHandle;
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  // Picks the highest version both sides accept, capped at 2.0. An offer of 1.3 to 3.0 agrees on
  // 2.0; one whose lowest version is above 2.0 fails and leaves `agreed` at 0.
  std::uint32_t best = std::min(high, kTapiVersion2_0);
  if (best < low || low > high) return kLineErrIncompatibleApiVersion;
  agreed = best;
  return 0;
}

// Shared by the calls that take a negotiated version; 0 means both the device number and the
// version are acceptable.
std::int32_t LinuxTelephony::CheckVersion(std::uint32_t device, std::uint32_t version) const {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (version < kTapiVersion1_3 || version > kTapiVersion2_0) return kLineErrIncompatibleApiVersion;
  return 0;
}

std::int32_t LinuxTelephony::GetDeviceCaps(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                           std::uint32_t, std::string& caps) {
  if (!apps_.count(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  std::uint32_t total = varblock::Get(caps, varblock::kTotalSize);
  if (caps.size() < 4 || total > caps.size()) return kLineErrInvalParam;
  if (total < linecaps::kFixedSize) return kLineErrStructureTooSmall;

  // The terminating NUL counts towards the name's size: "COM1" takes 8 bytes plus 2, so 10 are
  // reported.
  std::string name = Utf8ToUtf16LeBytes(lines_[device].name) + std::string(2, '\0');
  std::uint32_t needed = static_cast<std::uint32_t>(linecaps::kFixedSize + name.size());
  std::fill(caps.begin() + 4, caps.begin() + total, '\0');
  varblock::Set(caps, varblock::kNeededSize, needed);
  varblock::Set(caps, linecaps::kStringFormat, 2);  // Unicode
  varblock::Set(caps, linecaps::kMediaModes, kLineMediaModeDataModem);
  // Media modes are already set at this point, so a caller can judge the device even before
  // retrying with room for the name.
  if (needed > total) {
    varblock::Set(caps, varblock::kUsedSize, static_cast<std::uint32_t>(linecaps::kFixedSize));
    return 0;
  }
  varblock::Set(caps, varblock::kUsedSize, needed);
  varblock::Set(caps, linecaps::kLineNameSize, static_cast<std::uint32_t>(name.size()));
  varblock::Set(caps, linecaps::kLineNameOffset, static_cast<std::uint32_t>(linecaps::kFixedSize));
  caps.replace(linecaps::kFixedSize, name.size(), name);
  return 0;
}

std::int32_t LinuxTelephony::OpenLine(TapiAppHandle app, std::uint32_t device, std::uint32_t version,
                                      std::uint32_t, std::uintptr_t, std::uint32_t privileges,
                                      std::uint32_t mediaModes, TapiLineHandle& line) {
  // Cleared first, so a refused open leaves no stale handle with the caller.
  line = 0;
  if (!apps_.count(app)) return kLineErrInvalAppHandle;
  if (std::int32_t r = CheckVersion(device, version)) return r;
  // Exactly one of the three values is accepted; a combination such as 3 is refused.
  if (privileges != 1 && privileges != 2 && privileges != 4) return kLineErrInvalPrivSelect;
  // Refuses an empty request as well as any bit other than data modem, even when the data modem
  // bit is also set.
  if (mediaModes == 0 || (mediaModes & ~kLineMediaModeDataModem) != 0) return kLineErrInvalMediaMode;
  line = ++lastHandle_;
  // Remembers the owning application, which lets Shutdown find its lines.
  openLines_[line] = app;
  return 0;
}

// A missing value, or one that is not a string, yields the default settings.
std::string LinuxTelephony::CurrentConfigFor(std::string_view lineName) {
  if (auto v = hive_.QueryValue(kConfigKey, lineName))
    if (auto text = v->AsString()) return SerialLineSettings::Parse(*text).ToString();
  return SerialLineSettings{}.ToString();
}

std::string LinuxTelephony::CurrentConfig(std::uint32_t device) {
  if (device >= lines_.size()) return {};
  return CurrentConfigFor(lines_[device].name);
}

bool LinuxTelephony::StoreConfig(std::string_view lineName, std::string_view config) {
  // Normalised before storing, so the registry receives what SerialLineSettings writes rather than
  // the caller's raw text.
  return hive_.SetValue(kConfigKey, lineName, RegValue::String(SerialLineSettings::Parse(config).ToString()));
}

std::int32_t LinuxTelephony::GetDeviceConfig(std::uint32_t device, std::string& config,
                                             std::string_view deviceClass) {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  return FillConfigBlock(config, CurrentConfig(device));
}

// Hands the edited text back in `config` without storing it; keeping it takes a separate
// StoreConfig call.
std::int32_t LinuxTelephony::EditDeviceConfig(std::uint32_t device, std::string_view deviceClass,
                                              std::string_view current, std::string& config) {
  if (device >= lines_.size()) return kLineErrBadDeviceId;
  if (deviceClass != kDeviceClassDataModem) return kLineErrInvalDeviceClass;
  std::optional<std::string> edited;
  // The dialog starts from a well-formed configuration even when the stored
  // block came from another kind of line.
  if (editor_) edited = editor_->Edit(device, lines_[device].name, SerialLineSettings::Parse(current).ToString());
  // A cancelled dialog and a missing editor end the same way, with `config` unchanged.
  if (!edited) return kLineErrOperationFailed;
  return FillConfigBlock(config, SerialLineSettings::Parse(*edited).ToString());
}

std::int32_t LinuxTelephony::CloseLine(TapiLineHandle line) {
  return openLines_.erase(line) ? 0 : kLineErrInvalLineHandle;
}

std::int32_t LinuxTelephony::Shutdown(TapiAppHandle app) {
  if (!apps_.erase(app)) return kLineErrInvalAppHandle;
  // Closes the lines this application left open, since their handles would otherwise remain valid
  // for CloseLine after their owner is gone.
  std::erase_if(openLines_, [app](const auto& l) { return l.second == app; });
  return 0;
}

}  // namespace corvane
