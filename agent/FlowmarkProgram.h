#pragma once

#include <ostream>
#include <string_view>

#include "agent/ReportRun.h"
#include "platform/system/DeviceRoot.h"

namespace corvane {

// One run of the agent on a device: parses `commandLine` and does what it
// asks. `out` takes the usage text (the program has no window). Returns the
// exit code: 1 when the run did its work, 0 when the timing file cannot be
// created or opened.
int RunFlowmark(std::string_view commandLine, const DeviceRoot& device, ReportServices& services,
                std::ostream& out);

}  // namespace corvane
