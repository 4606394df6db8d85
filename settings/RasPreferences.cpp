/*
 * Loads the dial-up settings held in the sections Customer, Nomra and Vpn of one store. Each
 * section has the same set of template keys, which ReadRasEntryTemplate turns into a RasEntry,
 * plus keys of its own that LoadRasPreferences reads into plain fields. The key tables serve both
 * the compile-time lookups and the schema. ReadRasEntryTemplate resets the entry it is given, so
 * anything else stored in that entry must come after it.
 */
#include "settings/RasPreferences.h"

#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// The keys of a RAS entry template, read alike in each section that holds one.
constexpr std::string_view kTemplateKeys[] = {
    "FlagNetworkLogon", "FlagSwCompression", "FlagRequireEncryptedPw", "FlagRequireMsEncryptedPw",
    "FlagRequireDataEncryption", "FlagSpecificIpAddr", "FlagSpecificNameServers", "FlagIpHeaderCompression",
    "FlagRemoteDefaultGateway", "FlagDisableLcpExtensions", "FlagTerminalBeforeDial", "FlagTerminalAfterDial",
    "FlagUseLogonCredentials", "IpAddr", "IpAddrDns", "IpAddrDnsAlt", "IpAddrWins", "IpAddrWinsAlt",
    "FrameSize", "FlagNetBEUI", "FlagIpx", "FlagIp", "FlagFramingProtocolPpp", "FlagFramingProtocolSlip",
    "FlagFramingProtocolRas",
};
// The keys LoadRasPreferences reads besides, by section: a new key is one more name.
constexpr std::string_view kCustomerKeys[] = {"UseVpnCustPop", "UseNTDomain", "NTDomainEditable", "NTDomain",
                                              "LoginFormat"};
constexpr std::string_view kNomraKeys[] = {"LoginFormat"};
constexpr std::string_view kVpnKeys[] = {"Enabled", "SameUserInfo", "AllowSavePassword", "ConnectDelay",
                                         "DisconnectDelay", "Domain", "DomainEditable", "ServerIp",
                                         "LoginFormat"};
// A section lists its own keys first and then the shared template, so a name added to the template
// is declared in the three sections at once.
constexpr SettingsSection kSections[] = {
    {"Customer", kCustomerKeys, kTemplateKeys},
    {"Nomra", kNomraKeys, kTemplateKeys},
    {"Vpn", kVpnKeys, kTemplateKeys},
};
constexpr SettingsSchema kSchema{kRasPreferencesStore, kSections};

consteval SettingsKey Key(std::string_view section, std::string_view name) {
  return DeclaredKey(kSections, section, name);
}
// Gives only the name, since the section is a run-time argument of ReadRasEntryTemplate and cannot
// be part of a compile-time key.
consteval std::string_view TemplateKey(std::string_view name) { return DeclaredSharedName(kTemplateKeys, name); }

}  // namespace

const SettingsSchema& RasPreferences::Schema() { return kSchema; }

RasPreferences::RasPreferences(RegistryHive& hive, SettingsProfile& profile)
    : SettingsStore(hive, profile, kRasPreferencesStore) {}

