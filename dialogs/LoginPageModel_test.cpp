/*
 * Checks the login page's model without a window: a test sets fields of the customer profile and
 * the policy, builds a LoginPageModel from them and looks at the layout, the focus, the values or
 * the outcome of leaving the page. The fixture supplies both settings objects over a registry hive
 * held in memory, and a recording message box collects the shown texts for comparison. The model
 * settles its domain mode when built, so the domain settings must be in place before that.
 */
#include "dialogs/LoginPageModel.h"

#include <gtest/gtest.h>

#include "platform/registry/RegistryHive.h"
#include "platform/window/RecordingMessageBox.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {
namespace {

using namespace login;

LoginCredentials C(std::string user, std::string domain, std::string password) {
  LoginCredentials c;
  c.userName = std::move(user);
  c.domain = std::move(domain);
  c.password = std::move(password);
  return c;
}

// googletest makes a new fixture for each test, so settings changed in one do not reach the next.
// The customer and the policy are built from the hive and the profile, which must therefore stay
// declared before them.
class LoginPageModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
};

TEST_F(LoginPageModelTest, DomainModeAndControlsFollowTheProfile) {
  struct Case {
    std::vector<std::string> domains;
    bool editable;
    int mode;
    int control;
    bool editEnabled;
  };
  // With several names the editable flag picks the mode: a and b editable give 1, while x, y and z
  // fixed give 2. With none or one the mode is 0 and the plain edit is used.
  const Case cases[] = {
      {{}, true, 0, IDC_DOMAIN_EDIT, true},
      {{"corp"}, false, 0, IDC_DOMAIN_EDIT, false},  // one name: the free edit, read-only
      {{"a", "b"}, true, 1, IDC_DOMAIN_EDITABLE_COMBO, true},
      {{"x", "y", "z"}, false, 2, IDC_DOMAIN_FIXED_COMBO, true},
  };
  for (const Case& c : cases) {
    customer.domainList = c.domains;
    customer.domainEditable = c.editable;
    LoginPageModel page(customer, policy);
    LoginPageLayout layout = page.Layout();
    SCOPED_TRACE(c.domains.size());
    EXPECT_EQ(page.DomainMode(), c.mode);
    EXPECT_EQ(layout.domainControl, c.control);
    EXPECT_EQ(layout.domainEditEnabled, c.editEnabled);
    EXPECT_EQ(layout.domainItems, c.mode == 0 ? std::vector<std::string>{} : c.domains);
  }
}

// A model built with the one name left would report mode 0. Still getting 2 shows that the list is
// not read again after construction.
TEST_F(LoginPageModelTest, DomainModeIsFixedAtConstruction) {
  customer.domainList = {"a", "b"};
  customer.domainEditable = false;
  LoginPageModel page(customer, policy);
  customer.domainList = {"a"};
  EXPECT_EQ(page.DomainMode(), 2);
}

