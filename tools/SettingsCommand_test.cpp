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
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "testing/ForwardingRegistryHive.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

struct Result {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

class SettingsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("CORVANE_BUILD_DIR");
    if (!build) GTEST_SKIP() << "CORVANE_BUILD_DIR is not set";
    ctl = std::string(build) + "/bin/corvane-ctl";
    std::filesystem::create_directories(dir / "device");
  }

  Result Run(const std::string& args, const std::string& root) {
    std::string command = "CORVANE_ROOT='" + root + "' XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" +
                          ctl + "' settings " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  Result Run(const std::string& args) { return Run(args, (dir / "device").string()); }

  // Stores values in the device's hive, then closes it.
  void Provision(const std::vector<std::tuple<std::string, std::string, std::string>>& values) {
    auto hive = OpenSqliteRegistryHive(dir / "device" / "registry.hive");
    ASSERT_NE(hive, nullptr);
    for (const auto& [key, name, text] : values) {
      ASSERT_TRUE(hive->SetValue("software\\Nomra\\NomraDialer\\" + key, name, RegValue::String(text)));
    }
  }

  testing::TempDir dir;
  std::string ctl;
};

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
    EXPECT_EQ(r->output.find("hunter2"), std::string::npos);
    EXPECT_EQ(r->output.find("pbsecret"), std::string::npos);
  }
}

// Records every value the loaders ask for.
class RecordingHive final : public testing::ForwardingRegistryHive {
 public:
  using ForwardingRegistryHive::ForwardingRegistryHive;
  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) override {
    queried.emplace(std::string(key), std::string(name));
    return ForwardingRegistryHive::QueryValue(key, name);
  }

  std::set<std::pair<std::string, std::string>> queried;
};

TEST_F(SettingsCommandTest, WarnsOnlyOfValuesTheDialerDoesNotRead) {
  // Every value the loaders ask for, with the choices that make them read most.
  auto memory = MakeMemoryRegistryHive();
  memory->SetValue("software\\Nomra\\NomraDialer\\userpref.ini\\Login", "SavePassword", RegValue::String("yes"));
  memory->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Actions", "Action0", RegValue::String("x"));
  RecordingHive recording(*memory);
  SettingsProfile profile;
  NoProtectedData protector;
  CustomerProfile customer(recording, profile);
  customer.LoadCustomerProfile();
  RasPreferences policy(recording, profile);
  policy.LoadRasPreferences();
  UserPreferences prefs(recording, profile, customer, policy, protector);
  prefs.LoadUserPreferences();
  ASSERT_GT(recording.queried.size(), 120u);

  std::vector<std::tuple<std::string, std::string, std::string>> values;
  const std::string root = "software\\Nomra\\NomraDialer\\";
  for (const auto& [key, name] : recording.queried) {
    ASSERT_TRUE(EqualsNoCase(key.substr(0, root.size()), root)) << key;
    values.emplace_back(key.substr(root.size()), name, "1");
  }
  values.emplace_back("config.ini\\Profile", "CustomerIDD", "1");
  values.emplace_back("config.ini\\Actions", "Action10", "x,1,0,S,x");
  values.emplace_back("userpref.ini\\Mian", "Country", "US");
  values.emplace_back("raspref.ini\\Vpn", "serverip", "1");  // names ignore case
  Provision(values);

  Result r = Run("");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> warnings;
  for (std::size_t pos = 0; (pos = r.output.find("warning: ", pos)) != std::string::npos; ++pos) {
    warnings.push_back(r.output.substr(pos, r.output.find('\n', pos) - pos));
  }
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "warning: config.ini\\Actions \"Action10\" is not read by the dialer",
                          "warning: config.ini\\Profile \"CustomerIDD\" is not read by the dialer",
                          "warning: userpref.ini\\Mian \"Country\" is not read by the dialer",
                      }));
}

TEST_F(SettingsCommandTest, ReportsUsageAndMissingDevices) {
  struct Case {
    std::string args;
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
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

}  // namespace
}  // namespace corvane
