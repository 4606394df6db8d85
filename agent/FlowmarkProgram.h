#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "agent/AgentCommandLine.h"
#include "agent/ReportRun.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"

namespace corvane {

// Runs the report with the gathered options; returns its exit code. The
// program opens the handheld's services only here, so that a timing run
// touches nothing but the timing file.
using ReportRunner = std::function<int(const AgentOptions& options, const AgentFiles& files)>;

// One run of the agent on a device: parses `commandLine` and does what it
// asks. `out` takes the usage text (the program has no window). Returns the
// exit code: 1 when the run did its work, 0 when the timing file cannot be
// created or opened.
int RunFlowmark(std::string_view commandLine, const DeviceRoot& device, Clock& clock,
                const ReportRunner& report, std::ostream& out);

}  // namespace corvane
