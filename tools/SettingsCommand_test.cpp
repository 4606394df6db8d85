// corvane-ctl settings, run as the administrator runs it.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/TextFormat.h"
#include "settings/StartupSettings.h"
#include "testing/ForwardingRegistryHive.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Runs the built corvane-ctl program through a shell against a temporary device root, then checks
// its exit code and its output. Provision writes string values into the device's registry hive and
// closes it before Run starts the program, which then reads the same hive on its own. Two tests
// also load StartupSettings in process through RecordingHive to learn which names the loaders ask
// for. One of them turns those names into a provisioning that must draw no warnings of its own,
// the other holds the declared schema against them.
struct Result {
  // Stays -1 when the shell could not be started, a value no normal exit can give, since exit
  // codes run from 0 to 255.
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

class SettingsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Programs are in the build's bin/, tests in its tests/.
    const char* build = std::getenv("CORVANE_BUILD_DIR");
    // Without the variable the path comes from the running test itself: /b/tests/t loses two
    // components to become /b, which gives /b/bin/corvane-ctl.
    ctl = build ? std::string(build) + "/bin/corvane-ctl"
                : (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "corvane-ctl")
                      .string();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing program shows up
    // as this one message and not as a puzzling mismatch in each test.
    if (!std::filesystem::exists(ctl)) GTEST_FAIL() << "no " << ctl << ": build the programs first";
    // The command fails on a device root that does not exist, so the directory has to be there
    // even for a test that stores nothing.
    std::filesystem::create_directories(dir / "device");
  }

  // The arguments go into the command line unquoted, so the shell splits them into words and an
  // empty string adds none. The paths stand in single quotes and therefore must not contain one.
  // XDG_CONFIG_HOME points into the temporary directory, which keeps the configuration of whoever
  // runs the tests out of the result.
  Result Run(const std::string& args, const std::string& root) {
    std::string command = "CORVANE_ROOT='" + root + "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" +
                          ctl + "' settings " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    // The pipe is read to its end before pclose. Closing it earlier would lose output and could
    // end the program with SIGPIPE while it is still writing.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
    int status = pclose(pipe);
    // pclose returns a wait status and not the exit code: on Linux an exit with 2 arrives as 512,
    // from which WEXITSTATUS takes the 2. A failed pclose gives -1, which does not count as a
    // normal exit and so stays -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  Result Run(const std::string& args) { return Run(args, (dir / "device").string()); }

  // Stores values in the device's hive, then closes it.
  void Provision(const std::vector<std::tuple<std::string, std::string, std::string>>& values) {
    auto hive = OpenSqliteRegistryHive(dir / "device" / "registry.hive");
    // A failed ASSERT in a helper returns from the helper alone. The calling test is marked as
    // failed but runs on, with the hive only partly filled.
    ASSERT_NE(hive, nullptr);
    for (const auto& [key, name, text] : values) {
      // Keys are given relative to the dialer's own key, as in "config.ini\\Profile". Numbers and
      // yes/no choices are stored as strings too, so the loaders have to parse them.
      ASSERT_TRUE(hive->SetValue("software\\Nomra\\NomraDialer\\" + key, name, RegValue::String(text)));
    }
  }

  // GoogleTest builds a new fixture object for each test, so no test sees the hive of another.
  // Cases looped over within one test do share it.
  testing::TempDir dir;
  std::string ctl;
};

