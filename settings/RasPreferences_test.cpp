/*
 * Checks the policy loader with a registry held in memory: what an empty store yields, how keys of
 * one section stay out of the other templates, and how one flag depends on another. Tests put
 * strings under the store's sections with Set and then call Load, which runs the real loader and
 * returns the same object each time.
 */
#include "settings/RasPreferences.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

class RasPreferencesTest : public ::testing::Test {
 protected:
  void Set(const char* section, const char* key, std::string_view value) {
    hive->SetValue(std::string("software\\Nomra\\NomraDialer\\raspref.ini\\") + section, key,
                   RegValue::String(value));
  }
  RasPreferences& Load() {
    policy.LoadRasPreferences();
    return policy;
  }
  // Declared before policy, which is built from references to the hive and the profile; members
  // are constructed in this order.
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  RasPreferences policy{*hive, profile};
};

TEST_F(RasPreferencesTest, AnEmptyStoreGivesTheDefaults) {
  const RasPreferences& p = Load();
  EXPECT_EQ(profile.ProfileName(), "raspref.ini");
  for (const RasEntry* e : {&p.customerEntry, &p.networkEntry, &p.vpnEntry}) {
    RasEntry expected;
    expected.size = 3276;
    // 0x200 + 0x20 + 0x10 + 0x08, the four options that are on by default.
    expected.options = 0x238;
    expected.netProtocols = kRasNpIp;
    expected.framingProtocol = kRasFpPpp;
    EXPECT_EQ(*e, expected);
  }
  EXPECT_FALSE(p.vpnEnabled);
  EXPECT_TRUE(p.vpnSameUserInfo);
  EXPECT_TRUE(p.vpnAllowSavePassword);
  EXPECT_FALSE(p.useNTDomain || p.ntDomainEditable || p.useVpnCustPop || p.vpnDomainEditable);
  EXPECT_EQ(p.customerLoginFormat, "%p%u%s");
  EXPECT_EQ(p.networkLoginFormat, "%p%a%u@%d%s");
  EXPECT_EQ(p.vpnLoginFormat, "%u");
  EXPECT_EQ(p.vpnConnectDelay, 0);
  EXPECT_EQ(p.vpnDisconnectDelay, 0);
}

TEST_F(RasPreferencesTest, ReadsEachSectionIntoItsOwnTemplate) {
  Set("Customer", "FlagIp", "no");
  Set("Customer", "FlagSwCompression", "no");
  Set("Customer", "FlagRequireEncryptedPw", "yes");
  Set("Customer", "FrameSize", "1500");
  // 300 keeps its low eight bits, 300 - 256 = 44, so the address is accepted.
  Set("Nomra", "IpAddrDns", "192.168.1.300");
  // Three numbers are not an address, so the template keeps its zeros.
  Set("Nomra", "IpAddrWins", "10.0.0");
  Set("Nomra", "FlagIpx", "y");
  // PPP defaults to on and has to be switched off for SLIP to stand alone.
  Set("Nomra", "FlagFramingProtocolPpp", "no");
  Set("Nomra", "FlagFramingProtocolSlip", "yes");
  Set("Nomra", "LoginFormat", "%u");
  Set("Vpn", "ServerIp", std::string(130, '9'));
  Set("Vpn", "Enabled", "yes");
  Set("Vpn", "ConnectDelay", "5");
  Set("Vpn", "Domain", "vpn.corp");
  const RasPreferences& p = Load();

  EXPECT_EQ(p.customerEntry.netProtocols, 0u);
  // Compression (0x200) is off and the encrypted password (0x400) is on, giving 0x438.
  EXPECT_EQ(p.customerEntry.options, 0x238u - 0x200u + 0x400u);
  EXPECT_EQ(p.customerEntry.frameSize, 1500u);

  EXPECT_EQ(p.networkEntry.dnsAddr, (IpAddress{{192, 168, 1, 44}}));
  EXPECT_TRUE(p.networkEntry.winsAddr.IsZero());
  EXPECT_EQ(p.networkEntry.netProtocols, kRasNpIp | kRasNpIpx);
  EXPECT_EQ(p.networkEntry.framingProtocol, kRasFpSlip);
  EXPECT_EQ(p.networkLoginFormat, "%u");

  EXPECT_EQ(p.vpnEntry.localPhoneNumber, std::string(128, '9'));
  EXPECT_TRUE(p.customerEntry.localPhoneNumber.empty());
  EXPECT_TRUE(p.vpnEnabled);
  EXPECT_EQ(p.vpnConnectDelay, 5);
  EXPECT_EQ(p.vpnDomain, "vpn.corp");
  EXPECT_EQ(p.vpnEntry.options, 0x238u);
}

TEST_F(RasPreferencesTest, NtDomainEditableNeedsUseNtDomain) {
  struct Case {
    const char* useNtDomain;
    bool editable;
  } cases[] = {{"no", false}, {"yes", true}};
  for (const auto& c : cases) {
    Set("Customer", "UseNTDomain", c.useNtDomain);
    // Stays "yes" in both cases, so the result depends on UseNTDomain alone.
    Set("Customer", "NTDomainEditable", "yes");
    EXPECT_EQ(Load().ntDomainEditable, c.editable) << c.useNtDomain;
  }
}

}  // namespace
}  // namespace corvane
