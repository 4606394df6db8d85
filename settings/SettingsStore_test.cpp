/*
 * Exercises SettingsStore and SettingsProfile over a registry held in memory. The fixture makes
 * "config.ini" current, Put plants a raw string in its "Profile" section, and the tests read it
 * back through the typed readers or inspect the hive directly after a write. Together they pin
 * down which store a call reaches, what missing or odd text yields, and that the writers store
 * strings.
 */
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

constexpr const char* kProfileKey = "software\\Nomra\\NomraDialer\\config.ini\\Profile";

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() : hive_(MakeMemoryRegistryHive()), store_(*hive_, profile_, "config.ini") {
    // Without the pass the registry key would be unset, and the store would read below
    // "software\config.ini" and miss what Put writes.
    store_.BeginPass("config.ini");
  }
  void Put(std::string_view key, std::string_view text) {
    ASSERT_TRUE(hive_->SetValue(kProfileKey, key, RegValue::String(text)));
  }

  // Order matters: the store keeps references to the hive and the profile, so both come first and
  // outlive it.
  std::unique_ptr<RegistryHive> hive_;
  SettingsProfile profile_;
  SettingsStore store_;
};

TEST_F(SettingsStoreTest, PassMakesTheThreeSettingsCurrent) {
  SettingsProfile profile;
  SettingsStore named(*hive_, profile, "raspref.ini");
  EXPECT_EQ(profile.ProfileName(), "raspref.ini");
  EXPECT_EQ(profile.ApplicationName(), "");  // construction sets the profile name only
  // An unnamed store must not disturb the name that is current.
  SettingsStore unnamed(*hive_, profile);
  EXPECT_EQ(unnamed.StoreName(), "");
  EXPECT_EQ(profile.ProfileName(), "raspref.ini");

  named.BeginPass("userpref.ini");
  EXPECT_EQ(profile.ApplicationName(), "NomraDialer");
  EXPECT_EQ(profile.RegistryKey(), "Nomra\\NomraDialer");
  EXPECT_EQ(profile.ProfileName(), "userpref.ini");
  // The pass decides where values go, not the record's own name.
  named.WriteInt("Prefix", "Country", 44);
  EXPECT_EQ(hive_->QueryValue("software\\Nomra\\NomraDialer\\userpref.ini\\Prefix", "Country"),
            RegValue::String("44"));
}

TEST_F(SettingsStoreTest, ReadingANeverWrittenStoreGivesDefaultsAndLeavesEmptyKeys) {
  EXPECT_EQ(store_.ReadString("Profile", "CustomerID", "none"), "none");
  EXPECT_EQ(store_.ReadInt("Profile", "Timeout", "60"), 60);
  EXPECT_TRUE(store_.ReadBool("Profile", "Flag", true));
  EXPECT_FALSE(store_.ReadBool("Profile", "Flag", false));
  // Opened without creating, so this holds only because the reads above created the key.
  EXPECT_TRUE(hive_->OpenKey(kProfileKey, false));
  EXPECT_TRUE(hive_->EnumValues(kProfileKey).empty());
  // "software" is the same key whatever the case it was created with.
  EXPECT_TRUE(hive_->OpenKey("SOFTWARE\\nomra\\nomradialer\\CONFIG.INI\\profile", false));
}

TEST_F(SettingsStoreTest, ReadsStoredText) {
  Put("CustomerID", "ACME \xC3\xA9");
  // Value names match whatever their case.
  EXPECT_EQ(store_.ReadString("Profile", "customerid", "x"), "ACME \xC3\xA9");
  // A value that is not a string cannot be read as text: the default.
  ASSERT_TRUE(hive_->SetValue(kProfileKey, "Number", RegValue::Dword(5)));
  EXPECT_EQ(store_.ReadString("Profile", "Number", "d"), "d");
  EXPECT_EQ(store_.ReadInt("Profile", "Number", "7"), 7);
}

TEST_F(SettingsStoreTest, ReadIntTexts) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {"-5", -5}, {" 30", 30}};
  for (const Case& c : cases) {
    // The value is present in each case, so 99 never shows up; text without a number gives 0.
    Put("N", c.text);
    EXPECT_EQ(store_.ReadInt("Profile", "N", "99"), c.value) << c.text;
  }
}

TEST_F(SettingsStoreTest, ReadBoolLooksAtTheFirstCharacterOnly) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"Yes", true},   {"YES", true}, {"y", true},  {"1", true},  {"1x", true},
               {"true", false}, {"on", false}, {"no", false}, {"0", false}, {"", false},
               {" yes", false}};
  for (const Case& c : cases) {
    // The default passed below is true, so each false result comes from the stored text.
    Put("F", c.text);
    EXPECT_EQ(store_.ReadBool("Profile", "F", true), c.value) << c.text;
  }
}

