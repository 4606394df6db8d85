// flowmark: the quality agent. See agent/FlowmarkProgram.h.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "agent/FlowmarkProgram.h"
#include "agent/ReportRun.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/remote/PollScheduler.h"
#include "platform/system/CoreDumps.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/Utf8.h"

namespace {

// Stands in when the device's hive cannot be opened: every query fails, so
// the record keeps its RAS fields empty instead of claiming no connection.
class NoRemoteAccess final : public corvane::RemoteAccessService {
 public:
  // What matters is that the code is not zero. Success with an empty connection list would put
  // -100 in the record, whereas a failed enumeration leaves the value given with -e.
  static constexpr std::uint32_t kUnavailable = corvane::kRasErrCannotWritePhonebook;
  std::uint32_t Dial(const corvane::RasDialParams&, const corvane::RasNotifier&,
                     corvane::RasConnHandle&) override { return kUnavailable; }
  std::uint32_t HangUpConnection(corvane::RasConnHandle) override { return kUnavailable; }
  std::uint32_t SetDialParams(const corvane::RasDialParams&, bool) override { return kUnavailable; }
  std::uint32_t GetEntryProperties(std::string_view, corvane::RasEntry*, std::uint32_t*,
                                   std::string*, std::uint32_t*) override { return kUnavailable; }
  std::uint32_t SetEntryProperties(std::string_view, const corvane::RasEntry&, std::uint32_t,
                                   std::string_view) override { return kUnavailable; }
  std::uint32_t DeleteEntry(std::string_view) override { return kUnavailable; }
  std::uint32_t EnumConnections(std::span<corvane::RasConn>, std::uint32_t&,
                                std::uint32_t&) override { return kUnavailable; }
  std::uint32_t GetConnectStatus(corvane::RasConnHandle, corvane::RasConnStatus&) override {
    return kUnavailable;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // An action's command line may carry a password macro expanded: keep it
  // out of core files.
  corvane::DisableCoreDumps();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Outside bytes that are not UTF-8 become U+FFFD before anything cuts them.
  const std::string commandLine = corvane::SanitizeUtf8(
      corvane::AssembleCommandLine(arguments, std::getenv("FLOWMARK_ARGS")));
  const corvane::DeviceRoot device = corvane::DeviceRoot::FromEnvironment();
  corvane::SystemClock clock;

  auto report = [&](const corvane::AgentOptions& options, const corvane::AgentFiles& files) {
    auto hive = corvane::OpenSqliteRegistryHive(device.HivePath());
    if (!hive) {
      corvane::EmulatorConfig config = corvane::EmulatorConfig::Load(device);
      corvane::EmulatedPlatformInfo info(config);
      NoRemoteAccess none;
      corvane::ReportServices services{clock, none, info, {}};
      return corvane::RunReport(options, files, services);
    }
    corvane::NoProtectedData noSecrets;  // the agent never needs a password
    corvane::PollScheduler scheduler(clock);
    corvane::RemoteBackend handheld(device, *hive, noSecrets, scheduler);
    corvane::ReportServices services{clock, handheld.RemoteAccess(), handheld.Info(), {}};
    return corvane::RunReport(options, files, services);
  };
  return corvane::RunFlowmark(commandLine, device, clock, report, std::cout);
}
