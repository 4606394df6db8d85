#include "platform/remote/backend/RemoteBackend.h"

#include <system_error>

#include "platform/remote/LineDialingLocation.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {

DeviceKind ReadDeviceKind(const DeviceRoot& root) {
  auto reader = TextLineReader::Open(root.Map(kDeviceIniPath));
  if (!reader) return DeviceKind::Emulator;
  std::string line;
  bool inDevice = false;
  DeviceKind kind = DeviceKind::Emulator;
  while (reader->ReadLine(line)) {
    std::string_view t = TrimLine(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[') {
      inDevice = EqualsNoCase(t, "[Device]");
      continue;
    }
    std::size_t eq = t.find('=');
    if (!inDevice || eq == std::string_view::npos || !EqualsNoCase(TrimLine(t.substr(0, eq)), "Kind")) continue;
    kind = EqualsNoCase(TrimLine(t.substr(eq + 1)), "linux") ? DeviceKind::Linux : DeviceKind::Emulator;
  }
  return kind;
}

bool WriteDeviceKind(const DeviceRoot& root, DeviceKind kind) {
  const std::filesystem::path path = root.Map(kDeviceIniPath);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const char* text = kind == DeviceKind::Linux ? "[Device]\nKind=linux\n" : "[Device]\nKind=emulator\n";
  return WriteFileAtomically(path, text, 0644);
}

RemoteBackend::RemoteBackend(const DeviceRoot& root, RegistryHive& hive, ProtectedData& protectedData,
                             Scheduler& scheduler, LinuxRemoteAccess::Options linuxOptions)
    : kind_(ReadDeviceKind(root)), config_(EmulatorConfig::Load(root)), info_(config_), linuxInfo_(config_.oemCodePage, config_.ansiCodePage) {
  // A device provisioned before devices shipped with a dialing location.
  EnsureDialingLocation(hive);
  if (kind_ == DeviceKind::Linux) {
    dialBoundMs_ =
        linuxOptions.initTimeoutMs * 2ull + linuxOptions.dialTimeoutMs + linuxOptions.scriptTimeoutMs + 120'000;
    linuxTelephony_ = std::make_unique<LinuxTelephony>(FindSerialLines(root), hive);
    linuxRemote_ = std::make_unique<LinuxRemoteAccess>(root, *linuxTelephony_, hive, protectedData, scheduler,
                                                       std::move(linuxOptions));
  } else {
    dialBoundMs_ = 5ull * config_.stepMs + config_.dialMs + config_.authMs;
    emulated_ = std::make_unique<EmulatedHandheld>(config_, hive, protectedData, scheduler);
  }
}

TelephonyService& RemoteBackend::Telephony() {
  if (emulated_) return emulated_->Telephony();
  return *linuxTelephony_;
}

RemoteAccessService& RemoteBackend::RemoteAccess() {
  if (emulated_) return emulated_->RemoteAccess();
  return *linuxRemote_;
}

PlatformInfo& RemoteBackend::Info() {
  if (kind_ == DeviceKind::Linux) return linuxInfo_;
  return info_;
}

void RemoteBackend::SetEditor(DeviceConfigEditor* editor) {
  if (emulated_) emulated_->Telephony().SetEditor(editor);
  else linuxTelephony_->SetEditor(editor);
}

}  // namespace corvane
