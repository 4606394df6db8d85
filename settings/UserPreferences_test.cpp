/*
 * Checks what the user's preferences read from a registry hive and what a save writes back, under
 * the rules of the customer and policy values stored beside them. The fixture's tests put values
 * under one root in a memory hive, call Load, and compare the fields; some then save and look at
 * the stored text or load again. Load builds a new StartupSettings each time, so an earlier
 * reference is dead after the next call. The last test works without the fixture: it kills a child
 * process during a save to an SQLite-backed file and loads what is left.
 */
#include "settings/UserPreferences.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/FakeProtectedData.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/StartupSettings.h"
#include "testing/ForwardingRegistryHive.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Ends with the separator, so a store's name is appended directly.
const std::string kRoot = "software\\Nomra\\NomraDialer\\";

class UserPreferencesTest : public ::testing::Test {
 protected:
  // Writes to the hive itself, past the loaded settings, so a test calls Load afterwards to see
  // the effect. Numbers and yes/no values are stored as text too.
  void Set(const std::string& store, const char* section, const char* key, std::string_view value) {
    hive->SetValue(kRoot + store + "\\" + section, key, RegValue::String(value));
  }
  void SetUser(const char* section, const char* key, std::string_view value) {
    Set("userpref.ini", section, key, value);
  }
  // nullopt means that the value is absent, which the removal tests must tell apart from a stored
  // empty string.
  std::optional<std::string> Stored(const char* section, const char* key) {
    auto v = hive->QueryValue(kRoot + "userpref.ini\\" + section, key);
    if (!v) return std::nullopt;
    return v->AsString();
  }
  // Loads the three records in start-up order.
  UserPreferences& Load() {
    // The assignment destroys the previous StartupSettings, and with it the preferences that an
    // earlier Load returned.
    settings = std::make_unique<StartupSettings>(*hive, protector);
    settings->Load();
    return settings->prefs;
  }

  // Members are destroyed in reverse order, so the settings go before the hive and the protector
  // they were built on.
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  FakeProtectedData protector;
  std::unique_ptr<StartupSettings> settings;
};

TEST_F(UserPreferencesTest, AnEmptyStoreGivesTheDefaults) {
  // Nothing is put in userpref.ini, so the login domain has to come from config.ini and the other
  // two from raspref.ini.
  Set("config.ini", "Domain", "DomainName", "corp");
  Set("config.ini", "Domain", "DomainEditable", "no");
  Set("raspref.ini", "Customer", "NTDomain", "NTCORP");
  Set("raspref.ini", "Vpn", "Domain", "vpn.corp");
  const UserPreferences& p = Load();
  EXPECT_EQ(settings->profile.ProfileName(), "config.ini");  // the event actions' pass came last
  EXPECT_EQ(p.domain, "corp");
  EXPECT_EQ(p.ntDomain, "NTCORP");
  EXPECT_EQ(p.vpnDomain, "vpn.corp");
  EXPECT_FALSE(p.savePassword);
  EXPECT_TRUE(p.password.empty());
  EXPECT_EQ(p.location, DialLocation{});
  // The comparison with DialLocation{} would follow a changed default; this line and the next pin
  // two of the values themselves.
  EXPECT_EQ(p.location.fromCountryCode, "US");
  EXPECT_TRUE(p.location.follow);
  EXPECT_EQ(p.idleTimeout, 60);
  EXPECT_EQ(p.redialAttempts, 2);
  EXPECT_EQ(p.dialTimeout, 90);
  EXPECT_EQ(p.pauseBetweenDial, 8);
  EXPECT_TRUE(p.autoUpdatePhonebook);
  EXPECT_FALSE(p.smartRedial);
  EXPECT_EQ(p.selectedPop, 0);
  EXPECT_EQ(p.colWidth, (std::array<int, 4>{112, 100, 80, 80}));
  EXPECT_EQ(p.Actions().Count(), 0u);
}

