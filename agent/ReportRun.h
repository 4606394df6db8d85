#pragma once

#include <filesystem>
#include <string_view>

#include "agent/AgentCommandLine.h"
#include "agent/QualityRecord.h"
#include "agent/QualityUpload.h"
#include "platform/remote/PlatformInfo.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/Clock.h"

namespace corvane {

// The error code reported when no RAS connection is active.
inline constexpr std::int32_t kNoConnectionErrorCode = -100;

// What a report run uses of the handheld. The upload's code pages come from
// `platform`; tests shorten the timeout and map the default port.
struct ReportServices {
  Clock& clock;
  RemoteAccessService& remoteAccess;
  PlatformInfo& platform;
  UploadSettings upload;
  // The pause before an upload, letting the link settle.
  std::uint32_t uploadPauseMs = 2000;
};

struct AgentFiles {
  std::filesystem::path timingFile;
  std::filesystem::path dataFile;
};

// The report run: reads and deletes the timing file, appends one record to
// the data file and, with servlet addresses, uploads it. Returns the exit
// code: 0 when the timing file cannot be opened (nothing is written or
// uploaded), else 1 whatever the upload's outcome.
int RunReport(const AgentOptions& options, const AgentFiles& files, ReportServices& services);

// The connection fields: the first active connection over a modem, isdn, x25
// or pad device, else the entry named by -d; error code -100 when no
// connection is active at all.
void CollectRasInfo(RemoteAccessService& remoteAccess, std::string_view defaultEntry,
                    QualityRecord& record);

// The entry fields of `entryName` from the system phonebook; nothing for an
// empty name or a missing entry.
void AddEntryProperties(RemoteAccessService& remoteAccess, std::string_view entryName,
                        QualityRecord& record);

// "WIN_CE %d.%d.%d %s" for the handheld platform, the system's own name and
// release for a named one (a Linux machine), else "WIN %d.%d.%d %s".
std::string FormatSystemVersion(const PlatformVersion& version);

// Appends one record under the data file's lock, waiting for it at most
// `lockWaitMs` of `clock` (the system clock when none); a record whose wait
// expires is set aside for the next agent to merge. False when neither could
// be written (the record is dropped).
bool AppendQualityRecord(const std::filesystem::path& dataFile, const QualityRecord& record,
                         Clock* clock = nullptr, std::uint32_t lockWaitMs = 10000);

}  // namespace corvane