TEST_F(LoginPageModelTest, SavePasswordAndNtDomainRowFollowProfileAndPolicy) {
  struct Case {
    bool vpnEnabled, sameUserInfo, useNTDomain, vpnDomainEditable, ntDomainEditable;
    bool shown, enabled;
  };
  // The row is shown for an NT domain, or for a VPN that shares the login's user info. Enabling is
  // a separate flag: the fourth case expects an enabled control on a hidden row, so the layout
  // must not derive one from the other.
  const Case cases[] = {
      {false, false, false, false, false, false, false},
      {true, false, false, false, false, false, false},  // VPN without same user info
      {true, true, false, false, false, true, false},
      {false, true, false, true, false, false, true},
      {false, false, true, false, true, true, true},
      {false, false, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    policy.vpnEnabled = c.vpnEnabled;
    policy.vpnSameUserInfo = c.sameUserInfo;
    policy.useNTDomain = c.useNTDomain;
    policy.vpnDomainEditable = c.vpnDomainEditable;
    policy.ntDomainEditable = c.ntDomainEditable;
    LoginPageLayout layout = LoginPageModel(customer, policy).Layout();
    SCOPED_TRACE(testing::Message() << c.vpnEnabled << c.sameUserInfo << c.useNTDomain << c.vpnDomainEditable
                                    << c.ntDomainEditable);
    EXPECT_EQ(layout.ntDomainShown, c.shown);
    EXPECT_EQ(layout.ntDomainEnabled, c.enabled);
  }
  for (bool allow : {false, true}) {
    customer.allowSavePassword = allow;
    EXPECT_EQ(LoginPageModel(customer, policy).Layout().savePasswordEnabled, allow);
  }
}

TEST_F(LoginPageModelTest, FocusAfterActivationGoesToTheFirstEmptyField) {
  customer.domainList = {"a", "b"};
  customer.domainEditable = true;
  LoginPageModel page(customer, policy);
  struct Case {
    LoginCredentials shown;
    std::optional<int> focus;
  };
  // The user name is tried first, then the domain, then the password: the second case has the last
  // two, yet the missing user name wins. Two editable names put the page in mode 1, so a missing
  // domain sends the focus to the combo and not to the plain edit.
  const Case cases[] = {
      {C("", "", ""), IDC_USERNAME},
      {C("", "a", "pw"), IDC_USERNAME},
      {C("joe", "", ""), IDC_DOMAIN_EDITABLE_COMBO},
      {C("joe", "a", ""), IDC_PASSWORD},
      {C("joe", "a", "pw"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(page.FocusAfterActivation(c.shown), c.focus) << c.shown.userName << "/" << c.shown.domain;
}

TEST_F(LoginPageModelTest, LeavingChecksInOrderOnlyWithTheValidationFlag) {
  struct Case {
    bool validate;
    LoginCredentials shown;
    std::vector<std::string> messages;
    int focus;  // -1: accepted
  };
  // The first case is wholly empty and still accepted, as the flag is off. In the second all three
  // fields are missing, but the checks stop at the first and give one message.
  const Case cases[] = {
      {false, {}, {}, -1},
      {true, C("", "", ""), {"You must specify the user name."}, IDC_USERNAME},
      {true, C("joe", "", ""), {"You must specify the domain."}, IDC_DOMAIN_EDIT},
      {true, C("joe", "corp", ""), {"You must specify the password."}, IDC_PASSWORD},
      {true, C("joe", "corp", "pw"), {}, -1},
  };
  for (const Case& c : cases) {
    LoginPageModel page(customer, policy);
    page.validate = c.validate;
    RecordingMessageBox boxes;
    int focus = -1;
    SCOPED_TRACE(c.shown.userName + "/" + c.shown.domain + "/" + c.shown.password);
    EXPECT_EQ(page.Leave(c.shown, boxes, &focus), c.focus == -1);
    EXPECT_EQ(boxes.Texts(), c.messages);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(page.values, c.shown);  // a refused page keeps the entered values
  }
}

TEST_F(LoginPageModelTest, TheSimPinRowIsForAMobileLineAndTakesFourToEightDigits) {
  LineDeviceList devices;
  const struct {
    const char* name;
    const char* kind;
  } lines[] = {{"USB stick", "mobile"}, {"Modem", ""}, {"USB stick", ""}};
  // Two devices share a name and just the first is mobile, so the lookups below show that the
  // first match decides and that an unknown name counts as not mobile.
  for (const auto& l : lines) {
    devices.push_back(std::make_unique<LineDevice>(0, 0, l.name, "MODEM"));
    devices.back()->kind = l.kind;
  }
  EXPECT_TRUE(LoginPageModel::IsMobileLine(devices, "USB stick"));  // the first of the name
  EXPECT_FALSE(LoginPageModel::IsMobileLine(devices, "Modem"));
  EXPECT_FALSE(LoginPageModel::IsMobileLine(devices, "gone"));

  LoginPageModel page(customer, policy);
  EXPECT_FALSE(page.Layout().simPinShown);
  page.mobileLine = true;
  EXPECT_TRUE(page.Layout().simPinShown);

  // The PIN is checked even with validate off: four and eight digits pass, three and nine do not,
  // and 12a4 fails on its letter despite its good length.
  const struct {
    bool mobileLine;
    bool validate;
    const char* pin;
    bool accepted;
  } cases[] = {
      {true, false, "", true},  // a SIM without a PIN lock
      {true, false, "1234", true}, {true, false, "12345678", true},
      {true, false, "123", false}, {true, false, "123456789", false},
      {true, true, "12a4", false}, {false, false, "12", true},  // no row, nothing to check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pin);
    LoginPageModel p(customer, policy);
    p.mobileLine = c.mobileLine;
    p.validate = c.validate;
    RecordingMessageBox boxes;
    int focus = -1;
    LoginCredentials shown = C("joe", "corp", "pw");
    shown.simPin = c.pin;
    EXPECT_EQ(p.Leave(shown, boxes, &focus), c.accepted);
    EXPECT_EQ(boxes.Texts(),
              c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"The SIM PIN must be 4 to 8 digits."});
    EXPECT_EQ(focus, c.accepted ? -1 : IDC_SIM_PIN);
  }
  // The missing credentials come first, from the top of the page.
  page.validate = true;
  RecordingMessageBox boxes;
  LoginCredentials shown = C("joe", "", "");
  shown.simPin = "1";
  // The one-digit PIN would be refused too, as this page still has its mobile line set, but only
  // the domain message appears. The null pointer shows that a caller may do without the focus.
  EXPECT_FALSE(page.Leave(shown, boxes, nullptr));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must specify the domain."});
}

TEST_F(LoginPageModelTest, CredentialsComeFromAndGoBackToThePreferences) {
  NoProtectedData protector;
  UserPreferences prefs(*hive, profile, customer, policy, protector);
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "secret";
  prefs.savePassword = true;
  prefs.ntDomain = "NT";
  // Not a field of the page; it is set so that the last check can show that StoreInto leaves it
  // alone.
  prefs.vpnUserName = "vpn";
  prefs.simPin = "1234";
  LoginPageModel page(customer, policy);
  page.LoadFrom(prefs);
  EXPECT_EQ(page.values, (LoginCredentials{"joe", "corp", "secret", true, "NT", "1234"}));

  page.values = {"ann", "", "", false, "", "98765"};
  page.StoreInto(prefs);
  EXPECT_EQ(prefs.simPin, "98765");
  EXPECT_EQ(prefs.userName, "ann");
  EXPECT_EQ(prefs.domain, "");
  EXPECT_EQ(prefs.password, "");
  EXPECT_FALSE(prefs.savePassword);
  EXPECT_EQ(prefs.ntDomain, "");
  EXPECT_EQ(prefs.vpnUserName, "vpn");
}

}  // namespace
}  // namespace corvane