// The stored domain gives way only when editing is off and a single name is on offer: corp, or the
// one numbered name, which wins over DomainName. With two numbered names the stored "other" stays
// although it is neither of them, and the first name is used when nothing is stored.
TEST_F(UserPreferencesTest, ForcesTheLoginDomainOnlyForOneFixedDomain) {
  struct Case {
    const char* editable;
    std::vector<const char*> numbered;
    const char* stored;  // nullptr: not stored
    const char* expected;
  } cases[] = {
      {"no", {}, "other", "corp"},
      {"yes", {}, "other", "other"},
      {"no", {"a", "b"}, "other", "other"},
      {"no", {"a", "b"}, nullptr, "a"},
      {"no", {"a"}, "other", "a"},
  };
  for (const auto& c : cases) {
    // A new hive for each row, or the numbered names and the stored domain of one row would still
    // be there in the next.
    hive = MakeMemoryRegistryHive();
    Set("config.ini", "Domain", "DomainName", "corp");
    Set("config.ini", "Domain", "DomainEditable", c.editable);
    for (std::size_t i = 0; i < c.numbered.size(); ++i) {
      // The keys count from 1: index 0 writes DomainName1, beside the plain DomainName.
      Set("config.ini", "Domain", ("DomainName" + std::to_string(i + 1)).c_str(), c.numbered[i]);
    }
    if (c.stored) SetUser("Login", "Domain", c.stored);
    EXPECT_EQ(Load().domain, c.expected) << c.editable << " " << c.numbered.size() << " " << (c.stored ? c.stored : "-");
  }
}

TEST_F(UserPreferencesTest, AppliesThePolicyToTheVpnCredentials) {
  SetUser("Login", "UserName", "alice");
  SetUser("Login", "SavePassword", "yes");
  SetUser("Login", "Password", "secret");
  SetUser("VPN", "UserName", "bob");
  SetUser("VPN", "Domain", "mine");
  SetUser("VPN", "SavePassword", "yes");
  Set("raspref.ini", "Vpn", "Domain", "vpn.corp");

  UserPreferences& same = Load();
  EXPECT_EQ(same.vpnUserName, "alice");
  EXPECT_EQ(same.vpnPassword, "secret");
  // Login and VPN both hold yes here, so this check alone does not tell which one was used; the
  // second half does.
  EXPECT_TRUE(same.vpnSavePassword);
  EXPECT_EQ(same.vpnDomain, "vpn.corp");  // not editable: forced

  // The first load ran without these two keys, so it showed their defaults: shared login data and
  // a fixed domain. The user's values stay in the hive, so only the policy differs in the second
  // load.
  Set("raspref.ini", "Vpn", "SameUserInfo", "no");
  Set("raspref.ini", "Vpn", "DomainEditable", "yes");
  UserPreferences& own = Load();
  EXPECT_EQ(own.vpnUserName, "bob");
  EXPECT_TRUE(own.vpnPassword.empty());
  EXPECT_FALSE(own.vpnSavePassword);  // never taken from the store
  EXPECT_EQ(own.vpnDomain, "mine");
}

TEST_F(UserPreferencesTest, TheProfileDecidesWhatTheUserMayChange) {
  SetUser("Login", "SavePassword", "yes");
  SetUser("Login", "Password", "secret");
  SetUser("Connect", "AutoUpdatePhonebook", "no");
  SetUser("Connect", "SmartRedial", "yes");
  SetUser("Connect", "AllowRoaming", "yes");
  UserPreferences& allowed = Load();
  EXPECT_TRUE(allowed.allowRoaming);
  EXPECT_TRUE(allowed.savePassword);
  EXPECT_EQ(allowed.password, "secret");
  EXPECT_FALSE(allowed.autoUpdatePhonebook);
  EXPECT_TRUE(allowed.smartRedial);

  // The user's values are left as they were, and each one is the opposite of what is expected
  // below, so a value that slipped past the profile would show.
  Set("config.ini", "Profile", "AllowSavePassword", "no");
  Set("config.ini", "Profile", "AllowChangeUpdatePB", "no");
  Set("config.ini", "Profile", "AllowChangeSmartRedial", "no");
  Set("config.ini", "Profile", "AllowChangeRoaming", "no");
  UserPreferences& fixed = Load();
  EXPECT_FALSE(fixed.allowRoaming);  // the profile's AllowRoaming
  EXPECT_FALSE(fixed.savePassword);
  EXPECT_TRUE(fixed.password.empty());
  EXPECT_TRUE(fixed.autoUpdatePhonebook);  // the profile's UpdatePB
  EXPECT_FALSE(fixed.smartRedial);         // the profile's SmartRedial
}

