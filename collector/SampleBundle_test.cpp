// The sample bundle's event actions, expanded and launched as the dialer does,
// give the agent the command lines whose records the collector expects.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "actions/MacroTable.h"
#include "actions/RecordingProcessLauncher.h"
#include "actions/RunEventActions.h"
#include "agent/AgentCommandLine.h"
#include "platform/registry/RegFile.h"
#include "platform/window/WaitCursor.h"
#include "settings/CustomerProfile.h"
#include "settings/EventActionTable.h"
#include "settings/LoadEventActions.h"

namespace corvane {
namespace {

std::string BundleFile(const char* name) {
  // Binary mode hands the parser the file's bytes unchanged. A file that cannot be opened gives an
  // empty string, so a wrong directory shows up in the assertions that follow.
  std::ifstream in(std::string(SAMPLE_BUNDLE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SampleBundleTest, EventActionsHandTheAgentTheCallsFacts) {
  // The bundle is applied to a registry hive in memory, so the test needs no real registry and
  // leaves none changed.
  auto hive = MakeMemoryRegistryHive();
  RegFileError error;
  auto config = RegFile::Parse(BundleFile("config.reg"), error);
  ASSERT_TRUE(config) << error.line << ": " << error.message;
  ASSERT_TRUE(config->ApplyTo(*hive));

  SettingsProfile profile;
  CustomerProfile customer(*hive, profile);
  // The profile is loaded after the bundle has been applied and before the macros and event
  // actions, which both take the customer as input.
  customer.LoadCustomerProfile();
  MacroTable macros;
  macros.InitMacroTable(customer);
  // These are the facts of one call. The user name and the city contain spaces, so the checks
  // below also show that such values survive expansion and parsing as one option each.
  for (auto [name, value] : {std::pair{"<PopID>", "US1042"}, {"<UserName>", "ann lee"},
                             {"<Login>", "NXR/ann lee@roam.example.net"}, {"<ModemPhone>", "408/5550100"},
                             {"<Country>", "US"}, {"<Region>", "CA"}, {"<City>", "San Jose"},
                             {"<RasErrorCode>", "676"}}) {
    macros.SetMacro(name, value);
  }
  EventActionTable table;
  LoadEventActions(table, *hive, profile, customer.StoreName());

  RecordingProcessLauncher launcher;
  CountingWaitCursor cursor;
  ActionLaunchServices services{macros, launcher, cursor, "/device/Program Files/Nomra/Flowmark.exe"};
  auto run = [&](int event) {
    // Emptied before each event, so the commands counted belong to that event alone. The
    // launcher's log is not emptied, which is why only its last entry is examined below.
    launcher.started.clear();
    RunEventActions(table, event, nullptr, services);
    std::vector<AgentCommand> commands;
    // Parses the launched arguments with the agent's own parser, so the test compares what the
    // agent would understand rather than the raw text.
    for (const auto& a : launcher.Arguments()) commands.push_back(ParseAgentCommandLine(a));
    return commands;
  };

  auto start = run(1);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].action, AgentAction::StartMark);
  EXPECT_EQ(launcher.log.back(), "wait -b");  // the dial waits for its start mark
  auto negotiated = run(8);
  ASSERT_EQ(negotiated.size(), 1u);
  EXPECT_EQ(negotiated[0].action, AgentAction::NegotiationMark);

  // Three events lead to a report, and each must launch the agent exactly once with the same
  // facts. Only the error code differs between them.
  for (int event : {4, 6, 7}) {
    auto reports = run(event);
    ASSERT_EQ(reports.size(), 1u) << event;
    const AgentOptions& o = reports[0].options;
    EXPECT_EQ(reports[0].action, AgentAction::Report);
    EXPECT_EQ(o.servletAddresses, std::vector<std::string>{"127.0.0.1:8931/servlet/SqmServlet"});
    EXPECT_EQ(o.userName, "ann lee");
    EXPECT_EQ(o.fullUserName, "NXR/ann lee@roam.example.net");
    EXPECT_EQ(o.accessPointId, "US1042");
    EXPECT_EQ(o.modemNumber, "408/5550100");
    EXPECT_EQ(o.countryCode + "|" + o.regionCode + "|" + o.city, "US|CA|San Jose");
    EXPECT_EQ(o.entryName, "NomraConnect");
    EXPECT_EQ(o.dialerVersion, "Nxr_CE_Build13");
    EXPECT_EQ(o.profileId, "3");
    // Event 6 must report the cancelled code although the macro holds 676, so its action does not
    // pass the macro's value on. Events 4 and 7 do.
    EXPECT_EQ(o.errorCode, event == 6 ? kCancelledErrorCode : 676) << event;
  }
  // The remaining events from 0 to 8 must launch nothing, so an action added to the bundle for one
  // of them would fail here.
  for (int event : {0, 2, 3, 5}) EXPECT_TRUE(run(event).empty()) << event;
}

}  // namespace
}  // namespace corvane
