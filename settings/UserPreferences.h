#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/system/ProtectedData.h"
#include "settings/DialLocation.h"
#include "settings/EventActionTable.h"
#include "settings/SettingsStore.h"

namespace corvane {

class CustomerProfile;
class RasPreferences;

inline constexpr const char* kUserPreferencesStore = "userpref.ini";
// The longest password a dial can carry (the dial record's password field),
// where the user enters it and where it is stored.
inline constexpr std::size_t kMaxPasswordChars = 256;
// A SIM's PIN: 4 to 8 digits.
inline constexpr std::size_t kMinSimPinDigits = 4;
inline constexpr std::size_t kMaxSimPinDigits = 8;
// True for a PIN a SIM can take: kMinSimPinDigits to kMaxSimPinDigits
// digits 0-9 and nothing else.
bool IsValidSimPin(std::string_view pin);

// What the user chose and the dialer remembers between runs. Read once at
// start-up, after the customer profile and the connection policy (which give
// defaults and forced values); written back once at exit. Owns the event
// action table, filled by the read pass.
class UserPreferences : public SettingsStore {
 public:
  // `customer` and `policy` must be loaded before LoadUserPreferences and
  // outlive this record; `protector` protects the stored login password.
  UserPreferences(RegistryHive& hive, SettingsProfile& profile, const CustomerProfile& customer,
                  const RasPreferences& policy, ProtectedData& protector);
  ~UserPreferences() override;

  void LoadUserPreferences();
  // One all-or-nothing write of the keys written back.
  void SaveUserPreferences();
  // One all-or-nothing write of the "Connect" keys the user's connection
  // options set: "SmartRedial" (only where the customer profile lets the
  // user change it), "RedialAttempts", "PauseBetweenDial", "DialTimeout",
  // "ReconnectAfterDrop", "UseIdleTimeout" and "IdleTimeout".
  void SaveConnectOptions();
  // The keys LoadUserPreferences reads and SaveUserPreferences writes (the
  // event actions are the customer profile's store: EventActionsSchema).
  static const SettingsSchema& Schema();

  EventActionTable& Actions() { return actions_; }
  const EventActionTable& Actions() const { return actions_; }

  // The clear passwords (the SIM's PIN with them) stay for the whole run,
  // whether saved or not: every later Connect checks them and dials with
  // them without asking again. Whoever replaces one wipes the old text
  // first (WipeString); the destructor wipes them all.

  // "Login"
  std::string userName;
  std::string domain;
  std::string ntDomain;
  bool savePassword = false;
  std::string password;  // at most kMaxPasswordChars; a longer stored one reads as none
  // The SIM's PIN of a mobile line, kept as the password is: stored
  // protected only with "SavePassword" on, and never logged or shown. Empty,
  // or IsValidSimPin; a stored one that is not reads as none.
  std::string simPin;

  // "VPN"
  std::string vpnUserName;
  std::string vpnDomain;
  bool vpnSavePassword = false;
  std::string vpnPassword;  // never stored; set from the login when "SameUserInfo"
  bool useExistingVpnEntry = false;

  // "Connect"
  bool useIdleTimeout = false;
  int idleTimeout = 60;
  int redialAttempts = 2;
  int dialTimeout = 90;
  std::string device;
  std::string deviceType;
  bool startBrowser = false;
  bool autoUpdatePhonebook = true;
  bool smartRedial = false;
  int pauseBetweenDial = 8;
  // A redialling call whose connected line drops dials again (the dialer's
  // own key, beside the handheld's).
  bool reconnectAfterDrop = true;
  // A mobile line may dial while registered on another operator's network.
  // The profile's "AllowRoaming" is the default, and forced where its
  // "AllowChangeRoaming" is off.
  bool allowRoaming = false;

  // "Prefix"
  DialLocation location;
  bool disableCallWaiting = false;
  bool useCallingCard = false;
  std::string callingCard;

  // "Main"
  int mediaType = 0;
  std::string country;
  std::string region;
  std::string city;
  std::string areaCode;
  std::string primaryDns;
  std::string secondaryDns;
  int selectedPop = 0;
  // Read as four widths; one that is not positive (a malformed or short value
  // included) takes its column's default.
  static constexpr std::array<int, 4> kDefaultColWidths{112, 100, 80, 80};
  std::array<int, 4> colWidth = kDefaultColWidths;

  // "Bookmark", "Test"
  bool createShortcut = false;
  int connectionDuration = 0;

  // "Mobile": the main form's choice while a mobile line is the device, kept
  // beside the location's: the Country picker's text, the operator's name
  // and the plan's APN.
  std::string mobileCountry;
  std::string mobileOperator;
  std::string mobilePlan;

 private:
  // The stored secret of `key` in the clear (a plain-text value as it is;
  // a protected one that does not unprotect gives none).
  std::string ReadSecret(SettingsKey key);
  // Writes `secret` protected, or removes the value when it is empty or
  // cannot be protected: never left behind, never stored in the clear.
  void WriteSecret(SettingsKey key, const std::string& secret, bool save);

  const CustomerProfile& customer_;
  const RasPreferences& policy_;
  ProtectedData& protector_;
  EventActionTable actions_;
};

}  // namespace corvane