// 0x220 without 0x200 leaves 0x20; setting 0x201 adds two bits at once for 0x221; the missing key
// then takes its default false and clears 0x1, back to 0x220.
TEST_F(SettingsStoreTest, ReadOptionBitTouchesOnlyTheMask) {
  std::uint32_t bits = 0x200 | 0x20;
  Put("Opt", "no");
  store_.ReadOptionBit("Profile", "Opt", true, bits, 0x200);
  EXPECT_EQ(bits, 0x20u);
  Put("Opt", "yes");
  store_.ReadOptionBit("Profile", "Opt", false, bits, 0x201);
  EXPECT_EQ(bits, 0x221u);
  store_.ReadOptionBit("Profile", "Missing", false, bits, 0x1);
  EXPECT_EQ(bits, 0x220u);
}

TEST_F(SettingsStoreTest, ReadIpAddress) {
  const IpAddress before{{9, 9, 9, 9}};
  struct Case {
    const char* text;
    int result;
    IpAddress address;
  } cases[] = {
      {"10.0.0.256", 0, {{10, 0, 0, 0}}},
      {"192.168.1.20", 0, {{192, 168, 1, 20}}},
      {" 1. 2.3.4junk", 0, {{1, 2, 3, 4}}},  // blanks before a number and text after the fourth
      {"1.2.3.-1", 0, {{1, 2, 3, 255}}},
      {"10.0.0", 1, before},
      {"", 1, before},
      {"1 .2.3.4", 1, before},
      {"a.b.c.d", 1, before},
      {"1..2.3", 1, before},
  };
  for (const Case& c : cases) {
    Put("Ip", c.text);
    IpAddress address = before;
    EXPECT_EQ(store_.ReadIpAddress("Profile", "Ip", address), c.result) << c.text;
    EXPECT_EQ(address, c.address) << c.text;
  }
  IpAddress address = before;
  EXPECT_EQ(store_.ReadIpAddress("Profile", "Absent", address), 1);
  EXPECT_EQ(address, before);
}

// DomainName2 is stored but empty and still counts; number 3 is missing, so DomainName4 is not
// reached. "kept" shows that entries are appended.
TEST_F(SettingsStoreTest, ReadListNumbersFromOneAndEndsAtTheFirstGap) {
  std::vector<std::string> list{"kept"};
  Put("DomainName1", "a");
  Put("DomainName2", "");
  Put("DomainName4", "unreached");
  EXPECT_EQ(store_.ReadList("Profile", "DomainName%d", list), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", ""}));

  list.clear();
  Put("PhonebookURL2", "http://b");
  // Counting starts at 1, so a list that begins at 2 is empty.
  EXPECT_EQ(store_.ReadList("Profile", "PhonebookURL%d", list), 0);
  EXPECT_TRUE(list.empty());

  Put("Url1", "x");
  // A stored end marker stops the list even though Url3 exists.
  Put("Url2", "_NO_MORE_");
  Put("Url3", "y");
  EXPECT_EQ(store_.ReadList("Profile", "Url%d", list), 1);
  EXPECT_EQ(list, (std::vector<std::string>{"x"}));

  Put("Fixed", "once");
  EXPECT_EQ(store_.ReadList("Profile", "Fixed", list), 1);  // no number: one key, no endless loop
}

TEST_F(SettingsStoreTest, WritesAreAlwaysStrings) {
  store_.WriteString("Login", "UserName", "jane");
  store_.WriteInt("Login", "Count", -12);
  store_.WriteBool("Login", "Save", true);
  store_.WriteBool("Login", "Auto", false);
  const std::string key = "software\\Nomra\\NomraDialer\\config.ini\\Login";
  EXPECT_EQ(hive_->QueryValue(key, "UserName"), RegValue::String("jane"));
  EXPECT_EQ(hive_->QueryValue(key, "Count"), RegValue::String("-12"));
  EXPECT_EQ(hive_->QueryValue(key, "Save"), RegValue::String("yes"));
  EXPECT_EQ(hive_->QueryValue(key, "Auto"), RegValue::String("no"));
  // The typed readers undo the text form: "-12" and "yes" convert back to the values that were
  // written.
  EXPECT_EQ(store_.ReadInt("Login", "Count", "0"), -12);
  EXPECT_TRUE(store_.ReadBool("Login", "Save", false));

  // With the value gone, the reader falls back to its default.
  store_.DeleteValue("Login", "UserName");
  EXPECT_EQ(store_.ReadString("Login", "UserName", "gone"), "gone");
}

}  // namespace
}  // namespace corvane
