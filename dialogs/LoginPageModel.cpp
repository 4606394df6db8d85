/*
 * Carries the login values between the user's preferences and the page, and decides which controls
 * show, where the focus goes and whether the page may be left. The domain mode is worked out once
 * at construction, and both the layout and the focus rules build on it. Passwords and PINs are
 * wiped before they are overwritten and when the model is destroyed.
 */
#include "dialogs/LoginPageModel.h"

#include "platform/remote/TelephonyService.h"
#include "platform/system/SecretText.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/ResourceStrings.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {

LoginPageModel::LoginPageModel(const CustomerProfile& customer, const RasPreferences& policy)
    : customer_(customer), policy_(policy), domainMode_(DomainModeFor(customer)) {}

LoginPageModel::~LoginPageModel() {
  WipeString(values.password);
  WipeString(values.simPin);
}

int LoginPageModel::DomainModeFor(const CustomerProfile& customer) {
  // A single name offers no choice, so a list of one is treated like an empty list and gets the
  // plain edit.
  if (customer.domainList.size() < 2) return 0;
  return customer.domainEditable ? 1 : 2;
}

bool LoginPageModel::IsMobileLine(const LineDeviceList& devices, const std::string& deviceName) {
  const LineDevice* device = FindLineDevice(devices, deviceName);
  // An unknown device name gives no device and so counts as not mobile.
  return device && device->IsMobile();
}

LoginPageLayout LoginPageModel::Layout() const {
  LoginPageLayout layout;
  layout.domainMode = domainMode_;
  switch (domainMode_) {
    case 0:
      layout.domainControl = login::IDC_DOMAIN_EDIT;
      // Only the plain edit uses this flag; with a combo box it stays at its default of true.
      layout.domainEditEnabled = customer_.domainEditable;
      break;
    case 1:
      layout.domainControl = login::IDC_DOMAIN_EDITABLE_COMBO;
      layout.domainItems = customer_.domainList;
      break;
    default:
      layout.domainControl = login::IDC_DOMAIN_FIXED_COMBO;
      layout.domainItems = customer_.domainList;
      break;
  }
  layout.savePasswordEnabled = customer_.allowSavePassword;
  // The NT domain is shown when a VPN shares the user's login or when the policy uses an NT domain
  // by itself. Whether it can be edited is decided separately, so it can be shown but greyed.
  layout.ntDomainShown = (policy_.vpnEnabled && policy_.vpnSameUserInfo) || policy_.useNTDomain;
  layout.ntDomainEnabled = policy_.vpnDomainEditable || policy_.ntDomainEditable;
  layout.simPinShown = mobileLine;
  return layout;
}

std::optional<int> LoginPageModel::FocusAfterActivation(const LoginCredentials& shown) const {
  if (shown.userName.empty()) return login::IDC_USERNAME;
  // The control depends on the domain mode, so it is taken from the layout instead of being a
  // fixed id.
  if (shown.domain.empty()) return Layout().domainControl;
  if (shown.password.empty()) return login::IDC_PASSWORD;
  return std::nullopt;
}

bool LoginPageModel::Leave(const LoginCredentials& shown, MessageBoxService& messages, int* focus) {
  // The old secrets are wiped before the assignment, which could otherwise leave their characters
  // behind in memory. For that reason `shown` must not be this model's own `values`.
  WipeString(values.password);
  WipeString(values.simPin);
  // The values are taken over before any check, so the model holds what was entered even when the
  // page is kept.
  values = shown;
  struct Check {
    const std::string& text;
    int stringId;
    int control;
  };
  // The order decides which message comes up: with both user name and password empty, only the
  // user name is reported. It matches the order in `FocusAfterActivation`.
  const Check checks[] = {
      {values.userName, login::kUserNameMissingString, login::IDC_USERNAME},
      {values.domain, login::kDomainMissingString, Layout().domainControl},
      {values.password, login::kPasswordMissingString, login::IDC_PASSWORD},
  };
  for (const Check& c : checks) {
    // With validation off every entry is skipped, and only the PIN check below can still refuse.
    if (!validate || !c.text.empty()) continue;
    messages.Show(LoadResourceString(c.stringId));
    if (focus) *focus = c.control;
    return false;
  }
  if (mobileLine && !values.simPin.empty() && !IsValidSimPin(values.simPin)) {
    messages.Show(Tr(CORVANE_TRANSLATE_NOOP("corvane", "The SIM PIN must be 4 to 8 digits.")));
    if (focus) *focus = login::IDC_SIM_PIN;
    return false;
  }
  return true;
}

// `validate` and `mobileLine` are not preferences and stay as the caller set them.
void LoginPageModel::LoadFrom(const UserPreferences& prefs) {
  values.userName = prefs.userName;
  values.domain = prefs.domain;
  WipeString(values.password);
  values.password = prefs.password;
  values.savePassword = prefs.savePassword;
  values.ntDomain = prefs.ntDomain;
  WipeString(values.simPin);
  values.simPin = prefs.simPin;
}

// The password is handed over whatever `savePassword` says; the flag travels beside it. Only the
// object in memory changes, as no save is called here.
void LoginPageModel::StoreInto(UserPreferences& prefs) const {
  prefs.userName = values.userName;
  prefs.domain = values.domain;
  WipeString(prefs.password);
  prefs.password = values.password;
  prefs.savePassword = values.savePassword;
  prefs.ntDomain = values.ntDomain;
  WipeString(prefs.simPin);
  prefs.simPin = values.simPin;
}

}  // namespace corvane
