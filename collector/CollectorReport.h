#pragma once

#include <string>
#include <vector>

#include "collector/CollectorStore.h"

namespace corvane {

// The received records as a table, then attempts per access point, failures
// by error code and the median connection time of the connected calls
// (error code 0 with a connection time).
std::string FormatCollectorReport(const std::vector<StoredRecord>& records);

// The same as one JSON object: "records", "accessPoints", "failures",
// "medianConnectionSeconds" (null without connected calls).
std::string CollectorReportJson(const std::vector<StoredRecord>& records);

}  // namespace corvane
