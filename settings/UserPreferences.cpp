#include "settings/UserPreferences.h"

#include <algorithm>

#include "platform/system/SecretText.h"
#include "platform/system/Utf8.h"

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "settings/CustomerProfile.h"
#include "settings/LoadEventActions.h"
#include "settings/RasPreferences.h"

namespace corvane {
namespace {

// The keys LoadUserPreferences reads, by section: a new key is one more name.
constexpr std::string_view kLoginKeys[] = {"UserName", "Domain", "NTDomain", "SavePassword", "Password", "SimPin"};
constexpr std::string_view kVpnKeys[] = {"UserName", "Domain", "SavePassword", "UseExistingEntry"};
constexpr std::string_view kConnectKeys[] = {
    "UseIdleTimeout", "IdleTimeout",      "RedialAttempts",     "DialTimeout",
    "Device",         "DeviceType",       "StartBrowser",       "AutoUpdatePhonebook",
    "SmartRedial",    "PauseBetweenDial", "ReconnectAfterDrop", "AllowRoaming",
};
constexpr std::string_view kPrefixKeys[] = {
    "Follow", "CallType", "TonePulse", "Access", "DisableCallWaiting", "CallWaiting", "UseCallingCard",
    "CallingCard", "FromCountryCode", "FromAreaCode",
};
constexpr std::string_view kMainKeys[] = {
    "MediaType", "Country", "Region", "City", "AreaCode", "PrimaryDNS", "SecondaryDNS", "SelectedPop", "ColWidth",
};
constexpr std::string_view kBookmarkKeys[] = {"CreateShortcut"};
constexpr std::string_view kTestKeys[] = {"ConnectionDuration"};
constexpr std::string_view kMobileKeys[] = {"Country", "Operator", "Plan"};
constexpr SettingsSection kSections[] = {
    {"Login", kLoginKeys},
    {"VPN", kVpnKeys},
    {"Connect", kConnectKeys},
    {"Prefix", kPrefixKeys},
    {"Main", kMainKeys},
    {"Bookmark", kBookmarkKeys},
    {"Test", kTestKeys},
    {"Mobile", kMobileKeys},
};
constexpr SettingsSchema kSchema{kUserPreferencesStore, kSections};

consteval SettingsKey Key(std::string_view section, std::string_view name) {
  return DeclaredKey(kSections, section, name);
}

}  // namespace

const SettingsSchema& UserPreferences::Schema() { return kSchema; }

bool IsValidSimPin(std::string_view pin) {
  if (pin.size() < kMinSimPinDigits || pin.size() > kMaxSimPinDigits) return false;
  return std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

UserPreferences::UserPreferences(RegistryHive& hive, SettingsProfile& profile,
                                 const CustomerProfile& customer, const RasPreferences& policy,
                                 ProtectedData& protector)
    : SettingsStore(hive, profile, kUserPreferencesStore),
      customer_(customer),
      policy_(policy),
      protector_(protector) {}

UserPreferences::~UserPreferences() {
  actions_.Clear();
  WipeString(password);
  WipeString(vpnPassword);
  WipeString(simPin);
}

std::string UserPreferences::ReadSecret(SettingsKey key) {
  std::string stored = ReadString(key, "");
  std::string clear;
  if (ProtectedData::LooksProtected(stored)) {
    // A value protected for another user or damaged gives none.
    if (std::optional<std::string> unprotected = protector_.Unprotect(stored)) {
      clear = *unprotected;
      WipeString(*unprotected);
    }
  } else {
    clear = stored;  // an older plain-text value; protected at the next save
  }
  WipeString(stored);
  return clear;
}

void UserPreferences::WriteSecret(SettingsKey key, const std::string& secret, bool save) {
  std::optional<std::string> protectedText;
  if (save && !secret.empty()) protectedText = protector_.Protect(secret);
  if (protectedText) {
    WriteString(key, *protectedText);
  } else {
    DeleteValue(key);
  }
}

void UserPreferences::LoadUserPreferences() {
  BeginPass(kUserPreferencesStore);

  const std::vector<std::string>& domains = customer_.domainList;
  userName = ReadString(Key("Login", "UserName"), "");
  domain = ReadString(Key("Login", "Domain"), domains.empty() ? "" : domains.front());
  ntDomain = ReadString(Key("Login", "NTDomain"), policy_.ntDomain);
  savePassword = ReadBool(Key("Login", "SavePassword"), false);
  if (!customer_.domainEditable && domains.size() == 1) domain = domains.front();

  WipeString(password);
  WipeString(simPin);
  if (customer_.allowSavePassword && savePassword) {
    password = ReadSecret(Key("Login", "Password"));
    // The SIM's PIN is saved with the password, under the same rules.
    simPin = ReadSecret(Key("Login", "SimPin"));
  } else {
    savePassword = false;
  }
  // No dial could carry it: the login page asks for the password again.
  if (CharCount(password) > kMaxPasswordChars) WipeString(password);
  // No SIM takes it: the User Info sheet asks for the PIN again.
  if (!simPin.empty() && !IsValidSimPin(simPin)) WipeString(simPin);

  vpnUserName = ReadString(Key("VPN", "UserName"), "");
  vpnDomain = ReadString(Key("VPN", "Domain"), policy_.vpnDomain);
  vpnSavePassword = ReadBool(Key("VPN", "SavePassword"), false);
  useExistingVpnEntry = ReadBool(Key("VPN", "UseExistingEntry"), false);
  if (!policy_.vpnDomainEditable) vpnDomain = policy_.vpnDomain;

  vpnSavePassword = false;
  WipeString(vpnPassword);
  if (policy_.vpnSameUserInfo) {
    vpnUserName = userName;
    vpnPassword = password;
    vpnSavePassword = savePassword;
  }

  useIdleTimeout = ReadBool(Key("Connect", "UseIdleTimeout"), false);
  idleTimeout = ReadInt(Key("Connect", "IdleTimeout"), "60");
  redialAttempts = ReadInt(Key("Connect", "RedialAttempts"), "2");
  dialTimeout = ReadInt(Key("Connect", "DialTimeout"), "90");
  device = ReadString(Key("Connect", "Device"), "");
  deviceType = ReadString(Key("Connect", "DeviceType"), "");
  startBrowser = ReadBool(Key("Connect", "StartBrowser"), false);
  autoUpdatePhonebook = customer_.allowChangeUpdatePb
                            ? ReadBool(Key("Connect", "AutoUpdatePhonebook"), customer_.updatePb)
                            : customer_.updatePb;
  smartRedial = customer_.allowChangeSmartRedial
                    ? ReadBool(Key("Connect", "SmartRedial"), customer_.smartRedial)
                    : customer_.smartRedial;
  pauseBetweenDial = ReadInt(Key("Connect", "PauseBetweenDial"), "8");
  reconnectAfterDrop = ReadBool(Key("Connect", "ReconnectAfterDrop"), true);
  allowRoaming = customer_.allowChangeRoaming ? ReadBool(Key("Connect", "AllowRoaming"), customer_.allowRoaming)
                                              : customer_.allowRoaming;

  location.follow = ReadBool(Key("Prefix", "Follow"), true);
  location.callType = ReadInt(Key("Prefix", "CallType"), "0");
  location.tonePulse = ReadInt(Key("Prefix", "TonePulse"), "");
  location.access = ReadString(Key("Prefix", "Access"), "");
  disableCallWaiting = ReadBool(Key("Prefix", "DisableCallWaiting"), false);
  location.callWaiting = ReadString(Key("Prefix", "CallWaiting"), "");
  useCallingCard = ReadBool(Key("Prefix", "UseCallingCard"), false);
  callingCard = ReadString(Key("Prefix", "CallingCard"), "");
  location.fromCountryCode = ReadString(Key("Prefix", "FromCountryCode"), "US");
  location.fromAreaCode = ReadString(Key("Prefix", "FromAreaCode"), "");

  mediaType = ReadInt(Key("Main", "MediaType"), "0");
  country = ReadString(Key("Main", "Country"), "");
  region = ReadString(Key("Main", "Region"), "");
  city = ReadString(Key("Main", "City"), "");
  areaCode = ReadString(Key("Main", "AreaCode"), "");
  primaryDns = ReadString(Key("Main", "PrimaryDNS"), "");
  secondaryDns = ReadString(Key("Main", "SecondaryDNS"), "");
  selectedPop = ReadInt(Key("Main", "SelectedPop"), "");

  colWidth = {0, 0, 0, 0};
  std::string widths = ReadString(Key("Main", "ColWidth"), "112,100,80,80");
  char* fields[4] = {};
  if (SplitFields(widths.data(), fields, 4) == 4) {
    for (int i = 0; i < 4; ++i) colWidth[i] = ReadLeadingInt(fields[i]);
  }
  // A column of width 0 cannot be seen or dragged wider, and the exit path
  // would store it again: a malformed value would hide the list for good.
  for (int i = 0; i < 4; ++i) {
    if (colWidth[i] <= 0) colWidth[i] = kDefaultColWidths[i];
  }

  createShortcut = ReadBool(Key("Bookmark", "CreateShortcut"), false);
  connectionDuration = ReadInt(Key("Test", "ConnectionDuration"), "0");

  mobileCountry = ReadString(Key("Mobile", "Country"), "");
  mobileOperator = ReadString(Key("Mobile", "Operator"), "");
  mobilePlan = ReadString(Key("Mobile", "Plan"), "");

  actions_.Clear();
  LoadEventActions(actions_, hive_, profile_, customer_.StoreName());
}

void UserPreferences::SaveConnectOptions() {
  BeginPass(kUserPreferencesStore);
  RegistryHive::Transaction transaction(hive_);
  if (customer_.allowChangeSmartRedial) WriteBool(Key("Connect", "SmartRedial"), smartRedial);
  WriteInt(Key("Connect", "RedialAttempts"), redialAttempts);
  WriteInt(Key("Connect", "PauseBetweenDial"), pauseBetweenDial);
  WriteInt(Key("Connect", "DialTimeout"), dialTimeout);
  WriteBool(Key("Connect", "ReconnectAfterDrop"), reconnectAfterDrop);
  if (customer_.allowChangeRoaming) WriteBool(Key("Connect", "AllowRoaming"), allowRoaming);
  WriteBool(Key("Connect", "UseIdleTimeout"), useIdleTimeout);
  WriteInt(Key("Connect", "IdleTimeout"), idleTimeout);
  transaction.Commit();
}

void UserPreferences::SaveUserPreferences() {
  BeginPass(kUserPreferencesStore);
  RegistryHive::Transaction transaction(hive_);

  WriteString(Key("Login", "UserName"), userName);
  WriteString(Key("Login", "Domain"), domain);
  WriteString(Key("Login", "NTDomain"), ntDomain);
  const bool save = customer_.allowSavePassword && savePassword;
  WriteSecret(Key("Login", "Password"), password, save && CharCount(password) <= kMaxPasswordChars);
  WriteSecret(Key("Login", "SimPin"), simPin, save && IsValidSimPin(simPin));
  WriteBool(Key("Login", "SavePassword"), savePassword);
  if (!customer_.allowSavePassword) savePassword = false;

  WriteString(Key("VPN", "UserName"), vpnUserName);
  WriteString(Key("VPN", "Domain"), vpnDomain);
  WriteBool(Key("VPN", "SavePassword"), vpnSavePassword);

  WriteString(Key("Connect", "Device"), device);
  WriteString(Key("Connect", "DeviceType"), deviceType);

  WriteBool(Key("Prefix", "Follow"), location.follow);
  WriteInt(Key("Prefix", "CallType"), location.callType);
  WriteInt(Key("Prefix", "TonePulse"), location.tonePulse);
  WriteString(Key("Prefix", "Access"), location.access);
  WriteBool(Key("Prefix", "DisableCallWaiting"), disableCallWaiting);
  WriteString(Key("Prefix", "CallWaiting"), location.callWaiting);
  WriteString(Key("Prefix", "FromCountryCode"), location.fromCountryCode);
  WriteString(Key("Prefix", "FromAreaCode"), location.fromAreaCode);

  WriteInt(Key("Main", "MediaType"), mediaType);
  WriteString(Key("Main", "Country"), country);
  WriteString(Key("Main", "Region"), region);
  WriteString(Key("Main", "City"), city);
  WriteString(Key("Main", "AreaCode"), areaCode);
  // The main list has two columns; the other two widths are kept as 0.
  WriteString(Key("Main", "ColWidth"), Format("%d,%d,%d,%d", colWidth[0], colWidth[1], 0, 0));
  WriteInt(Key("Main", "SelectedPop"), selectedPop);

  WriteString(Key("Mobile", "Country"), mobileCountry);
  WriteString(Key("Mobile", "Operator"), mobileOperator);
  WriteString(Key("Mobile", "Plan"), mobilePlan);

  transaction.Commit();
}

}  // namespace corvane