// A width that is not positive would hide its column and be stored again at
// exit, so it takes the column's default.
TEST_F(UserPreferencesTest, ReadsFourColumnWidthsAndDefaultsThoseNotPositive) {
  // A list of fewer than four fields is dropped whole: "120,90" gives 112, 100, 80, 80 and keeps
  // neither number. With four or more, each field is judged by itself and the rest ignored:
  // "0,-5,x,7" keeps only the 7.
  struct Case {
    const char* stored;
    std::array<int, 4> expected;
  } cases[] = {
      {"120,90", {112, 100, 80, 80}},
      {"1,2,3,4", {1, 2, 3, 4}},
      {"1,2,3,4,5", {1, 2, 3, 4}},
      {"130,95,0,0", {130, 95, 80, 80}},
      {"0,-5,x,7", {112, 100, 80, 7}},
      {"", {112, 100, 80, 80}},
  };
  for (const auto& c : cases) {
    SetUser("Main", "ColWidth", c.stored);
    EXPECT_EQ(Load().colWidth, c.expected) << c.stored;
  }
}

TEST_F(UserPreferencesTest, WritesExactlyTheWrittenBackKeys) {
  // Stored first and then changed only in memory to 5, so that a save that wrote this key would
  // replace the 33.
  SetUser("Connect", "IdleTimeout", "33");
  UserPreferences& p = Load();
  p.idleTimeout = 5;
  p.colWidth = {130, 95, 70, 60};
  p.location.callType = 2;
  p.location.fromAreaCode = "206";
  p.userName = "alice";
  p.SaveUserPreferences();

  std::map<std::string, std::set<std::string>> written;
  for (const char* section : {"Login", "VPN", "Connect", "Prefix", "Main", "Bookmark", "Test"}) {
    // An entry in the map is made only when a value is found, so a section without values does not
    // appear and needs no empty set in the expected map.
    for (const auto& [name, value] : hive->EnumValues(kRoot + "userpref.ini\\" + section)) {
      written[section].insert(name);
    }
  }
  // Login has no Password here because saving it is off by default.
  std::map<std::string, std::set<std::string>> expected = {
      {"Login", {"UserName", "Domain", "NTDomain", "SavePassword"}},
      {"VPN", {"UserName", "Domain", "SavePassword"}},
      {"Connect", {"Device", "DeviceType", "IdleTimeout"}},  // IdleTimeout only as it was
      {"Prefix",
       {"Follow", "CallType", "TonePulse", "Access", "DisableCallWaiting", "CallWaiting", "FromCountryCode",
        "FromAreaCode"}},
      {"Main", {"MediaType", "Country", "Region", "City", "AreaCode", "ColWidth", "SelectedPop"}},
  };
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Stored("Connect", "IdleTimeout"), "33");
  // Only the first two widths are kept: 70 and 60 are stored as 0, and the load below turns those
  // into the default 80.
  EXPECT_EQ(Stored("Main", "ColWidth"), "130,95,0,0");
  EXPECT_EQ(Stored("Prefix", "Follow"), "yes");
  EXPECT_EQ(Stored("Prefix", "CallType"), "2");
  EXPECT_EQ(Stored("Login", "SavePassword"), "no");

  UserPreferences& again = Load();
  EXPECT_EQ(again.userName, "alice");
  EXPECT_EQ(again.location.fromAreaCode, "206");
  EXPECT_EQ(again.colWidth, (std::array<int, 4>{130, 95, 80, 80}));
}

