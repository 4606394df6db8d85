#pragma once

#include <optional>
#include <string>

#include "platform/system/TranslatedText.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

class RasPreferences;
class UserPreferences;

// The tunnel page of the User Info sheet: the VPN credentials, entered apart
// from the login's when the connection policy does not use the same user
// information for the tunnel.
namespace vpnpage {
inline constexpr const char* kCaption = CORVANE_TRANSLATE_NOOP("corvane", "VPN");
inline constexpr int IDC_USERNAME_LABEL = 1050;
inline constexpr int IDC_USERNAME = 1051;
inline constexpr int IDC_PASSWORD_LABEL = 1052;
inline constexpr int IDC_PASSWORD = 1053;
inline constexpr int IDC_DOMAIN_LABEL = 1054;
inline constexpr int IDC_DOMAIN = 1055;

inline constexpr const char* kUserNameMissing =
    CORVANE_TRANSLATE_NOOP("corvane", "You must specify the VPN user name.");
inline constexpr const char* kPasswordMissing = CORVANE_TRANSLATE_NOOP("corvane", "You must specify the VPN password.");
}  // namespace vpnpage

// The three values the page edits.
struct VpnCredentials {
  std::string userName;
  std::string password;
  std::string domain;

  bool operator==(const VpnCredentials&) const = default;
};

// What the page shows, fixed by the policy.
struct VpnPageLayout {
  bool domainShown = false;    // the policy names a VPN domain or lets the user give one
  bool domainEnabled = false;  // the policy's VPN "DomainEditable"

  bool operator==(const VpnPageLayout&) const = default;
};

// The behaviour of the tunnel page: which rows show, where the focus goes on
// activation, and the checks on leaving it. The policy must outlive the model.
class VpnPageModel {
 public:
  explicit VpnPageModel(const RasPreferences& policy) : policy_(policy) {}
  // Wipes the page's copy of the password.
  ~VpnPageModel();
  VpnPageModel(const VpnPageModel&) = delete;
  VpnPageModel& operator=(const VpnPageModel&) = delete;

  // The sheet has this page exactly when the tunnel is enabled and does not
  // take the login's user information.
  static bool SheetHasPage(const RasPreferences& policy);

  VpnPageLayout Layout() const;

  // The first of user name and password that is empty in `shown`; nullopt
  // when both are filled.
  std::optional<int> FocusAfterActivation(const VpnCredentials& shown) const;

  // Leaving the page with the values of the controls: they become the
  // page's values. With the validation flag a missing user name or password
  // is shown in a box and its control returned in `focus`; false keeps the
  // page. The domain is never asked for.
  bool Leave(const VpnCredentials& shown, MessageBoxService& messages, int* focus);

  // The "VPN" user name, password and domain of the user's preferences in
  // and out (a domain the policy fixes is already forced there).
  void LoadFrom(const UserPreferences& prefs);
  void StoreInto(UserPreferences& prefs) const;

  VpnCredentials values;
  bool validate = false;

 private:
  const RasPreferences& policy_;
};

}  // namespace corvane