void RasPreferences::ReadRasEntryTemplate(std::string_view section, RasEntry& entry) {
  // Wipes the whole entry so that nothing from an earlier load shows through; size has to be set
  // after this, not before.
  entry = RasEntry{};
  entry.size = kRasEntrySize;

  // One bit of the options word: its key, the value used when the key is not stored, and its mask.
  struct OptionKey {
    std::string_view key;
    bool defaultFlag;
    std::uint32_t mask;
  };
  static constexpr OptionKey kOptions[] = {
      {TemplateKey("FlagNetworkLogon"), false, kRaseoNetworkLogon},
      {TemplateKey("FlagSwCompression"), true, kRaseoSwCompression},
      {TemplateKey("FlagRequireEncryptedPw"), false, kRaseoRequireEncryptedPw},
      {TemplateKey("FlagRequireMsEncryptedPw"), false, kRaseoRequireMsEncryptedPw},
      {TemplateKey("FlagRequireDataEncryption"), false, kRaseoRequireDataEncryption},
      {TemplateKey("FlagSpecificIpAddr"), false, kRaseoSpecificIpAddr},
      {TemplateKey("FlagSpecificNameServers"), false, kRaseoSpecificNameServers},
      {TemplateKey("FlagIpHeaderCompression"), true, kRaseoIpHeaderCompression},
      {TemplateKey("FlagRemoteDefaultGateway"), true, kRaseoRemoteDefaultGateway},
      {TemplateKey("FlagDisableLcpExtensions"), true, kRaseoDisableLcpExtensions},
      {TemplateKey("FlagTerminalBeforeDial"), false, kRaseoTerminalBeforeDial},
      {TemplateKey("FlagTerminalAfterDial"), false, kRaseoTerminalAfterDial},
      {TemplateKey("FlagUseLogonCredentials"), false, kRaseoUseLogonCredentials},
  };
  // With no flags stored, the four rows marked true make up the options: software compression, IP
  // header compression, remote default gateway and disabled LCP extensions.
  for (const auto& o : kOptions) ReadOptionBit(section, o.key, o.defaultFlag, entry.options, o.mask);

  ReadIpAddress(section, TemplateKey("IpAddr"), entry.ipAddr);
  ReadIpAddress(section, TemplateKey("IpAddrDns"), entry.dnsAddr);
  ReadIpAddress(section, TemplateKey("IpAddrDnsAlt"), entry.dnsAltAddr);
  ReadIpAddress(section, TemplateKey("IpAddrWins"), entry.winsAddr);
  ReadIpAddress(section, TemplateKey("IpAddrWinsAlt"), entry.winsAltAddr);
  entry.frameSize = static_cast<std::uint32_t>(ReadInt(section, TemplateKey("FrameSize"), "0"));

  // These bits go to two other words. By default only IP is on among the protocols and only PPP
  // among the framings.
  ReadOptionBit(section, TemplateKey("FlagNetBEUI"), false, entry.netProtocols, kRasNpNetBEUI);
  ReadOptionBit(section, TemplateKey("FlagIpx"), false, entry.netProtocols, kRasNpIpx);
  ReadOptionBit(section, TemplateKey("FlagIp"), true, entry.netProtocols, kRasNpIp);
  ReadOptionBit(section, TemplateKey("FlagFramingProtocolPpp"), true, entry.framingProtocol, kRasFpPpp);
  ReadOptionBit(section, TemplateKey("FlagFramingProtocolSlip"), false, entry.framingProtocol, kRasFpSlip);
  ReadOptionBit(section, TemplateKey("FlagFramingProtocolRas"), false, entry.framingProtocol, kRasFpRas);
}

void RasPreferences::LoadRasPreferences() {
  BeginPass(kRasPreferencesStore);

  ReadRasEntryTemplate("Customer", customerEntry);
  useVpnCustPop = ReadBool(Key("Customer", "UseVpnCustPop"), false);
  useNTDomain = ReadBool(Key("Customer", "UseNTDomain"), false);
  ntDomainEditable = ReadBool(Key("Customer", "NTDomainEditable"), false);
  // The domain can be editable only while it is in use: a stored NTDomainEditable of true with
  // UseNTDomain false ends as false.
  if (!useNTDomain) ntDomainEditable = false;
  ntDomain = ReadString(Key("Customer", "NTDomain"), "");
  customerLoginFormat = ReadString(Key("Customer", "LoginFormat"), "%p%u%s");

  ReadRasEntryTemplate("Nomra", networkEntry);
  // The only one of the three default formats with %a, the authentication prefix kept in
  // CustomerProfile.
  networkLoginFormat = ReadString(Key("Nomra", "LoginFormat"), "%p%a%u@%d%s");

  vpnEnabled = ReadBool(Key("Vpn", "Enabled"), false);
  vpnSameUserInfo = ReadBool(Key("Vpn", "SameUserInfo"), true);
  vpnAllowSavePassword = ReadBool(Key("Vpn", "AllowSavePassword"), true);
  vpnConnectDelay = ReadInt(Key("Vpn", "ConnectDelay"), "0");
  vpnDisconnectDelay = ReadInt(Key("Vpn", "DisconnectDelay"), "0");
  vpnDomain = ReadString(Key("Vpn", "Domain"), "");
  vpnDomainEditable = ReadBool(Key("Vpn", "DomainEditable"), false);
  // Must stay ahead of the ServerIp lines: the reset inside would erase localPhoneNumber if that
  // were set earlier.
  ReadRasEntryTemplate("Vpn", vpnEntry);
  std::string serverIp = ReadString(Key("Vpn", "ServerIp"), "");
  // RAS dials a VPN entry by its server address, which it keeps in the phone number field; a
  // longer text is cut to kRasMaxPhoneNumber characters.
  vpnEntry.localPhoneNumber = std::string(FirstChars(serverIp, kRasMaxPhoneNumber));
  vpnLoginFormat = ReadString(Key("Vpn", "LoginFormat"), "%u");
}

}  // namespace corvane