TEST_F(UserPreferencesTest, StoresThePasswordProtectedAndNeverLeavesItBehind) {
  SetUser("Login", "SavePassword", "yes");
  SetUser("Login", "Password", "plain");  // an older plain-text value
  UserPreferences& p = Load();
  EXPECT_EQ(p.password, "plain");
  p.SaveUserPreferences();
  // With the fake protector the stored form is cvp1: followed by the password reversed, so
  // cvp1:dlo further down stands for "old".
  EXPECT_EQ(Stored("Login", "Password"), "cvp1:nialp");
  EXPECT_EQ(Load().password, "plain");

  // Each row breaks just one condition for storing: saving is on, the password is not too long, it
  // is not empty, the profile allows it, and protection works.
  struct Case {
    const char* what;
    bool savePassword;
    const char* password;
    bool allowed;
    bool protectionAvailable;
  };
  // One character over the limit. The table keeps a pointer into this string, so it must outlive
  // the loop.
  const std::string tooLong(kMaxPasswordChars + 1, 'p');
  const Case removed[] = {
      {"saving switched off", false, "plain", true, true},
      {"longer than a dial carries", true, tooLong.c_str(), true, true},
      {"empty password", true, "", true, true},
      {"saving not allowed", true, "plain", false, true},
      {"protection unavailable", true, "plain", true, false},
  };
  for (const auto& c : removed) {
    // An old password is put back for each row, so that its absence afterwards means it was
    // removed and not merely never written.
    SetUser("Login", "Password", "cvp1:dlo");
    Set("config.ini", "Profile", "AllowSavePassword", c.allowed ? "yes" : "no");
    UserPreferences& q = Load();
    q.savePassword = c.savePassword;
    q.password = c.password;
    // Switched off after Load and on again straight after the save, so that only the protecting
    // done by the save fails.
    protector.available = c.protectionAvailable;
    q.SaveUserPreferences();
    protector.available = true;
    EXPECT_EQ(Stored("Login", "Password"), std::nullopt) << c.what;
    // The field was set to true after Load, so a false here shows that the save itself cleared it.
    if (!c.allowed) {
      EXPECT_FALSE(q.savePassword) << c.what;
    }
  }

  // Reading must be allowed again, or the empty passwords below would say nothing about the
  // damaged and the overlong text.
  SetUser("Login", "SavePassword", "yes");
  Set("config.ini", "Profile", "AllowSavePassword", "yes");
  SetUser("Login", "Password", "cvp1:!damaged");
  EXPECT_TRUE(Load().password.empty());
  SetUser("Login", "Password", tooLong);  // stored by an older version
  EXPECT_TRUE(Load().password.empty());
  // The limit itself is still accepted; one character more was refused just above.
  SetUser("Login", "Password", std::string(kMaxPasswordChars, 'p'));
  EXPECT_EQ(Load().password, std::string(kMaxPasswordChars, 'p'));
}

// The SIM's PIN goes with the password: saved protected only while "Save
// password" is on and the profile allows it, removed otherwise, and a
// stored value no SIM takes reads as none.
TEST_F(UserPreferencesTest, StoresTheSimPinAsThePasswordIsStored) {
  SetUser("Login", "SavePassword", "yes");
  UserPreferences& p = Load();
  p.password = "secret";
  p.simPin = "1234";
  p.SaveUserPreferences();
  EXPECT_EQ(Stored("Login", "SimPin"), "cvp1:4321");
  EXPECT_EQ(Load().simPin, "1234");

  const struct {
    const char* what;
    bool savePassword;
    const char* pin;
    bool allowed;
  } removed[] = {
      {"saving switched off", false, "1234", true},
      {"saving not allowed", true, "1234", false},
      {"no PIN", true, "", true},
      {"not a PIN", true, "12a4", true},
  };
  for (const auto& c : removed) {
    SetUser("Login", "SimPin", "cvp1:4321");
    Set("config.ini", "Profile", "AllowSavePassword", c.allowed ? "yes" : "no");
    UserPreferences& q = Load();
    // Where the profile forbids saving, Load already drops the stored PIN. The PIN is then set by
    // hand, so that the save has one to refuse.
    EXPECT_EQ(q.simPin, c.allowed ? "1234" : "") << c.what;
    q.savePassword = c.savePassword;
    q.simPin = c.pin;
    q.SaveUserPreferences();
    EXPECT_EQ(Stored("Login", "SimPin"), std::nullopt) << c.what;
    // A save can leave this at "no", and the next row's Load would then read no PIN and fail the
    // check on it.
    SetUser("Login", "SavePassword", "yes");
  }

  Set("config.ini", "Profile", "AllowSavePassword", "yes");
  SetUser("Login", "SavePassword", "no");
  SetUser("Login", "SimPin", "cvp1:4321");
  EXPECT_EQ(Load().simPin, "") << "not read without \"Save password\"";
  SetUser("Login", "SavePassword", "yes");
  // A protected value is turned back before it is checked: cvp1:321 becomes 123 and is refused for
  // its length. Four and eight digits are read, three and nine are not, nor is a value with a
  // space.
  const struct {
    const char* stored;
    const char* read;
  } reads[] = {
      {"5678", "5678"},  // plain text, as an older password is accepted
      {"cvp1:87654321", "12345678"},
      {"cvp1:321", ""},        // three digits
      {"cvp1:987654321", ""},  // nine
      {"12 34", ""},
      {"cvp1:!damaged", ""},
  };
  for (const auto& r : reads) {
    SetUser("Login", "SimPin", r.stored);
    EXPECT_EQ(Load().simPin, r.read) << r.stored;
  }
}

