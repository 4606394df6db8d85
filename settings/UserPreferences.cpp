#include "settings/UserPreferences.h"

#include "platform/system/Utf8.h"

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "settings/CustomerProfile.h"
#include "settings/LoadEventActions.h"
#include "settings/RasPreferences.h"

namespace corvane {

UserPreferences::UserPreferences(RegistryHive& hive, SettingsProfile& profile,
                                 const CustomerProfile& customer, const RasPreferences& policy,
                                 ProtectedData& protector)
    : SettingsStore(hive, profile, kUserPreferencesStore),
      customer_(customer),
      policy_(policy),
      protector_(protector) {}

UserPreferences::~UserPreferences() { actions_.Clear(); }

void UserPreferences::LoadUserPreferences() {
  BeginPass(kUserPreferencesStore);

  const std::vector<std::string>& domains = customer_.domainList;
  userName = ReadString("Login", "UserName", "");
  domain = ReadString("Login", "Domain", domains.empty() ? "" : domains.front());
  ntDomain = ReadString("Login", "NTDomain", policy_.ntDomain);
  savePassword = ReadBool("Login", "SavePassword", false);
  if (!customer_.domainEditable && domains.size() == 1) domain = domains.front();

  password.clear();
  if (customer_.allowSavePassword && savePassword) {
    std::string stored = ReadString("Login", "Password", "");
    if (ProtectedData::LooksProtected(stored)) {
      // A value protected for another user or damaged gives no password.
      password = protector_.Unprotect(stored).value_or("");
    } else {
      password = stored;  // an older plain-text value; protected at the next save
    }
  } else {
    savePassword = false;
  }
  // No dial could carry it: the login page asks for the password again.
  if (CharCount(password) > kMaxPasswordChars) password.clear();

  vpnUserName = ReadString("VPN", "UserName", "");
  vpnDomain = ReadString("VPN", "Domain", policy_.vpnDomain);
  vpnSavePassword = ReadBool("VPN", "SavePassword", false);
  useExistingVpnEntry = ReadBool("VPN", "UseExistingEntry", false);
  if (!policy_.vpnDomainEditable) vpnDomain = policy_.vpnDomain;

  vpnSavePassword = false;
  vpnPassword.clear();
  if (policy_.vpnSameUserInfo) {
    vpnUserName = userName;
    vpnPassword = password;
    vpnSavePassword = savePassword;
  }

  useIdleTimeout = ReadBool("Connect", "UseIdleTimeout", false);
  idleTimeout = ReadInt("Connect", "IdleTimeout", "60");
  redialAttempts = ReadInt("Connect", "RedialAttempts", "2");
  dialTimeout = ReadInt("Connect", "DialTimeout", "90");
  device = ReadString("Connect", "Device", "");
  deviceType = ReadString("Connect", "DeviceType", "");
  startBrowser = ReadBool("Connect", "StartBrowser", false);
  autoUpdatePhonebook = customer_.allowChangeUpdatePb
                            ? ReadBool("Connect", "AutoUpdatePhonebook", customer_.updatePb)
                            : customer_.updatePb;
  smartRedial = customer_.allowChangeSmartRedial
                    ? ReadBool("Connect", "SmartRedial", customer_.smartRedial)
                    : customer_.smartRedial;
  pauseBetweenDial = ReadInt("Connect", "PauseBetweenDial", "8");

  location.follow = ReadBool("Prefix", "Follow", true);
  location.callType = ReadInt("Prefix", "CallType", "0");
  location.tonePulse = ReadInt("Prefix", "TonePulse", "");
  location.access = ReadString("Prefix", "Access", "");
  disableCallWaiting = ReadBool("Prefix", "DisableCallWaiting", false);
  location.callWaiting = ReadString("Prefix", "CallWaiting", "");
  useCallingCard = ReadBool("Prefix", "UseCallingCard", false);
  callingCard = ReadString("Prefix", "CallingCard", "");
  location.fromCountryCode = ReadString("Prefix", "FromCountryCode", "US");
  location.fromAreaCode = ReadString("Prefix", "FromAreaCode", "");

  mediaType = ReadInt("Main", "MediaType", "0");
  country = ReadString("Main", "Country", "");
  region = ReadString("Main", "Region", "");
  city = ReadString("Main", "City", "");
  areaCode = ReadString("Main", "AreaCode", "");
  primaryDns = ReadString("Main", "PrimaryDNS", "");
  secondaryDns = ReadString("Main", "SecondaryDNS", "");
  selectedPop = ReadInt("Main", "SelectedPop", "");

  colWidth = {0, 0, 0, 0};
  std::string widths = ReadString("Main", "ColWidth", "112,100,80,80");
  char* fields[4] = {};
  if (SplitFields(widths.data(), fields, 4) == 4) {
    for (int i = 0; i < 4; ++i) colWidth[i] = ReadLeadingInt(fields[i]);
  }
  // A column of width 0 cannot be seen or dragged wider, and the exit path
  // would store it again: a malformed value would hide the list for good.
  for (int i = 0; i < 4; ++i) {
    if (colWidth[i] <= 0) colWidth[i] = kDefaultColWidths[i];
  }

  createShortcut = ReadBool("Bookmark", "CreateShortcut", false);
  connectionDuration = ReadInt("Test", "ConnectionDuration", "0");

  actions_.Clear();
  LoadEventActions(actions_, hive_, profile_, customer_.StoreName());
}

void UserPreferences::SaveUserPreferences() {
  BeginPass(kUserPreferencesStore);
  RegistryHive::Transaction transaction(hive_);

  WriteString("Login", "UserName", userName);
  WriteString("Login", "Domain", domain);
  WriteString("Login", "NTDomain", ntDomain);
  std::optional<std::string> protectedPassword;
  if (customer_.allowSavePassword && savePassword && !password.empty() && CharCount(password) <= kMaxPasswordChars) {
    protectedPassword = protector_.Protect(password);
  }
  if (protectedPassword) {
    WriteString("Login", "Password", *protectedPassword);
  } else {
    // Never left behind, and never stored in the clear.
    DeleteValue("Login", "Password");
  }
  WriteBool("Login", "SavePassword", savePassword);
  if (!customer_.allowSavePassword) savePassword = false;

  WriteString("VPN", "UserName", vpnUserName);
  WriteString("VPN", "Domain", vpnDomain);
  WriteBool("VPN", "SavePassword", vpnSavePassword);

  WriteString("Connect", "Device", device);
  WriteString("Connect", "DeviceType", deviceType);

  WriteBool("Prefix", "Follow", location.follow);
  WriteInt("Prefix", "CallType", location.callType);
  WriteInt("Prefix", "TonePulse", location.tonePulse);
  WriteString("Prefix", "Access", location.access);
  WriteBool("Prefix", "DisableCallWaiting", disableCallWaiting);
  WriteString("Prefix", "CallWaiting", location.callWaiting);
  WriteString("Prefix", "FromCountryCode", location.fromCountryCode);
  WriteString("Prefix", "FromAreaCode", location.fromAreaCode);

  WriteInt("Main", "MediaType", mediaType);
  WriteString("Main", "Country", country);
  WriteString("Main", "Region", region);
  WriteString("Main", "City", city);
  WriteString("Main", "AreaCode", areaCode);
  // The main list has two columns; the other two widths are kept as 0.
  WriteString("Main", "ColWidth", Format("%d,%d,%d,%d", colWidth[0], colWidth[1], 0, 0));
  WriteInt("Main", "SelectedPop", selectedPop);

  transaction.Commit();
}

}  // namespace corvane
