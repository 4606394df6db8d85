/*
 * Checks how the customer profile is loaded from values placed in an in-memory registry hive. In
 * the fixture, Set stores a text below the "config.ini" key and Load runs the reading pass, after
 * which the tests compare the public fields. A value has to be set before the load that should see
 * it. The timeout test builds a new hive for each row, so a key left out there is really absent.
 */
#include "settings/CustomerProfile.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class CustomerProfileTest : public ::testing::Test {
 protected:
  void Set(const char* section, const char* key, const char* value) {
    hive->SetValue(std::string("software\\Nomra\\NomraDialer\\config.ini\\") + section, key,
                   RegValue::String(value));
  }
  CustomerProfile& Load() {
    customer.LoadCustomerProfile();
    return customer;
  }
  // The hive and the profile are declared before `customer` because members are constructed in
  // this order and its constructor receives both.
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
};

TEST_F(CustomerProfileTest, AnEmptyStoreGivesTheDefaults) {
  const CustomerProfile& c = Load();
  EXPECT_EQ(profile.ProfileName(), "config.ini");
  EXPECT_EQ(c.customerId, 0);
  EXPECT_EQ(c.profileId, 0);
  EXPECT_EQ(c.phonebookId, 0);
  EXPECT_TRUE(c.phonebookUrls.empty());
  EXPECT_EQ(c.pbServer, 3);
  EXPECT_EQ(c.customerPopSortFlag, "first");
  EXPECT_EQ(c.pbUpdateFrequency, 1);
  EXPECT_TRUE(c.updatePb && c.allowChangeUpdatePb && c.allowChangeSmartRedial);
  EXPECT_FALSE(c.smartRedial);
  EXPECT_EQ(c.idleTimeout, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(c.connectionLimit, 0);
  // The default text "0,0" has two fields, so this is 0 and not the 1 that a lone number gives.
  EXPECT_EQ(c.connectionSecondValue, 0);
  EXPECT_TRUE(c.allowSavePassword && c.showPrice && c.askUpdateDialer && c.domainEditable);
  EXPECT_TRUE(c.domainList.empty());
  EXPECT_TRUE(c.authPrefix.empty());
  EXPECT_TRUE(c.dnsServers.empty());
  EXPECT_TRUE(c.supportEmail.empty());
}

TEST_F(CustomerProfileTest, ReadsStoredValues) {
  Set("Profile", "CustomerID", "1234");
  Set("Profile", "ProfileID", "-5");
  // Reading stops at the first character that is not part of the number, so 77 is expected.
  Set("Profile", "PhonebookID", "77x");
  Set("Profile", "PhonebookURL1", "http://a");
  Set("Profile", "PhonebookURL2", "http://b");
  // The switches set in this test are the opposite of their defaults, so a key that was not read
  // would show up. They also cover several spellings of yes and no.
  Set("Profile", "UpdatePB", "no");
  Set("Profile", "SmartRedial", "Yes");
  Set("Profile", "AllowSavePassword", "0");
  Set("Domain", "AuthPrefix", "ap/");
  Set("Domain", "DomainEditable", "n");
  Set("Nomra", "SupportEmail", "help@example.net");
  const CustomerProfile& c = Load();
  EXPECT_EQ(c.customerId, 1234);
  EXPECT_EQ(c.profileId, -5);
  EXPECT_EQ(c.phonebookId, 77);
  EXPECT_EQ(c.phonebookUrls, (std::vector<std::string>{"http://a", "http://b"}));
  EXPECT_FALSE(c.updatePb);
  EXPECT_TRUE(c.smartRedial);
  EXPECT_FALSE(c.allowSavePassword);
  EXPECT_EQ(c.authPrefix, "ap/");
  EXPECT_FALSE(c.domainEditable);
  EXPECT_EQ(c.supportEmail, "help@example.net");
}

TEST(CustomerProfileTimeouts, SplitsTheTimeoutTexts) {
  // "1," and 48 twos make exactly 50 characters, so the cut removes ",3". Two fields remain, and
  // all idle values become 0.
  const std::string longIdle = "1," + std::string(48, '2') + ",3";
  struct Case {
    const char* idle;  // nullptr: not stored
    // An empty text differs from a missing key: "" splits into one empty field and gives 0 and 1,
    // while nullptr leads to the default "0,0" and gives 0 and 0.
    const char* limit;
    std::array<int, 3> idleValues;
    int connectionLimit;
    int secondValue;
  } cases[] = {
      {nullptr, "30", {0, 0, 0}, 30, 1},
      {nullptr, "30,5", {0, 0, 0}, 30, 5},
      {nullptr, "30,5,7", {0, 0, 0}, 30, 5},
      {"10,0", nullptr, {0, 0, 0}, 0, 0},
      {"10,20,30", "abc", {10, 20, 30}, 0, 1},
      {"1,2,3,4", "", {1, 2, 3}, 0, 1},
      // Only the first 50 characters are split: the third field is cut away.
      {longIdle.c_str(), nullptr, {0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    auto hive = MakeMemoryRegistryHive();
    SettingsProfile profile;
    const std::string key = "software\\Nomra\\NomraDialer\\config.ini\\Profile";
    if (c.idle) hive->SetValue(key, "IdleTimeout", RegValue::String(c.idle));
    if (c.limit) hive->SetValue(key, "ConnectionTimeout", RegValue::String(c.limit));
    CustomerProfile customer(*hive, profile);
    customer.LoadCustomerProfile();
    std::string what = std::string(c.idle ? c.idle : "-") + " / " + (c.limit ? c.limit : "-");
    EXPECT_EQ(customer.idleTimeout, c.idleValues) << what;
    EXPECT_EQ(customer.connectionLimit, c.connectionLimit) << what;
    EXPECT_EQ(customer.connectionSecondValue, c.secondValue) << what;
  }
}

TEST_F(CustomerProfileTest, TheSingleDomainJoinsOnlyAnEmptyList) {
  Set("Domain", "DomainName", "corp");
  EXPECT_EQ(Load().domainList, (std::vector<std::string>{"corp"}));
  EXPECT_EQ(customer.domainName, "corp");

  Set("Domain", "DomainName1", "a");
  Set("Domain", "DomainName2", "b");
  // The hive still holds "corp" as the single domain, so this load shows that numbered entries
  // keep it out of the list.
  CustomerProfile again(*hive, profile);
  again.LoadCustomerProfile();
  EXPECT_EQ(again.domainList, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CustomerProfileTest, ReadsTheDnsValueOnceAsAList) {
  struct Case {
    const char* stored;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"10.0.0.1", {"10.0.0.1"}},
      {" 10.0.0.1 , 10.0.0.2,,", {"10.0.0.1", "10.0.0.2"}},
  };
  for (const auto& c : cases) {
    // Each row overwrites the value and reloads the same object. A load that appended would give
    // three servers in the last row instead of two.
    Set("Nomra", "DNS", c.stored);
    EXPECT_EQ(Load().dnsServers, c.expected) << c.stored;
  }
}

}  // namespace
}  // namespace corvane