TEST_F(UserPreferencesTest, LoadsTheEventActionsOfTheCustomerStore) {
  // Action3 stands alone, so loading must not stop at the missing Action1 and Action2. The entry
  // lands in list 1, so the 3 in the key is not the list's number.
  Set("config.ini", "Actions", "Action3", "flowmark -b,1,0,S,x");
  EXPECT_EQ(Load().Actions().List(1)->Count(), 1u);
  EXPECT_EQ(Load().Actions().Count(), 1u);  // a second load does not add again
}

// The mobile line's choice is kept beside the location's, in its own section.
TEST_F(UserPreferencesTest, KeepsTheMobileChoiceInItsOwnSection) {
  UserPreferences& p = Load();
  // The joined text is empty only if all three fields are.
  EXPECT_EQ(p.mobileCountry + p.mobileOperator + p.mobilePlan, "");
  // Both sections have a key named Country, so the two countries differ to show a mix-up in either
  // direction.
  p.country = "France";
  p.mobileCountry = "Germany";
  p.mobileOperator = "Telekom";
  p.mobilePlan = "internet.telekom";
  p.SaveUserPreferences();
  EXPECT_EQ(Stored("Mobile", "Country"), "Germany");
  EXPECT_EQ(Stored("Mobile", "Operator"), "Telekom");
  EXPECT_EQ(Stored("Mobile", "Plan"), "internet.telekom");
  EXPECT_EQ(Stored("Main", "Country"), "France");
  UserPreferences& again = Load();
  EXPECT_EQ(again.mobileCountry, "Germany");
  EXPECT_EQ(again.mobileOperator, "Telekom");
  EXPECT_EQ(again.mobilePlan, "internet.telekom");
  EXPECT_TRUE(UserPreferences::Schema().Reads("Mobile", "Plan"));
}

// Two complete sets of preferences; a reader must only ever see one of them.
void Fill(UserPreferences& p, char tag) {
  // The parentheses matter: braces would make a string of two characters instead of 40 copies of
  // the tag.
  std::string t(40, tag);
  p.userName = p.domain = p.ntDomain = p.vpnUserName = p.vpnDomain = t;
  p.device = p.deviceType = p.location.access = p.location.callWaiting = t;
  p.location.fromCountryCode = p.location.fromAreaCode = p.country = p.region = p.city = p.areaCode = t;
  // The numbers take the tag's character code, 97 for 'a' and 98 for 'b', so they tell the two
  // sets apart as the strings do.
  p.location.callType = p.location.tonePulse = p.mediaType = p.selectedPop = tag;
  p.colWidth = {tag, tag, 80, 80};  // the last two are stored as 0 and read as their defaults
}

// Forwards to a hive; after `pauseAfter` writes it tells `signalFd` and then
// blocks on `waitFd` for good, so that a kill lands in the middle of a pass.
class PausingHive final : public testing::ForwardingRegistryHive {
 public:
  PausingHive(RegistryHive& target, int pauseAfter, int signalFd, int waitFd)
      : ForwardingRegistryHive(target), left_(pauseAfter), signalFd_(signalFd), waitFd_(waitFd) {}
  // The write is passed on before it is counted, so with a count of 12 the twelfth value has
  // reached the target when the signal goes out. Deletes are not counted.
  bool SetValue(std::string_view key, std::string_view name, const RegValue& value) override {
    bool ok = ForwardingRegistryHive::SetValue(key, name, value);
    if (--left_ == 0) {
      (void)!write(signalFd_, "x", 1);
      char c;
      (void)!read(waitFd_, &c, 1);
    }
    return ok;
  }

