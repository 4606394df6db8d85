/*
 * Decides from the connection policy whether a page for separate tunnel credentials exists and how
 * it looks, and holds what the user entered there. LoadFrom and StoreInto move the values between
 * the preferences and the page; Leave replaces them with the contents of the controls and may
 * refuse. Passwords are wiped before each overwrite and on destruction.
 */
#include "dialogs/VpnPageModel.h"

#include "platform/system/SecretText.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {

VpnPageModel::~VpnPageModel() { WipeString(values.password); }

bool VpnPageModel::SheetHasPage(const RasPreferences& policy) { return policy.vpnEnabled && !policy.vpnSameUserInfo; }

VpnPageLayout VpnPageModel::Layout() const {
  VpnPageLayout layout;
  layout.domainShown = !policy_.vpnDomain.empty() || policy_.vpnDomainEditable;
  layout.domainEnabled = policy_.vpnDomainEditable;
  return layout;
}

std::optional<int> VpnPageModel::FocusAfterActivation(const VpnCredentials& shown) const {
  if (shown.userName.empty()) return vpnpage::IDC_USERNAME;
  if (shown.password.empty()) return vpnpage::IDC_PASSWORD;
  return std::nullopt;
}

bool VpnPageModel::Leave(const VpnCredentials& shown, MessageBoxService& messages, int* focus) {
  // `shown` must not be `values` itself, because its password is wiped here before it is copied.
  WipeString(values.password);
  values = shown;
  // The new values are already kept at this point, even when a check below returns false.
  if (!validate) return true;
  if (values.userName.empty()) {
    messages.Show(Tr(vpnpage::kUserNameMissing));
    if (focus) *focus = vpnpage::IDC_USERNAME;
    return false;
  }
  if (values.password.empty()) {
    messages.Show(Tr(vpnpage::kPasswordMissing));
    if (focus) *focus = vpnpage::IDC_PASSWORD;
    return false;
  }
  return true;
}

void VpnPageModel::LoadFrom(const UserPreferences& prefs) {
  values.userName = prefs.vpnUserName;
  WipeString(values.password);
  values.password = prefs.vpnPassword;
  values.domain = prefs.vpnDomain;
}

void VpnPageModel::StoreInto(UserPreferences& prefs) const {
  prefs.vpnUserName = values.userName;
  WipeString(prefs.vpnPassword);
  prefs.vpnPassword = values.password;
  prefs.vpnDomain = values.domain;
}

}  // namespace corvane