// Stores ordinary values next to two passwords and checks both output formats. The passwords have
// distinctive texts so that a leak can be found by a plain search.
TEST_F(SettingsCommandTest, ShowsTheLoadedRecordsWithoutSecrets) {
  Provision({
      {"config.ini\\Profile", "CustomerID", "1234"},
      {"config.ini\\Profile", "ConnectionTimeout", "30,5"},
      {"config.ini\\Profile", "PhonebookPassword", "pbsecret"},
      {"config.ini\\Domain", "DomainName", "corp"},
      {"config.ini\\Actions", "Action3", "\"flowmark -b <UserName>\",1,0,Sync,x"},
      {"raspref.ini\\Vpn", "ServerIp", "vpn.example.net"},
      {"raspref.ini\\Nomra", "IpAddrDns", "192.168.1.300"},
      {"userpref.ini\\Login", "UserName", "alice"},
      {"userpref.ini\\Login", "SavePassword", "yes"},
      {"userpref.ini\\Login", "Password", "hunter2"},
  });
  Result json = Run("--json");
  ASSERT_EQ(json.exitCode, 0) << json.output;
  for (const char* expected : {
           "\"CustomerID\": 1234", "\"connectionLimitMinutes\": 30", "\"connectionSecondValue\": 5",
           "\"domainList\": [\"corp\"]", "\"ServerIp\": \"vpn.example.net\"", "\"IpAddrDns\": \"192.168.1.44\"",
           "\"options\": \"0x238\"", "\"UserName\": \"alice\"", "\"Password\": \"(set)\"",
           "\"PhonebookPassword\": \"(set)\"", "\"Domain\": \"corp\"", "\"1\": [",
           "\"commandLine\": \"flowmark -b <UserName>\"", "\"waitForExit\": true", "\"warnings\": []"}) {
    EXPECT_NE(json.output.find(expected), std::string::npos) << expected << "\n" << json.output;
  }
  Result text = Run("");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  EXPECT_NE(text.output.find("    Password: (set)\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("  event 1:\n"), std::string::npos) << text.output;
  for (const Result* r : {&json, &text}) {
    // Finding "(set)" above shows only that the placeholder is printed. This search covers the
    // whole output, standard error included, so it also catches a password that turns up under
    // another name or in a message.
    EXPECT_EQ(r->output.find("hunter2"), std::string::npos);
    EXPECT_EQ(r->output.find("pbsecret"), std::string::npos);
  }
}

// Records every value the loaders ask for.
class RecordingHive final : public testing::ForwardingRegistryHive {
 public:
  using ForwardingRegistryHive::ForwardingRegistryHive;
  // The name is noted before the lookup is forwarded, so a value that is not stored is recorded as
  // well. That is how a nearly empty hive can reveal the names the loaders know. The views are
  // copied into strings because the set outlives the call.
  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) override {
    queried.emplace(std::string(key), std::string(name));
    return ForwardingRegistryHive::QueryValue(key, name);
  }

  // A value read twice counts once. The set compares case-sensitively, so one name asked for in
  // two spellings would make two entries.
  std::set<std::pair<std::string, std::string>> queried;
};

// Learns the names in process, stores them all for the real program, adds three names that no
// loader asks for and one known name in other letter case, and expects exactly three warnings.
TEST_F(SettingsCommandTest, WarnsOnlyOfValuesTheDialerDoesNotRead) {
  // Every value the loaders ask for, with the choices that make them read most.
  auto memory = MakeMemoryRegistryHive();
  memory->SetValue("software\\Nomra\\NomraDialer\\userpref.ini\\Login", "SavePassword", RegValue::String("yes"));
  memory->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Actions", "Action0", RegValue::String("x"));
  RecordingHive recording(*memory);
  NoProtectedData protector;
  StartupSettings(recording, protector).Load();
  // Guards against a hollow pass: if loading stopped early, few names would be stored below and
  // their lack of warnings would prove little.
  ASSERT_GT(recording.queried.size(), 120u);

  std::vector<std::tuple<std::string, std::string, std::string>> values;
  const std::string root = "software\\Nomra\\NomraDialer\\";
  for (const auto& [key, name] : recording.queried) {
    // Provision puts this prefix back, so it is cut off here. The check also protects the next
    // statement: a key shorter than the prefix fails it, whereas substr with a start beyond the
    // end would throw.
    ASSERT_TRUE(EqualsNoCase(key.substr(0, root.size()), root)) << key;
    values.emplace_back(key.substr(root.size()), name, "1");
  }
  // The three kinds of mistake are a misspelt name, a number past the last action, Action9, and a
  // misspelt section holding a name that is valid elsewhere.
  values.emplace_back("config.ini\\Profile", "CustomerIDD", "1");
  values.emplace_back("config.ini\\Actions", "Action10", "x,1,0,S,x");
  values.emplace_back("userpref.ini\\Mian", "Country", "US");
  values.emplace_back("raspref.ini\\Vpn", "serverip", "1");  // names ignore case
  Provision(values);

  Result r = Run("");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> warnings;
  // Each warning runs from its prefix up to the newline. Stepping pos on by one keeps the next
  // search from finding the same prefix again; without it the loop would never end.
  for (std::size_t pos = 0; (pos = r.output.find("warning: ", pos)) != std::string::npos; ++pos) {
    warnings.push_back(r.output.substr(pos, r.output.find('\n', pos) - pos));
  }
  // Sorting leaves the printing order out of this test. The table of cases further down checks
  // that order.
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "warning: config.ini\\Actions \"Action10\" is not read by the dialer",
                          "warning: config.ini\\Profile \"CustomerIDD\" is not read by the dialer",
                          "warning: userpref.ini\\Mian \"Country\" is not read by the dialer",
                      }));
}