 private:
  // Writes left before the pause. It passes zero once and then goes negative, so there is no
  // second pause.
  int left_;
  int signalFd_;
  int waitFd_;
};

// Set 'a' is saved in full, then a child is killed while it saves set 'b'. The load afterwards
// must find 'a' in each field compared, which holds only if the values written before the kill are
// not kept.
TEST(UserPreferencesKillTest, AKillDuringSaveLeavesThePreviousPreferences) {
  corvane::testing::TempDir dir;
  const auto hivePath = dir / "registry.hive";
  {
    // The block closes this connection before the fork, as an SQLite connection must not be
    // carried into a child process.
    auto hive = OpenSqliteRegistryHive(hivePath);
    ASSERT_NE(hive, nullptr);
    SettingsProfile profile;
    FakeProtectedData protector;
    CustomerProfile customer(*hive, profile);
    RasPreferences policy(*hive, profile);
    UserPreferences prefs(*hive, profile, customer, policy, protector);
    Fill(prefs, 'a');
    prefs.SaveUserPreferences();
  }

  // The child reports on the first pipe. Nothing is ever written to the second, so the child's
  // read on it blocks.
  int signal[2], hold[2];
  ASSERT_EQ(pipe(signal), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(signal[0]);
    // If the child kept this write end, its blocked read would never end, even when the parent had
    // gone.
    close(hold[1]);
    auto sqlite = OpenSqliteRegistryHive(hivePath);
    if (!sqlite) _exit(3);
    // The save writes the 24 keys listed in the test above besides IdleTimeout, so the twelfth
    // write falls inside the pass.
    PausingHive hive(*sqlite, 12, signal[1], hold[0]);
    SettingsProfile profile;
    FakeProtectedData protector;
    CustomerProfile customer(hive, profile);
    RasPreferences policy(hive, profile);
    UserPreferences prefs(hive, profile, customer, policy, protector);
    Fill(prefs, 'b');
    prefs.SaveUserPreferences();
    // Reached without a signal only if the save made fewer than 12 writes. _exit also keeps the
    // child from running the rest of the test program.
    _exit(0);
  }
  // With its own write end open, the parent would wait forever for a child that exited without a
  // signal; closed, the read returns 0 and the assertion fails.
  close(signal[1]);
  close(hold[0]);
  char c;
  ASSERT_EQ(read(signal[0], &c, 1), 1);
  // SIGKILL cannot be caught, so no destructor or rollback runs in the child.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(signal[0]);
  close(hold[1]);
  // Makes sure that the child was killed and did not finish its save.
  ASSERT_TRUE(WIFSIGNALED(status));

  auto hive = OpenSqliteRegistryHive(hivePath);
  ASSERT_NE(hive, nullptr);
  FakeProtectedData protector;
  StartupSettings settings(*hive, protector);
  settings.Load();
  const UserPreferences& prefs = settings.prefs;
  // Never loaded: it only holds the values that Fill gives it, for comparison.
  UserPreferences expected(*hive, settings.profile, settings.customer, settings.policy, protector);
  Fill(expected, 'a');
  EXPECT_EQ(prefs.userName, expected.userName);
  EXPECT_EQ(prefs.domain, expected.domain);
  EXPECT_EQ(prefs.ntDomain, expected.ntDomain);
  EXPECT_EQ(prefs.device, expected.device);
  EXPECT_EQ(prefs.location, expected.location);
  EXPECT_EQ(prefs.city, expected.city);
  EXPECT_EQ(prefs.areaCode, expected.areaCode);
  EXPECT_EQ(prefs.selectedPop, expected.selectedPop);
  EXPECT_EQ(prefs.colWidth, expected.colWidth);
}

}  // namespace
}  // namespace corvane
