// Runs the built corvane-ctl device init, then loads the device with the
// dialer's own readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "dialing/CountryRuleTable.h"
#include "dialing/DialRules.h"
#include "dialing/DialingLocationValue.h"
#include "phonebook/Phonebook.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

fs::path BinDir() { return testing::BuildBinDir(); }

// The repository's sample bundle; CMake hands its path to the tests.
fs::path SampleBundle() { return SAMPLE_BUNDLE_DIR; }

using testing::ProgramRun;

class DeviceCommandTest : public ::testing::Test {
 protected:
  ProgramRun Ctl(std::vector<std::string> args, std::string_view input = {}) {
    return testing::RunCtl(dir_.path(), std::move(args),
                           {{"XDG_CONFIG_HOME", (dir_ / "config").string()},
                            {"CORVANE_BUNDLE", SampleBundle().string()},
                            {"CORVANE_FLOWMARK", std::nullopt}},
                           input);
  }

  ProgramRun Init(std::vector<std::string> extra = {}, std::string_view input = {}) {
    std::vector<std::string> args = {"device", "init", device_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Ctl(args, input);
  }

  // Opens the hive file anew on each call, so a test sees what the finished program left on disk.
  // A value that isn't there gives nullopt, which differs from an empty string.
  std::optional<std::string> LoginValue(const char* name) {
    auto hive = OpenSqliteRegistryHive(DeviceRoot(device_).HivePath());
    auto v = hive->QueryValue("software\\Nomra\\NomraDialer\\userpref.ini\\Login", name);
    if (!v) return std::nullopt;
    return v->AsString();
  }

  testing::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialized in declaration
  // order. Only the path is formed here, and the folder itself is left for init to create.
  fs::path device_ = dir_ / "device";
};

TEST_F(DeviceCommandTest, TheSampleBundleLoadsWithTheDialersReaders) {
  ASSERT_TRUE(fs::exists(SampleBundle() / "cepbook.txt")) << SampleBundle();
  ProgramRun run = Init();
  ASSERT_EQ(run.status, 0) << run.err;

  DeviceRoot root(device_);
  EXPECT_EQ(fs::read_symlink(root.Map("\\Program Files\\Nomra\\Flowmark.exe")), fs::absolute(BinDir() / "flowmark"));
  EXPECT_TRUE(fs::is_regular_file(root.Map("\\Windows\\emulator.ini")));
  EXPECT_TRUE(fs::is_regular_file(root.Map("\\Program Files\\Nomra\\pppmenu.scp")));
  EXPECT_FALSE(fs::exists(root.Map("\\Program Files\\Nomra\\config.reg")));
  ASSERT_FALSE(fs::exists(root.Map("\\Program Files\\Nomra\\cecity.txt")));

  RecordingMessageBox messages;
  Phonebook book;
  ASSERT_EQ(book.LoadPhonebook(root, "US", messages), 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_GE(book.Pops().size(), 400u);
  std::set<std::string> countries;
  for (const auto& p : book.Pops()) countries.insert(std::string(p.COUNTRY()));
  EXPECT_GE(countries.size(), 8u);
  EXPECT_TRUE(fs::is_regular_file(root.Map("\\Program Files\\Nomra\\cecity.txt")));  // derived
  int shown = 0;
  for (const auto& c : book.Countries()) shown += c.shown;
  EXPECT_GE(shown, 8);
  ASSERT_NE(book.FindCountryByCode("XK"), nullptr);
  EXPECT_EQ(book.FindCountryByCode("XK")->tapiCountryCode, 0);
  int regionsWithCities = 0;
  for (const auto& r : book.Regions()) regionsWithCities += (r.countryCode == "US" && r.hasCities == 1);
  EXPECT_GE(regionsWithCities, 10);

  auto pop = [&](std::string_view city) -> const PopRecord& {
    auto it = std::find_if(book.Pops().begin(), book.Pops().end(), [&](const PopRecord& p) { return p.CITY() == city; });
    EXPECT_NE(it, book.Pops().end()) << city;
    return *it;
  };
  struct Case {
    const char* fromCountry;
    const char* fromArea;
    const char* city;
    const char* dialString;
  } cases[] = {
      {"US", "617", "Boston", " 617 5550100"},           // same area
      {"US", "713", "Houston", "1 713 5550100"},         // an area that dials 1 + ten digits
      {"US", "617", "Toronto", "1 416 5550100"},         // another country of the same zone
      {"US", "617", "London", "011 44 20 79460000"},     // international
      {"US", "617", "All cities", "1 800 5550142"},      // all-city number
      {"US", "617", "Prishtina", "011 383 38 550100"},   // a country without TAPI code
      {"JP", "3", "Tokyo PHS", "0 70 55501000"},         // PHS from Japan
      {"DE", "30", "Berlin", " 5550100"},                // German local call
      {"DE", "30", "München", "0 89 5550100"},
  };
  CountryRuleTable rules;
  for (const auto& c : cases) {
    DialRules dial(book, root, messages, rules);
    dial.SetLocation(c.fromCountry, c.fromArea);
    std::string number;
    EXPECT_EQ(dial.ComposeDialString(pop(c.city), "", 0, "", number), c.dialString) << c.city;
  }
  for (const auto& m : messages.shown) ADD_FAILURE() << m.text;

  // The device has the platform's dialing location, which a call rewrites
  // and puts back byte for byte.
  auto hive = OpenSqliteRegistryHive(root.HivePath());
  ASSERT_TRUE(hive);
  std::optional<RegValue> shipped = hive->QueryValue(kDialingLocationsKey, kDialingLocationValue);
  ASSERT_TRUE(shipped);
  EXPECT_EQ(*shipped, DefaultDialingLocationValue());
  DialLocation location;
  location.access = "9";
  location.callWaiting = "*70,";
  SavedDialingLocation saved;
  ASSERT_EQ(WriteDialingLocation(*hive, location, pop("Boston"), saved), 1);
  EXPECT_EQ(ReadLineDialingLocation(*hive)->prefix, "9");
  ASSERT_TRUE(RestoreDialingLocation(*hive, saved));
  EXPECT_EQ(hive->QueryValue(kDialingLocationsKey, kDialingLocationValue), shipped);
}

TEST_F(DeviceCommandTest, AnExistingDeviceIsReplacedOnlyWithForce) {
  ASSERT_EQ(Init().status, 0);
  // Two files with opposite fates: a forced init removes bookmark.ini, but must leave own.txt,
  // which is not part of a device, as it was.
  dir_.Write("device/bookmark.ini", "[x]\n");
  dir_.Write("device/own.txt", "kept");
  {
    // The inner scope closes the hive before the program opens the same file from another process.
    auto hive = OpenSqliteRegistryHive(DeviceRoot(device_).HivePath());
    ASSERT_TRUE(hive->SetValue("software\\Mark", "v", RegValue::String("1")));
  }

  ProgramRun again = Init();
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos);
  EXPECT_TRUE(fs::exists(device_ / "bookmark.ini"));

  // Changing the kind in both directions shows that --force rewrites the device kind each time,
  // not just on the first init.
  ASSERT_EQ(Init({"--force", "--linux"}).status, 0);
  EXPECT_EQ(ReadDeviceKind(DeviceRoot(device_)), DeviceKind::Linux);
  ASSERT_EQ(Init({"--force"}).status, 0);  // and back to the emulated handheld
  EXPECT_EQ(ReadDeviceKind(DeviceRoot(device_)), DeviceKind::Emulator);
  auto hive = OpenSqliteRegistryHive(DeviceRoot(device_).HivePath());
  // The missing mark shows that the old hive was not merged into the new one, and Action0 shows
  // that the new one was filled again.
  EXPECT_FALSE(hive->QueryValue("software\\Mark", "v"));
  EXPECT_TRUE(hive->QueryValue("software\\Nomra\\NomraDialer\\config.ini\\Actions", "Action0"));
  EXPECT_FALSE(fs::exists(device_ / "bookmark.ini"));
  EXPECT_EQ(dir_.Read("device/own.txt"), "kept");
}

TEST_F(DeviceCommandTest, ABadBundleLeavesNoDevice) {
  dir_.Write("empty/readme.txt", "x");
  ProgramRun noBook = Init({"--from", (dir_ / "empty").string()});
  EXPECT_EQ(noBook.status, 1);
  EXPECT_NE(noBook.err.find("cepbook.txt"), std::string::npos);

  // With a phonebook present, init gets past the check that stopped the first bundle, and the
  // failure comes from config.reg.
  dir_.Write("bad/cepbook.txt", "#VER 1\n");
  dir_.Write("bad/config.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\x]\n");
  ProgramRun badReg = Init({"--from", (dir_ / "bad").string()});
  EXPECT_EQ(badReg.status, 1);
  EXPECT_NE(badReg.err.find("config.reg:"), std::string::npos) << badReg.err;
  // Checked after both failures, so neither may leave even a partly made device folder.
  EXPECT_FALSE(fs::exists(device_));

  // Status 2 marks wrong usage, against 1 for a run that was understood but failed.
  EXPECT_EQ(Init({"--password", "-"}).status, 2);  // a password needs its user
  EXPECT_EQ(Ctl({"device", "init"}).status, 2);
}

TEST_F(DeviceCommandTest, TheUsersPasswordIsStoredProtected) {
  ASSERT_EQ(Init({"--user", "demo", "--password", "-"}, "s3cret-pw\n").status, 0);
  EXPECT_EQ(LoginValue("UserName"), "demo");
  EXPECT_EQ(LoginValue("SavePassword"), "yes");
  auto stored = LoginValue("Password");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(ProtectedData::LooksProtected(*stored));
  EXPECT_EQ(stored->find("s3cret"), std::string::npos);
  SodiumProtectedData protector(dir_ / "config" / "corvane");
  EXPECT_EQ(protector.Unprotect(*stored), "s3cret-pw");

  // No more than the dial record's password field holds.
  ProgramRun tooLong = Init({"--force", "--user", "demo", "--password", "-"}, std::string(257, 'p') + "\n");
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.err.find("at most 256 characters"), std::string::npos) << tooLong.err;
  EXPECT_EQ(protector.Unprotect(*LoginValue("Password")), "s3cret-pw") << "the device is left as it was";
}

}  // namespace
}  // namespace corvane
