/*
 * Turns one command line into one action and its exit code: the usage text, a mark in the timing
 * file, or the report.
 */
#include "agent/FlowmarkProgram.h"

#include "agent/TimingFile.h"

namespace corvane {

int RunFlowmark(std::string_view commandLine, const DeviceRoot& device, Clock& clock,
                const ReportRunner& report, std::ostream& out) {
  const AgentCommand command = ParseAgentCommandLine(commandLine);
  const AgentFiles files{device.Map(kTimingFilePath), device.Map(kDataFilePath)};
  switch (command.action) {
    case AgentAction::Usage:
      out << kAgentTitle << "\n\n" << AgentUsageText();
      out.flush();
      return 1;
    case AgentAction::StartMark:
      return WriteStartMark(files.timingFile, clock);
    case AgentAction::NegotiationMark:
      return WriteNegotiationMark(files.timingFile, clock);
    case AgentAction::Report:
      break;
  }
  // Only the report leaves the switch, so the other actions return without ever calling the
  // runner.
  return report(command.options, files);
}

}  // namespace corvane