// The other way round: a declared key the loaders never ask for would hide a
// misspelt or stale value from the warnings. A numbered list is asked for
// from its first name on.
TEST(SettingsSchemaTest, EveryDeclaredKeyIsRead) {
  // No program is run here, so this test needs neither the fixture nor a build of corvane-ctl.
  // Only the names asked for matter, and the two stored values are there to open up further reads.
  auto memory = MakeMemoryRegistryHive();
  memory->SetValue("software\\Nomra\\NomraDialer\\userpref.ini\\Login", "SavePassword", RegValue::String("yes"));
  memory->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Actions", "Action0", RegValue::String("x"));
  RecordingHive recording(*memory);
  NoProtectedData protector;
  StartupSettings(recording, protector).Load();

  // Searches the whole record because the schema and the loaders may spell a name in different
  // case, which a lookup in the case-sensitive set would miss.
  auto asked = [&](std::string_view store, std::string_view section, std::string_view name) {
    const std::string key = "software\\Nomra\\NomraDialer\\" + std::string(store) + "\\" + std::string(section);
    for (const auto& [k, n] : recording.queried) {
      if (EqualsNoCase(k, key) && EqualsNoCase(n, name)) return true;
    }
    return false;
  };
  int declared = 0;
  for (const SettingsSchema* schema : StartupSettings::Schemas()) {
    for (const SettingsSection& section : schema->sections) {
      // Shared keys are checked under every section that lists them, so a key shared by three
      // sections must have been asked for in all three.
      for (auto group : {section.keys, section.sharedKeys}) {
        for (std::string_view name : group) {
          std::string first(name);
          // A numbered list is declared once with a %d in its name: PhonebookURL%d is looked up as
          // PhonebookURL1. With no list values stored the loaders stop at the first number, so 1
          // is the one to look for.
          if (std::size_t hole = first.find("%d"); hole != std::string::npos) first.replace(hole, 2, "1");
          // EXPECT lets the loops go on, so a single run names every declared key that was not
          // read.
          EXPECT_TRUE(asked(schema->store, section.name, first))
              << schema->store << "\\" << section.name << " " << first;
          ++declared;
        }
      }
    }
  }
  // Empty schemas would let the loops above pass without checking anything.
  EXPECT_GT(declared, 120);
}

