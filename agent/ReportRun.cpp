#include "agent/ReportRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "agent/QualityDataFile.h"
#include "agent/TimingFile.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

constexpr std::size_t kConnectionRoomBytes = 2048;
constexpr std::size_t kDeviceNameChars = 80;
constexpr std::size_t kDeviceTypeChars = 35;
constexpr std::size_t kEntryAreaCodeChars = 10;
constexpr std::size_t kEntryNumberChars = 32;

bool IsDialUpDevice(std::string_view type) {
  for (const char* t : {"modem", "isdn", "x25", "pad"})
    if (EqualsNoCase(type, t)) return true;
  return false;
}

}  // namespace

std::string FormatSystemVersion(const PlatformVersion& v) {
  if (v.platformId == kPlatformIdNamed) return v.systemName;
  if (v.platformId == kPlatformIdHandheld)
    return Format("WIN_CE %d.%d.%d %s", static_cast<int>(v.major), static_cast<int>(v.minor),
                  static_cast<int>(v.build), v.servicePack.c_str());
  return Format("WIN %d.%d.%d %s", static_cast<int>(v.major), static_cast<int>(v.minor),
                static_cast<int>(v.build), v.servicePack.c_str());
}

void AddEntryProperties(RemoteAccessService& remoteAccess, std::string_view entryName,
                        QualityRecord& record) {
  if (entryName.empty()) return;
  RasEntry entry;
  entry.size = kRasEntrySize;
  std::uint32_t entrySize = kRasEntrySize;
  // A failed lookup leaves the record's entry fields as they were.
  if (remoteAccess.GetEntryProperties(entryName, &entry, &entrySize, nullptr, nullptr) != 0) return;
  record.entryCountry = Format("%d", static_cast<int>(entry.countryId));
  record.entryAreaCode = std::string(FirstChars(entry.areaCode, kEntryAreaCodeChars));
  // The number keeps its last 32 characters, whereas the area code above keeps its first 10.
  record.entryPhoneNumber = std::string(LastChars(entry.localPhoneNumber, kEntryNumberChars));
  if (!entry.script.empty()) {
    // Only the file name is reported: "\dir\a.scp" becomes "a.scp", and a name without a backslash
    // stays whole.
    std::size_t slash = entry.script.rfind('\\');
    record.entryScript = slash == std::string::npos ? entry.script : entry.script.substr(slash + 1);
  }
  record.softwareCompression = (entry.options & kRaseoSwCompression) ? 1 : 0;
  // The option bit means "disabled", so the reported value is its inverse.
  record.lcpExtensions = (entry.options & kRaseoDisableLcpExtensions) ? 0 : 1;
}

void CollectRasInfo(RemoteAccessService& remoteAccess, std::string_view defaultEntry,
                    QualityRecord& record) {
  std::vector<RasConn> room(kConnectionRoomBytes / kRasConnSize);
  std::uint32_t neededBytes = 0;
  std::uint32_t count = 0;
  if (remoteAccess.EnumConnections(room, neededBytes, count) != 0) return;
  if (count == 0) {
    // Overwrites the error code that came with the options.
    record.errorCode = kNoConnectionErrorCode;
    AddEntryProperties(remoteAccess, defaultEntry, record);
    return;
  }
  for (std::uint32_t i = 0; i < count && i < room.size(); ++i) {
    RasConnStatus status;
    status.size = kRasConnStatusSize;
    // One failed status query ends the search, without falling back to the default entry.
    if (remoteAccess.GetConnectStatus(room[i].handle, status) != 0) return;
    if (IsDialUpDevice(status.deviceType)) {
      record.deviceName = std::string(FirstChars(status.deviceName, kDeviceNameChars));
      record.deviceType = std::string(FirstChars(status.deviceType, kDeviceTypeChars));
      AddEntryProperties(remoteAccess, room[i].entryName, record);
      return;
    }
  }
  // Connections exist but none is dial-up: the device fields and the error code stay untouched.
  AddEntryProperties(remoteAccess, defaultEntry, record);
}

bool AppendQualityRecord(const std::filesystem::path& dataFile, const QualityRecord& record, Clock* clock,
                         std::uint32_t lockWaitMs) {
  SystemClock systemClock;
  QualityDataFile file(dataFile, clock ? *clock : systemClock, lockWaitMs);
  return file.Append(Utf8ToUtf16LeBytes(FormatQualityRecord(record))) !=
         QualityDataFile::AppendOutcome::Dropped;
}

int RunReport(const AgentOptions& options, const AgentFiles& files, ReportServices& services) {
  const SystemTime stop = ToSystemTime(services.clock.Now());
  auto marks = TakeTimingMarks(files.timingFile);
  if (!marks) return 0;

  QualityRecord record;
  record.userName = options.userName;
  record.fullUserName = options.fullUserName;
  record.dialerVersion = options.dialerVersion;
  record.profileId = options.profileId;
  record.accessPointId = options.accessPointId;
  record.modemNumber = options.modemNumber;
  record.accessPointType = options.accessPointType;
  record.countryCode = options.countryCode;
  record.regionCode = options.regionCode;
  record.city = options.city;
  record.errorCode = options.errorCode;
  if (marks->dialStart) {
    record.dialStart = ToSystemTime(*marks->dialStart);
    record.stop = stop;
    record.dialKind = kDialKindRegular;
  }
  if (marks->negotiation) {
    record.negotiation = ToSystemTime(*marks->negotiation);
    record.dialKind = kDialKindRegular;
  }
  if (std::optional<PlatformVersion> version = services.platform.Version())
    record.systemVersion = FormatSystemVersion(*version);  // else the field stays empty
  record.agentVersion = kAgentVersion;
  CollectRasInfo(services.remoteAccess, options.entryName, record);

  AppendQualityRecord(files.dataFile, record, &services.clock, services.upload.lockWaitMs);

  if (!options.servletAddresses.empty()) {
    services.clock.Sleep(services.uploadPauseMs);
    UploadSettings settings = services.upload;
    settings.oemCodePage = services.platform.OemCodePage();
    settings.ansiCodePage = services.platform.AnsiCodePage();
    UploadDataFile(options.servletAddresses, files.dataFile, services.clock, settings);
  }
  return 1;
}

}  // namespace corvane
