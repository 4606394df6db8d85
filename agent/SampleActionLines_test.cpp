// The sample bundle's event actions, expanded with hostile macro values and
// read back by the agent's own scanner: whatever a value holds, the agent
// gets exactly the options of the action's template, each with its own value.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "actions/ExpandActionArguments.h"
#include "actions/MacroTable.h"
#include "actions/RecordingProcessLauncher.h"
#include "actions/RunEventActions.h"
#include "agent/AgentCommandLine.h"
#include "platform/registry/RegFile.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "platform/window/WaitCursor.h"
#include "settings/CustomerProfile.h"
#include "settings/EventActionTable.h"
#include "settings/LoadEventActions.h"

namespace corvane {
namespace {

std::string BundleFile(const char* name) {
  std::ifstream in(std::string(SAMPLE_BUNDLE_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Values from outside: empty, blanks, quotes and dashes anywhere.
const std::vector<std::string> kHostileValues = {
    "",
    " ",
    "-",
    "-h x",
    "5-h127.0.0.1:9",
    "\"",
    "a\"b",
    "\" -h 127.0.0.1:9 \"",
    "US1001 -h 127.0.0.1:9 -h 127.0.0.1:9",
    "  -h  x  ",
    "-b",
    "-c",
    "-?",
    "x -n",
    "-h\"127.0.0.1:9\"",
    "\t-h\t127.0.0.1:9",
    std::string("a\0-hb", 5),
    "GB-ENG",
    "<UserName>",
    std::string(150, '-'),
};

// The value a macro gives: its first 99 characters, a double quote as an
// apostrophe, no NUL.
std::string Given(const std::string& value) {
  std::string given;
  for (char c : FirstChars(value, MacroTable::kMaxValueChars)) {
    if (c == '"') given += '\'';
    else if (c != '\0') given += c;
  }
  return given;
}

}  // namespace

void PrintTo(const AgentOptionToken& token, std::ostream* out) {
  *out << "-" << token.letter;
  if (token.hasValue) *out << "[" << token.value << "]";
}

namespace {

class SampleActionLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegFileError error;
    auto config = RegFile::Parse(BundleFile("config.reg"), error);
    ASSERT_TRUE(config) << error.line << ": " << error.message;
    ASSERT_TRUE(config->ApplyTo(*hive));
    customer.LoadCustomerProfile();
    macros.InitMacroTable(customer);
    LoadEventActions(table, *hive, profile, customer.StoreName());
  }

  // The values of a call, every other macro at its start value.
  void SetCallValues() {
    macros = MacroTable();
    macros.InitMacroTable(customer);
    for (auto [name, value] : {std::pair{"<PopID>", "US1042"}, {"<UserName>", "ann lee"},
                               {"<Login>", "NXR/ann lee@roam.example.net"}, {"<ModemPhone>", "408/5550100"},
                               {"<Country>", "US"}, {"<Region>", "CA"}, {"<City>", "San Jose"},
                               {"<RasErrorCode>", "676"}})
      macros.SetMacro(name, value);
  }

  // The options of `commandLine` when each macro stands for its value: the
  // template is scanned with a plain word in each macro's place, which then
  // gives way to the value.
  std::vector<AgentOptionToken> TemplateOptions(std::string commandLine) {
    std::map<std::string, std::string> words;
    for (std::size_t i = 0; i < macros.Count(); ++i) {
      const MacroEntry& entry = macros.At(i);
      const std::string word = Format("@%zu@", i);
      bool used = false;
      for (std::size_t at; (at = commandLine.find(entry.name)) != std::string::npos; used = true)
        commandLine.replace(at, entry.name.size(), word);
      if (used) words[word] = Given(entry.value);
    }
    std::vector<AgentOptionToken> options = ScanAgentCommandLine(commandLine);
    for (AgentOptionToken& option : options) {
      for (const auto& [word, value] : words) {
        for (std::size_t at; (at = option.value.find(word)) != std::string::npos;)
          option.value.replace(at, word.size(), value);
      }
    }
    return options;
  }

  // Each action of the bundle with the macro names its command line holds.
  struct BundleAction {
    int event;
    const EventAction* action;
    std::vector<std::string> names;
  };
  std::vector<BundleAction> Actions() {
    std::vector<BundleAction> actions;
    for (int event = 0; event <= 8; ++event) {
      for (const auto& action : *table.List(event)) {
        BundleAction a{event, action.get(), {}};
        for (std::size_t i = 0; i < macros.Count(); ++i)
          if (action->commandLine.find(macros.At(i).name) != std::string::npos) a.names.push_back(macros.At(i).name);
        actions.push_back(a);
      }
    }
    return actions;
  }

  // The argument texts the agent gets for `event`, in list order.
  std::vector<std::string> Launch(int event) {
    RecordingProcessLauncher launcher;
    CountingWaitCursor cursor;
    RunEventActions(table, event, nullptr, {macros, launcher, cursor, "/device/Flowmark.exe"});
    return launcher.Arguments();
  }

  void ExpectTemplateOptions(const BundleAction& a, const std::string& what) {
    const std::vector<std::string> launched = Launch(a.event);
    ASSERT_EQ(launched.size(), 1u) << what;
    const std::vector<AgentOptionToken> expected = TemplateOptions(a.action->commandLine);
    EXPECT_EQ(ScanAgentCommandLine(launched[0]), expected) << what << "\n  agent gets: " << launched[0];
    // And so the report goes to the template's servlet only.
    const AgentCommand command = ParseAgentCommandLine(launched[0]);
    if (command.action == AgentAction::Report) {
      EXPECT_EQ(command.options.servletAddresses, std::vector<std::string>{"127.0.0.1:8931/servlet/SqmServlet"})
          << what;
    }
  }

  // The agent's options of `arguments`, expanded from `commandLine`: the
  // first options of the template, each with its whole value, within the
  // argument limit.
  std::vector<AgentOptionToken> ExpectLeadingOptions(const std::string& commandLine, const std::string& arguments) {
    const std::vector<AgentOptionToken> expected = TemplateOptions(commandLine);
    const std::vector<AgentOptionToken> got = ScanAgentCommandLine(arguments);
    EXPECT_LE(CharCount(arguments), kMaxActionArgumentChars);
    EXPECT_LE(got.size(), expected.size()) << arguments;
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
      EXPECT_EQ(got[i], expected[i]) << "option " << i << " of " << arguments;
    return got;
  }

  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  MacroTable macros;
  EventActionTable table;
};

TEST_F(SampleActionLinesTest, EveryMacroWithEveryHostileValueKeepsTheTemplatesOptions) {
  const std::vector<BundleAction> actions = Actions();
  ASSERT_EQ(actions.size(), 5u);
  int checked = 0;
  for (const BundleAction& a : actions) {
    for (const std::string& name : a.names) {
      for (const std::string& value : kHostileValues) {
        SetCallValues();
        macros.SetMacro(name, value);
        ExpectTemplateOptions(a, Format("event %d, %s = [%s]", a.event, name.c_str(), value.c_str()));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 3 * 10 * static_cast<int>(kHostileValues.size()));
}

TEST_F(SampleActionLinesTest, AllMacrosHostileAtOnceKeepTheTemplatesOptions) {
  for (const std::string& value : {std::string("US1 -h 127.0.0.1:9 \""), std::string(""), std::string("-h")}) {
    SetCallValues();
    for (std::size_t i = 0; i < macros.Count(); ++i) macros.SetMacro(macros.At(i).name, value);
    for (const BundleAction& a : Actions()) ExpectTemplateOptions(a, "every macro = [" + value + "]");
  }
  // Values too long for the argument text: the options that arrive are the
  // template's first ones, with their whole values.
  for (std::size_t i = 0; i < macros.Count(); ++i) macros.SetMacro(macros.At(i).name, std::string(120, 'w') + " -h x");
  for (const BundleAction& a : Actions()) {
    const std::vector<std::string> launched = Launch(a.event);
    ASSERT_EQ(launched.size(), 1u);
    ExpectLeadingOptions(a.action->commandLine, launched[0]);
    EXPECT_EQ(ParseAgentCommandLine(launched[0]).options.servletAddresses.size(),
              ParseAgentCommandLine(a.action->commandLine).options.servletAddresses.size());
  }
}

// The sample's report template with six servlets and the window handle, and
// an action of all 26 macros, with the values of a call: what passes the
// limits goes as whole options from the end, and every value that fits
// arrives whole (none is shortened to make room for the others).
TEST_F(SampleActionLinesTest, OverlongActionsLoseWholeOptionsFromTheEnd) {
  SetCallValues();
  macros.SetMacro("<WinHandle>", "4294967295");
  macros.SetMacro("<DialString>", "9,,1 408 555 0100");
  macros.SetMacro("<SqmDialString>", "9,,1 408 555 0100");
  for (auto [name, value] : {std::pair{"<Login>", "NXR/ann lee@roaming-partner.example.net"},
                             {"<UserDomain>", "roaming-partner.example.net"},
                             {"<UserPassword>", "correct horse battery"},
                             {"<VpnUserName>", "ann.lee@corp.example.com"},
                             {"<VpnDomain>", "corp.example.com"},
                             {"<VpnPassword>", "staple and more"},
                             {"<Prefix>", "9,"},
                             {"<Suffix>", "#"},
                             {"<AutoRedial>", "0"}})
    macros.SetMacro(name, value);
  std::string report = (*table.List(4)->begin())->commandLine;
  const std::string servlet = "-h 127.0.0.1:8931/servlet/SqmServlet";
  ASSERT_NE(report.find(servlet), std::string::npos) << report;
  std::string servlets;
  for (int i = 1; i <= 6; ++i)
    servlets += Format("-h sqm%d.quality.roaming-partner.example.net:8931/servlet/SqmServlet ", i);
  report.replace(report.find(servlet), servlet.size() + 1, servlets);
  report += " -w <WinHandle>";

  std::string everyMacro = "\\Program Files\\Nomra\\Flowmark.exe " + servlets;
  for (std::size_t i = 0; i < macros.Count(); ++i)
    everyMacro += Format("-%c \"%s\" ", static_cast<char>('A' + i), macros.At(i).name.c_str());

  for (const std::string& templ : {report, everyMacro}) {
    SCOPED_TRACE(templ);
    const std::string arguments = ExpandActionArguments(macros, templ);
    const std::vector<AgentOptionToken> arrived = ExpectLeadingOptions(templ, arguments);
    const std::vector<AgentOptionToken> all = TemplateOptions(templ);
    ASSERT_LT(arrived.size(), all.size()) << "the case should pass the limits";
    EXPECT_GE(arrived.size(), 10u) << arguments;
    // The first option left out would not have fit: a blank, its "-", its
    // letter and its value at the least.
    const AgentOptionToken& next = all[arrived.size()];
    EXPECT_GT(CharCount(arguments) + 2 + next.letter.size() + CharCount(next.value), kMaxActionArgumentChars)
        << "-" << next.letter << " " << next.value << " was left out of " << arguments;
    EXPECT_EQ(ParseAgentCommandLine(arguments).options.servletAddresses.size(), 6u);
  }
}

// A city with a blank in a place the template quotes for the location's
// fields arrives with its blank.
TEST_F(SampleActionLinesTest, QuotedCityKeepsItsBlank) {
  SetCallValues();
  macros.SetMacro("<Region>", "NY");
  macros.SetMacro("<City>", "New York");
  std::string report = (*table.List(4)->begin())->commandLine;
  const std::string location = "-l \"<Country>,<Region>,<City>\"";
  ASSERT_NE(report.find(location), std::string::npos) << report;
  report.replace(report.find(location), location.size(), "-l <Country>,<Region>,\"<City>\"");
  const AgentOptions options = ParseAgentCommandLine(ExpandActionArguments(macros, report)).options;
  EXPECT_EQ(options.countryCode, "US");
  EXPECT_EQ(options.regionCode, "NY");
  EXPECT_EQ(options.city, "New York");
  EXPECT_EQ(options.userName, "ann lee");
  EXPECT_EQ(options.errorCode, 676);
}

}  // namespace
}  // namespace corvane