// The warnings, in the order printed, for provisionings that probe the edges
// of what the loaders read: numbered lists, the fixed action names, template
// keys shared by three sections, reads made only under a condition (never
// warned of), sections the dialer does not know and keys below a section.
TEST_F(SettingsCommandTest, WarnsAsItAlwaysHasForEachKindOfKey) {
  using Values = std::vector<std::tuple<std::string, std::string, std::string>>;
  // One provisioning with its expected warnings. Letter case follows the first spelling stored:
  // after "LOGIN", a value put under "Login" is reported under LOGIN, and so are the keys below
  // it.
  struct Case {
    const char* what;
    // Stored in the order given, which shows in the warnings: within a section they come in this
    // order. Stores do not follow it: in the last case raspref.ini is stored last, yet its warning
    // is expected before those of userpref.ini. A value in a store of another name, such as
    // other.ini, draws no warning.
    Values values;
    // For a number beyond a gap the hint names the first missing one: with DomainName1, 3 and 4
    // stored, both 3 and 4 point to DomainName2. The number 2^64 + 1 would wrap to 1 in 64 bits
    // and pass for PhonebookURL1, so it must be reported as beyond the gap. Forms such as 0, 01
    // and 1a are not list numbers and get the plain warning.
    std::vector<std::string> warnings;
  } cases[] = {
      {"nothing stored", {}, {}},
      {"names of the wrong section or store",
       {{"config.ini", "Stray", "1"},
        {"config.ini\\Profile", "CustomerIDD", "1"},
        {"config.ini\\Nomra", "LoginFormat", "%u"},
        {"config.ini\\Nomra", "SupportEmail", "a@b"},
        {"raspref.ini\\Customer", "ServerIp", "1.2.3.4"},
        {"raspref.ini\\Vpn", "ServerIp", "1.2.3.4"},
        {"raspref.ini\\Nomra", "FlagIp", "no"},
        {"raspref.ini\\Nomra", "UseVpnCustPop", "yes"},
        {"raspref.ini\\Vpn", "FlagFramingProtocolRas", "yes"},
        {"userpref.ini\\Test", "ConnectionDuration", "5"},
        {"userpref.ini\\Test", "Other", "5"},
        {"other.ini\\Main", "Country", "US"}},
       {"warning: config.ini \"Stray\" is not read by the dialer",
        "warning: config.ini\\Profile \"CustomerIDD\" is not read by the dialer",
        "warning: config.ini\\Nomra \"LoginFormat\" is not read by the dialer",
        "warning: raspref.ini\\Customer \"ServerIp\" is not read by the dialer",
        "warning: raspref.ini\\Nomra \"UseVpnCustPop\" is not read by the dialer",
        "warning: userpref.ini\\Test \"Other\" is not read by the dialer"}},
      {"numbered lists",
       {{"config.ini\\Profile", "PhonebookURL1", "a"},
        {"config.ini\\Profile", "PhonebookURL9", "after a gap"},
        {"config.ini\\Profile", "phonebookurl12", "a"},
        {"config.ini\\Profile", "PhonebookURL18446744073709551617", "2^64 + 1"},
        {"config.ini\\Profile", "PhonebookURL", "a"},
        {"config.ini\\Profile", "PhonebookURL0", "a"},
        {"config.ini\\Profile", "PhonebookURL01", "a"},
        {"config.ini\\Profile", "PhonebookURLx", "a"},
        {"config.ini\\Profile", "PhonebookURL1a", "a"},
        {"config.ini\\Profile", "PhonebookURL-1", "a"},
        {"config.ini\\Domain", "DomainName", "d"},
        {"config.ini\\Domain", "DomainName1", "d"},
        {"config.ini\\Domain", "domainname7", "d"},
        {"config.ini\\Domain", "DomainName0", "d"},
        {"config.ini\\Domain", "DomainNames", "d"}},
       {"warning: config.ini\\Profile \"PhonebookURL9\" is not read by the dialer (no \"PhonebookURL2\" before it)",
        "warning: config.ini\\Profile \"phonebookurl12\" is not read by the dialer (no \"PhonebookURL2\" before it)",
        "warning: config.ini\\Profile \"PhonebookURL18446744073709551617\" is not read by the dialer (no "
        "\"PhonebookURL2\" before it)",
        "warning: config.ini\\Profile \"PhonebookURL\" is not read by the dialer",
        "warning: config.ini\\Profile \"PhonebookURL0\" is not read by the dialer",
        "warning: config.ini\\Profile \"PhonebookURL01\" is not read by the dialer",
        "warning: config.ini\\Profile \"PhonebookURLx\" is not read by the dialer",
        "warning: config.ini\\Profile \"PhonebookURL1a\" is not read by the dialer",
        "warning: config.ini\\Profile \"PhonebookURL-1\" is not read by the dialer",
        "warning: config.ini\\Domain \"domainname7\" is not read by the dialer (no \"DomainName2\" before it)",
        "warning: config.ini\\Domain \"DomainName0\" is not read by the dialer",
        "warning: config.ini\\Domain \"DomainNames\" is not read by the dialer"}},
      // The dialer reads a list from 1 up to its first missing number.
      {"numbered values beyond a gap in their list",
       {{"config.ini\\Profile", "PhonebookURL2", "b"},
        {"config.ini\\Domain", "DomainName1", "d"},
        {"config.ini\\Domain", "DomainName3", "d"},
        {"config.ini\\Domain", "DomainName4", "d"}},
       {"warning: config.ini\\Profile \"PhonebookURL2\" is not read by the dialer (no \"PhonebookURL1\" before it)",
        "warning: config.ini\\Domain \"DomainName3\" is not read by the dialer (no \"DomainName2\" before it)",
        "warning: config.ini\\Domain \"DomainName4\" is not read by the dialer (no \"DomainName2\" before it)"}},
      {"whole lists",
       {{"config.ini\\Profile", "PhonebookURL1", "a"},
        {"config.ini\\Profile", "PhonebookURL2", "b"},
        {"config.ini\\Profile", "PhonebookURL3", "c"},
        {"config.ini\\Domain", "domainname1", "d"},
        {"config.ini\\Domain", "DOMAINNAME2", "d"}},
       {}},
      {"event actions",
       {{"config.ini\\Actions", "Action0", "x"},
        {"config.ini\\Actions", "action5", "x"},
        {"config.ini\\Actions", "Action9", "x"},
        {"config.ini\\Actions", "Action10", "x"},
        {"config.ini\\Actions", "Action01", "x"},
        {"config.ini\\Actions", "Action", "x"},
        {"config.ini\\Actions", "ActionA", "x"},
        {"userpref.ini\\Actions", "Action1", "x"}},
       {"warning: config.ini\\Actions \"Action10\" is not read by the dialer",
        "warning: config.ini\\Actions \"Action01\" is not read by the dialer",
        "warning: config.ini\\Actions \"Action\" is not read by the dialer",
        "warning: config.ini\\Actions \"ActionA\" is not read by the dialer",
        "warning: userpref.ini\\Actions \"Action1\" is not read by the dialer"}},
      {"reads made only under a condition",
       {{"config.ini\\Profile", "AllowSavePassword", "no"},
        {"config.ini\\Profile", "AllowChangeUpdatePB", "no"},
        {"config.ini\\Profile", "AllowChangeSmartRedial", "no"},
        {"userpref.ini\\Login", "SavePassword", "no"},
        {"userpref.ini\\Login", "Password", "stored"},
        {"userpref.ini\\Connect", "AutoUpdatePhonebook", "no"},
        {"userpref.ini\\Connect", "SmartRedial", "yes"},
        {"userpref.ini\\VPN", "UseExistingEntry", "yes"},
        {"userpref.ini\\VPN", "password", "stored"},
        {"userpref.ini\\VPN", "NTDomain", "x"}},
       {"warning: userpref.ini\\VPN \"password\" is not read by the dialer",
        "warning: userpref.ini\\VPN \"NTDomain\" is not read by the dialer"}},
      {"sections and keys below them",
       {{"userpref.ini\\LOGIN", "UserName", "u"},
        {"userpref.ini\\Login", "Bogus", "u"},
        {"userpref.ini\\Mian", "Country", "US"},
        {"userpref.ini\\Mian\\Deep", "City", "x"},
        {"userpref.ini\\Login\\Extra", "UserName", "u"},
        {"userpref.ini\\Login\\Extra\\More", "Y", "u"},
        {"raspref.ini\\vpn", "enabled", "yes"},
        {"raspref.ini\\Tunnel", "Enabled", "yes"}},
       {"warning: raspref.ini\\Tunnel \"Enabled\" is not read by the dialer",
        "warning: userpref.ini\\LOGIN \"Bogus\" is not read by the dialer",
        "warning: userpref.ini\\LOGIN\\Extra \"UserName\" is not read by the dialer",
        "warning: userpref.ini\\LOGIN\\Extra\\More \"Y\" is not read by the dialer",
        "warning: userpref.ini\\Mian \"Country\" is not read by the dialer",
        "warning: userpref.ini\\Mian\\Deep \"City\" is not read by the dialer"}},
  };
  for (const auto& c : cases) {
    // All cases share one fixture, so the hive of the case before has to go; otherwise its values
    // would add warnings to this one. The directory is made again before Provision opens a hive in
    // it.
    std::filesystem::remove_all(dir / "device");
    std::filesystem::create_directories(dir / "device");
    Provision(c.values);
    Result r = Run("");
    // Warnings alone must not change the exit code. A failure here ends the whole test, while a
    // mismatch in the warnings below lets the remaining cases run.
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.output;
    std::vector<std::string> warnings;
    for (std::size_t pos = 0; (pos = r.output.find("warning: ", pos)) != std::string::npos; ++pos) {
      warnings.push_back(r.output.substr(pos, r.output.find('\n', pos) - pos));
    }
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

// Pins the three exit codes: 0 for help, 2 for an unknown option and 1 for a device root that does
// not exist.
TEST_F(SettingsCommandTest, ReportsUsageAndMissingDevices) {
  struct Case {
    std::string args;
    // Empty stands for the fixture's own device directory, which exists. The "missing" path is
    // never created.
    std::string root;
    int exitCode;
    const char* output;
  } cases[] = {
      {"--help", "", 0, "usage: corvane-ctl settings [--json]"},
      {"--jsn", "", 2, "unknown option '--jsn'"},
      {"", (dir / "missing").string(), 1, "no device root at"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args, c.root.empty() ? (dir / "device").string() : c.root);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
    // Looks for a part of the output only, so the rest of the usage text and the path after "no
    // device root at" may change freely.
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
}  // namespace corvane
