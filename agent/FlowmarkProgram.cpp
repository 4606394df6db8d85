#include "agent/FlowmarkProgram.h"

#include "agent/AgentCommandLine.h"
#include "agent/TimingFile.h"

namespace corvane {

int RunFlowmark(std::string_view commandLine, const DeviceRoot& device, ReportServices& services,
                std::ostream& out) {
  const AgentCommand command = ParseAgentCommandLine(commandLine);
  const AgentFiles files{device.Map(kTimingFilePath), device.Map(kDataFilePath)};
  switch (command.action) {
    case AgentAction::Usage:
      out << kAgentTitle << "\n\n" << AgentUsageText();
      out.flush();
      return 1;
    case AgentAction::StartMark:
      return WriteStartMark(files.timingFile, services.clock);
    case AgentAction::NegotiationMark:
      return WriteNegotiationMark(files.timingFile, services.clock);
    case AgentAction::Report:
      break;
  }
  return RunReport(command.options, files, services);
}

}  // namespace corvane
