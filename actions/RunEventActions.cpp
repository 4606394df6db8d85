#include "actions/RunEventActions.h"

#include <string>
#include <string_view>

#include "actions/ExpandActionArguments.h"
#include "actions/MacroTable.h"
#include "actions/ProcessLauncher.h"
#include "phonebook/PopRecord.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "platform/window/WaitCursor.h"
#include "settings/EventActionTable.h"

namespace corvane {

std::filesystem::path FlowmarkProgramPath(const DeviceRoot& root) { return root.Map(kFlowmarkProgram); }

void RunEventActions(const EventActionTable& table, int eventNumber, const PopRecord* currentPop,
                     const ActionLaunchServices& services) {
  const EventActionList* list = table.List(eventNumber);
  if (!list) return;
  WaitCursorScope cursor(services.waitCursor);
  const int kind = currentPop && currentPop->fromPhonebook() ? EventAction::kProviderPop : EventAction::kCustomerPop;
  for (const auto& action : *list) {
    if ((action->popMask & kind) == 0) continue;
    const std::string arguments = ExpandActionArguments(services.macros, action->commandLine);
    const auto process = services.launcher.Start(services.program, arguments);
    if (process && action->waitForExit && !services.launcher.WaitForExit(*process, services.waitLimitMs)) {
      DiagnosticSink& sink = services.diagnostics ? *services.diagnostics : DefaultDiagnostics();
      sink.Line(Format("EVENT %d - agent %lld still running after %u ms, not waited for", eventNumber,
                       static_cast<long long>(*process), static_cast<unsigned>(services.waitLimitMs)));
    }
  }
}

}  // namespace corvane
