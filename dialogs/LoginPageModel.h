#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devices/LineDevice.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

class CustomerProfile;
class RasPreferences;
class UserPreferences;

// Dialog 135, the login page of the User Info sheet.
namespace login {
inline constexpr int IDD = 135;
inline constexpr int kCaptionString = 116;  // page caption "User Info"
inline constexpr int IDC_USERNAME_LABEL = 1035;
inline constexpr int IDC_USERNAME = 1006;
inline constexpr int IDC_DOMAIN_LABEL = 1036;
inline constexpr int IDC_DOMAIN_EDIT = 1009;           // domain mode 0
inline constexpr int IDC_DOMAIN_EDITABLE_COMBO = 1002;  // domain mode 1
inline constexpr int IDC_DOMAIN_FIXED_COMBO = 1003;     // domain mode 2
inline constexpr int IDC_PASSWORD_LABEL = 1037;
inline constexpr int IDC_PASSWORD = 1000;
inline constexpr int IDC_SAVE_PASSWORD = 1024;
inline constexpr int IDC_NTDOMAIN_LABEL = 1004;
inline constexpr int IDC_NTDOMAIN = 1001;
// Beyond the template: the SIM's PIN, on a mobile line only.
inline constexpr int IDC_SIM_PIN_LABEL = 1040;
inline constexpr int IDC_SIM_PIN = 1041;

inline constexpr int kUserNameMissingString = 123;
inline constexpr int kDomainMissingString = 124;
inline constexpr int kPasswordMissingString = 125;
}  // namespace login

// The values the page edits: the five credentials, and the SIM's PIN of a
// mobile line.
struct LoginCredentials {
  std::string userName;
  std::string domain;
  std::string password;
  bool savePassword = false;
  std::string ntDomain;
  std::string simPin;

  bool operator==(const LoginCredentials&) const = default;
};

// What the page shows, fixed by the customer profile and the policy.
struct LoginPageLayout {
  int domainMode = 0;
  int domainControl = login::IDC_DOMAIN_EDIT;  // the one shown control taking the domain
  bool domainEditEnabled = true;               // mode 0: the edit accepts input
  std::vector<std::string> domainItems;        // modes 1 and 2: the combo box's names
  bool savePasswordEnabled = true;
  bool ntDomainShown = false;  // the "nT Domain" label and edit
  bool ntDomainEnabled = false;
  bool simPinShown = false;  // the "SIM PIN:" label and box

  bool operator==(const LoginPageLayout&) const = default;
};

// The behaviour of `CLogin`: which controls show and take the domain, where
// the focus goes on activation, and the checks on leaving the page. The
// records must outlive the model.
class LoginPageModel {
 public:
  // Empty values, save password off, validation off; the domain mode is
  // fixed here from the profile.
  LoginPageModel(const CustomerProfile& customer, const RasPreferences& policy);
  // Wipes the page's copies of the password and the PIN.
  ~LoginPageModel();
  LoginPageModel(const LoginPageModel&) = delete;
  LoginPageModel& operator=(const LoginPageModel&) = delete;

  // 0 with fewer than two domain names, else 1 when the domain is
  // editable, 2 when it is not.
  static int DomainModeFor(const CustomerProfile& customer);
  // The first line device named `deviceName` (names are not unique) is a
  // modem of a mobile network.
  static bool IsMobileLine(const LineDeviceList& devices, const std::string& deviceName);

  int DomainMode() const { return domainMode_; }
  LoginPageLayout Layout() const;

  // The control that gets the focus after activation: the first of user
  // name, domain and password that is empty in `shown`; nullopt when all
  // three are filled (the focus stays where it is).
  std::optional<int> FocusAfterActivation(const LoginCredentials& shown) const;

  // Leaving the page with the values of the controls: they become the
  // page's values. Without the validation flag accepted. With it the first
  // missing credential is shown in a box and its control is returned in
  // `focus`; false keeps the page. On a mobile line a PIN that is given
  // must be one a SIM takes (IsValidSimPin), with the flag or without: no
  // SIM's tries are spent on a PIN that cannot be right. None is fine (a
  // SIM without a PIN lock).
  bool Leave(const LoginCredentials& shown, MessageBoxService& messages, int* focus);

  // The sheet's constructor and its caller's OK: the "Login" values of the
  // user's preferences in and out.
  void LoadFrom(const UserPreferences& prefs);
  void StoreInto(UserPreferences& prefs) const;

  LoginCredentials values;
  bool validate = false;
  // The chosen line is a mobile one: the PIN's row is shown and checked.
  bool mobileLine = false;

 private:
  const CustomerProfile& customer_;
  const RasPreferences& policy_;
  int domainMode_;
};

}  // namespace corvane
