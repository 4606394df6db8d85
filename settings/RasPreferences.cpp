/*
 * Loads the connection policy from its own store: three RAS entry templates and the login, domain
 * and tunnel settings around them. One reader serves the sections "Customer", "Nomra" and "Vpn",
 * so the same template keys work in each. LoadRasPreferences makes the store current before the
 * first read and then overwrites the fields in turn, which lets it run again on the same object.
 */
#include "settings/RasPreferences.h"

#include "platform/system/Utf8.h"

namespace corvane {

// Only makes the store name current; the fields keep their defaults until LoadRasPreferences runs.
RasPreferences::RasPreferences(RegistryHive& hive, SettingsProfile& profile)
    : SettingsStore(hive, profile, kRasPreferencesStore) {}

void RasPreferences::ReadRasEntryTemplate(std::string_view section, RasEntry& entry) {
  // The reset must come first: ReadIpAddress leaves its target alone when the text is missing or
  // malformed, so only the reset makes such an address zero instead of a leftover from an earlier
  // load.
  entry = RasEntry{};
  entry.size = kRasEntrySize;

  struct OptionKey {
    const char* key;
    bool defaultFlag;
    std::uint32_t mask;
  };
  // The four options that default to true add up to 0x238 for an empty section.
  static constexpr OptionKey kOptions[] = {
      {"FlagNetworkLogon", false, kRaseoNetworkLogon},
      {"FlagSwCompression", true, kRaseoSwCompression},
      {"FlagRequireEncryptedPw", false, kRaseoRequireEncryptedPw},
      {"FlagRequireMsEncryptedPw", false, kRaseoRequireMsEncryptedPw},
      {"FlagRequireDataEncryption", false, kRaseoRequireDataEncryption},
      {"FlagSpecificIpAddr", false, kRaseoSpecificIpAddr},
      {"FlagSpecificNameServers", false, kRaseoSpecificNameServers},
      {"FlagIpHeaderCompression", true, kRaseoIpHeaderCompression},
      {"FlagRemoteDefaultGateway", true, kRaseoRemoteDefaultGateway},
      {"FlagDisableLcpExtensions", true, kRaseoDisableLcpExtensions},
      {"FlagTerminalBeforeDial", false, kRaseoTerminalBeforeDial},
      {"FlagTerminalAfterDial", false, kRaseoTerminalAfterDial},
      {"FlagUseLogonCredentials", false, kRaseoUseLogonCredentials},
  };
  for (const auto& o : kOptions) ReadOptionBit(section, o.key, o.defaultFlag, entry.options, o.mask);

  ReadIpAddress(section, "IpAddr", entry.ipAddr);
  ReadIpAddress(section, "IpAddrDns", entry.dnsAddr);
  ReadIpAddress(section, "IpAddrDnsAlt", entry.dnsAltAddr);
  ReadIpAddress(section, "IpAddrWins", entry.winsAddr);
  ReadIpAddress(section, "IpAddrWinsAlt", entry.winsAltAddr);
  entry.frameSize = static_cast<std::uint32_t>(ReadInt(section, "FrameSize", "0"));

  ReadOptionBit(section, "FlagNetBEUI", false, entry.netProtocols, kRasNpNetBEUI);
  ReadOptionBit(section, "FlagIpx", false, entry.netProtocols, kRasNpIpx);
  ReadOptionBit(section, "FlagIp", true, entry.netProtocols, kRasNpIp);
  // Each flag changes only its own bit, so turning SLIP on does not turn PPP off; a section for
  // SLIP alone also needs FlagFramingProtocolPpp set to "no".
  ReadOptionBit(section, "FlagFramingProtocolPpp", true, entry.framingProtocol, kRasFpPpp);
  ReadOptionBit(section, "FlagFramingProtocolSlip", false, entry.framingProtocol, kRasFpSlip);
  ReadOptionBit(section, "FlagFramingProtocolRas", false, entry.framingProtocol, kRasFpRas);
}

void RasPreferences::LoadRasPreferences() {
  BeginPass(kRasPreferencesStore);

  ReadRasEntryTemplate("Customer", customerEntry);
  useVpnCustPop = ReadBool("Customer", "UseVpnCustPop", false);
  useNTDomain = ReadBool("Customer", "UseNTDomain", false);
  ntDomainEditable = ReadBool("Customer", "NTDomainEditable", false);
  if (!useNTDomain) ntDomainEditable = false;
  ntDomain = ReadString("Customer", "NTDomain", "");
  customerLoginFormat = ReadString("Customer", "LoginFormat", "%p%u%s");

  ReadRasEntryTemplate("Nomra", networkEntry);
  networkLoginFormat = ReadString("Nomra", "LoginFormat", "%p%a%u@%d%s");

  vpnEnabled = ReadBool("Vpn", "Enabled", false);
  vpnSameUserInfo = ReadBool("Vpn", "SameUserInfo", true);
  vpnAllowSavePassword = ReadBool("Vpn", "AllowSavePassword", true);
  vpnConnectDelay = ReadInt("Vpn", "ConnectDelay", "0");
  vpnDisconnectDelay = ReadInt("Vpn", "DisconnectDelay", "0");
  vpnDomain = ReadString("Vpn", "Domain", "");
  vpnDomainEditable = ReadBool("Vpn", "DomainEditable", false);
  ReadRasEntryTemplate("Vpn", vpnEntry);
  std::string serverIp = ReadString("Vpn", "ServerIp", "");
  // Set after the template is read, because that call resets the whole entry and would wipe the
  // number.
  vpnEntry.localPhoneNumber = std::string(FirstChars(serverIp, kRasMaxPhoneNumber));
  vpnLoginFormat = ReadString("Vpn", "LoginFormat", "%u");
}

}  // namespace corvane
