// The User Info sheet driven offscreen through the automation verbs.
#include "ui/CConnectOptDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/registry/RegistryHive.h"
#include "platform/remote/TelephonyService.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "ui/AutomationScript.h"

namespace corvane {
namespace {

using testing::RunScript;
using testing::TreeControl;
using testing::TreeWindow;

class UserInfoSheetTest : public ::testing::Test {
 protected:
  std::unique_ptr<CConnectOptDlg> Sheet(bool validate, int startPage = 0) {
    return std::make_unique<CConnectOptDlg>(CConnectOptDlg::kUserInfoCaptionString, nullptr, startPage, validate,
                                            customer, policy, prefs, boxes, &devices);
  }
  // The user's line: a telephone line's modem, or a mobile network's.
  void ChooseLine(const char* kind) {
    devices.clear();
    auto line = std::make_unique<LineDevice>(0, 0x00020000, "Line", "MODEM");
    line->kind = kind;
    devices.push_back(std::move(line));
    prefs.device = "Line";
  }
  static int FocusedId(QWidget* window) {
    QWidget* focus = window->focusWidget();
    return focus ? ControlId(focus) : -1;
  }

  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
  NoProtectedData protector;
  UserPreferences prefs{*hive, profile, customer, policy, protector};
  QtMessageBoxService boxes{"NomraConnect PDA"};
  AutomationServer server;
  LineDeviceList devices;
};

// The click on OK is refused while the password is empty: a message box appears, the sheet stays
// open and the focus is on the password again. Once a password is typed, the same click ends
// exec() with Accepted.
TEST_F(UserInfoSheetTest, ConnectWithoutPasswordRefusesOkUntilOneIsGiven) {
  prefs.userName = "joe";
  prefs.domain = "corp";
  auto sheet = Sheet(true);
  std::vector<AutomationReply> replies;
  int focusAfterActivation = -1, focusAfterRefusal = -1;
  auto script = RunScript(server,
            {{{"tree"}},  // the activation's focus follows on the next turn
             {{}, [&](const AutomationReply&) { focusAfterActivation = FocusedId(sheet.get()); }},
             {{"click", "CConnectOptDlg", "1"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{}, [&](const AutomationReply&) { focusAfterRefusal = FocusedId(sheet.get()); }},
             {{"tree"}},
             {{"type", "CConnectOptDlg", "1000", "s3cret"}},
             {{"click", "CConnectOptDlg", "1"}}},
            &replies);
  ASSERT_EQ(sheet->exec(), QDialog::Accepted);
  // Nine steps give seven replies, because the two steps without a verb only run their callback.
  // So replies[2] is the tree taken while the message box is up, and replies[4] the one taken
  // after it was answered.
  ASSERT_EQ(replies.size(), 7u);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;

  EXPECT_EQ(focusAfterActivation, login::IDC_PASSWORD);
  QJsonObject box = TreeWindow(replies[2], "MessageBox");
  EXPECT_EQ(box["text"].toString(), "You must specify the password.");
  EXPECT_EQ(box["caption"].toString(), "NomraConnect PDA");
  EXPECT_EQ(focusAfterRefusal, login::IDC_PASSWORD);
  QJsonObject still = TreeWindow(replies[4], "CConnectOptDlg");
  EXPECT_EQ(still["caption"].toString(), "User Info");
  EXPECT_EQ(TreeControl(still, login::IDC_USERNAME)["text"].toString(), "joe");

  sheet->StoreInto(prefs);
  EXPECT_EQ(prefs.password, "s3cret");
  EXPECT_EQ(prefs.userName, "joe");
}

TEST_F(UserInfoSheetTest, ShowsTheProfilesDomainsAndThePolicysRows) {
  customer.domainList = {"west", "East", "north"};
  customer.domainEditable = false;
  customer.allowSavePassword = false;
  policy.vpnEnabled = true;
  policy.vpnSameUserInfo = false;
  prefs.domain = "north";
  prefs.password = "pw";
  auto sheet = Sheet(false);
  std::vector<AutomationReply> replies;
  int focus = -1;
  auto script = RunScript(server,
            {{{"tree"}},
             {{}, [&](const AutomationReply&) { focus = FocusedId(sheet.get()); }},
             {{"click", "CConnectOptDlg", "2"}}},
            &replies);
  ASSERT_EQ(sheet->exec(), QDialog::Rejected);
  QJsonObject w = TreeWindow(replies[0], "CConnectOptDlg");
  QJsonObject combo = TreeControl(w, login::IDC_DOMAIN_FIXED_COMBO);
  EXPECT_TRUE(combo["visible"].toBool());
  EXPECT_EQ(combo["items"].toArray(), (QJsonArray{"East", "north", "west"}));
  EXPECT_EQ(combo["text"].toString(), "north");
  EXPECT_FALSE(TreeControl(w, login::IDC_DOMAIN_EDIT)["visible"].toBool());
  EXPECT_FALSE(TreeControl(w, login::IDC_DOMAIN_EDITABLE_COMBO)["visible"].toBool());
  EXPECT_FALSE(TreeControl(w, login::IDC_SAVE_PASSWORD)["enabled"].toBool());
  EXPECT_FALSE(TreeControl(w, login::IDC_NTDOMAIN)["visible"].toBool());
  EXPECT_FALSE(TreeControl(w, login::IDC_NTDOMAIN_LABEL)["visible"].toBool());
  EXPECT_EQ(focus, login::IDC_USERNAME);
  // Shown as stars while the sheet is open (the tree reports what is shown).
  EXPECT_EQ(TreeControl(w, login::IDC_PASSWORD)["text"].toString(), "**");
  auto* password = qobject_cast<QLineEdit*>(FindControl(sheet.get(), login::IDC_PASSWORD));
  ASSERT_TRUE(password);
  password->setText(QString(300, QLatin1Char('p')));
  EXPECT_EQ(password->text().size(), 256) << "no longer than a dial can carry";
}

// Connect's tunnel check opens the sheet on its tunnel page when the VPN
// takes its own user information; what is entered there becomes the tunnel's
// credentials, the login's stay as they were.
TEST_F(UserInfoSheetTest, TheTunnelPageTakesTheVpnCredentials) {
  policy.vpnEnabled = true;
  policy.vpnSameUserInfo = false;
  policy.vpnDomain = "VPNCORP";
  policy.vpnDomainEditable = true;
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "login-pw";
  prefs.vpnDomain = "VPNCORP";
  auto sheet = Sheet(true, 1);
  ASSERT_NE(sheet->VpnPage(), nullptr);
  std::vector<AutomationReply> replies;
  int focus = -1;
  auto script = RunScript(server,
            {{{"tree"}},
             {{}, [&](const AutomationReply&) { focus = FocusedId(sheet.get()); }},
             {{"type", "CConnectOptDlg", "1051", "tunnel-joe"}},
             {{"click", "CConnectOptDlg", "1"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{"type", "CConnectOptDlg", "1053", "vpn-pw"}},
             {{"set-text", "CConnectOptDlg", "1055", "ROAM"}},
             {{"click", "CConnectOptDlg", "1"}}},
            &replies);
  ASSERT_EQ(sheet->exec(), QDialog::Accepted);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(focus, vpnpage::IDC_USERNAME);
  QJsonObject w = TreeWindow(replies[0], "CConnectOptDlg");
  EXPECT_TRUE(TreeControl(w, vpnpage::IDC_DOMAIN)["visible"].toBool());
  EXPECT_EQ(TreeControl(w, vpnpage::IDC_DOMAIN)["text"].toString(), "VPNCORP");
  EXPECT_EQ(TreeWindow(replies[3], "MessageBox")["text"].toString(), "You must specify the VPN password.");

  sheet->StoreInto(prefs);
  EXPECT_EQ(prefs.vpnUserName, "tunnel-joe");
  EXPECT_EQ(prefs.vpnPassword, "vpn-pw");
  EXPECT_EQ(prefs.vpnDomain, "ROAM");
  EXPECT_EQ(prefs.userName, "joe");
  EXPECT_EQ(prefs.password, "login-pw");
  EXPECT_EQ(prefs.domain, "corp");
}

// With the validation flag OK needs both pages' credentials: ending on the
// login page with the tunnel's missing brings the tunnel page forward.
TEST_F(UserInfoSheetTest, ValidatedOkChecksTheOtherPageToo) {
  policy.vpnEnabled = true;
  policy.vpnSameUserInfo = false;
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "login-pw";
  auto sheet = Sheet(true, 0);
  std::vector<AutomationReply> replies;
  QWidget* front = nullptr;
  auto script = RunScript(server,
            {{{"click", "CConnectOptDlg", "1"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{}, [&](const AutomationReply&) { front = sheet->findChild<QTabWidget*>()->currentWidget(); }},
             {{"type", "CConnectOptDlg", "1051", "tunnel-joe"}},
             {{"type", "CConnectOptDlg", "1053", "vpn-pw"}},
             {{"click", "CConnectOptDlg", "1"}}},
            &replies);
  ASSERT_EQ(sheet->exec(), QDialog::Accepted);
  EXPECT_EQ(TreeWindow(replies[1], "MessageBox")["text"].toString(), "You must specify the VPN user name.");
  EXPECT_EQ(front, sheet->VpnPage());
  sheet->StoreInto(prefs);
  EXPECT_EQ(prefs.vpnUserName, "tunnel-joe");
  EXPECT_EQ(prefs.vpnPassword, "vpn-pw");
  EXPECT_EQ(prefs.password, "login-pw");
}

// The tunnel page's rows follow the policy; with the login's information
// used for the tunnel the sheet keeps its one page.
TEST_F(UserInfoSheetTest, TheTunnelPageIsThereOnlyWhenTheTunnelHasItsOwnCredentials) {
  struct Case {
    bool enabled, same;
    const char* domain;
    bool editable;
    bool page, domainShown, domainEnabled;
  } cases[] = {
      {false, false, "", false, false, false, false},
      {true, true, "", false, false, false, false},
      {true, false, "", false, true, false, false},
      {true, false, "VPNCORP", false, true, true, false},
      {true, false, "", true, true, true, true},
  };
  for (const Case& c : cases) {
    policy.vpnEnabled = c.enabled;
    policy.vpnSameUserInfo = c.same;
    policy.vpnDomain = c.domain;
    policy.vpnDomainEditable = c.editable;
    SCOPED_TRACE(std::string(c.domain) + (c.enabled ? " enabled" : "") + (c.same ? " same" : ""));
    auto sheet = Sheet(false, 1);
    ASSERT_EQ(sheet->VpnPage() != nullptr, c.page);
    if (!c.page) continue;
    auto* domain = FindControl(sheet->VpnPage(), vpnpage::IDC_DOMAIN);
    ASSERT_TRUE(domain);
    EXPECT_EQ(!domain->isHidden(), c.domainShown);
    EXPECT_EQ(domain->isEnabled(), c.domainEnabled);
  }
}

// The domain combo shows its longest domain whole, within the form's width.
TEST_F(UserInfoSheetTest, TheDomainComboFitsTheLongestDomain) {
  customer.domainList = {"roam.example.net", "corp.example.com"};
  customer.domainEditable = true;
  prefs.userName = "demo";
  prefs.domain = "roam.example.net";
  auto sheet = Sheet(false);
  sheet->show();
  QApplication::processEvents();
  auto* combo = qobject_cast<QComboBox*>(FindControl(sheet.get(), login::IDC_DOMAIN_EDITABLE_COMBO));
  ASSERT_TRUE(combo && combo->lineEdit());
  QLineEdit* field = combo->lineEdit();
  // Whole: an edit field draws its text 2 pixels in from each side, the
  // cursor after it.
  EXPECT_EQ(field->text(), "roam.example.net");
  EXPECT_GT(field->contentsRect().width() - 2 * 2, field->fontMetrics().horizontalAdvance(field->text()));
  DialogUnits units(sheet->Page().font());
  EXPECT_LE(sheet->Page().width(), units.X(CLogin::kFormWidthUnits));

  // A domain too long for the form is scrolled in its field, the form keeps its width.
  customer.domainList = {std::string(120, 'w') + ".example.net", "corp"};
  auto wide = Sheet(false);
  wide->show();
  QApplication::processEvents();
  EXPECT_LE(wide->Page().width(), units.X(CLogin::kFormWidthUnits));
}

// The PIN's row is there for a mobile line only; it takes digits, shows
// stars, refuses a PIN no SIM takes and hands the PIN to the preferences.
TEST_F(UserInfoSheetTest, AMobileLineAsksForTheSimPin) {
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "pw";
  prefs.simPin = "4321";
  ChooseLine("");
  {
    auto modem = Sheet(false);
    auto* pin = FindControl(modem.get(), login::IDC_SIM_PIN);
    ASSERT_NE(pin, nullptr);
    modem->show();
    EXPECT_FALSE(pin->isVisible());
    EXPECT_FALSE(FindControl(modem.get(), login::IDC_SIM_PIN_LABEL)->isVisible());
  }

  ChooseLine(kLineKindMobile);
  auto sheet = Sheet(true);
  std::vector<AutomationReply> replies;
  auto script = RunScript(server,
                          {{{"tree"}},
                           {{"set-text", "CConnectOptDlg", "1041", ""}},
                           {{"type", "CConnectOptDlg", "1041", "1x2"}},
                           {{"click", "CConnectOptDlg", "1"}},
                           {{"tree"}},
                           {{"answer", "OK"}},
                           {{"type", "CConnectOptDlg", "1041", "3-4"}},
                           {{"tree"}},
                           {{"click", "CConnectOptDlg", "1"}}},
                          &replies);
  ASSERT_EQ(sheet->exec(), QDialog::Accepted);
  ASSERT_EQ(replies.size(), 9u);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;
  QJsonObject opened = TreeWindow(replies[0], "CConnectOptDlg");
  EXPECT_TRUE(TreeControl(opened, login::IDC_SIM_PIN)["visible"].toBool());
  EXPECT_EQ(TreeControl(opened, login::IDC_SIM_PIN)["text"].toString(), "****");
  EXPECT_EQ(TreeWindow(replies[4], "MessageBox")["text"].toString(), "The SIM PIN must be 4 to 8 digits.");
  EXPECT_EQ(TreeControl(TreeWindow(replies[7], "CConnectOptDlg"), login::IDC_SIM_PIN)["text"].toString(), "****")
      << "the letters and signs were not taken";
  sheet->StoreInto(prefs);
  EXPECT_EQ(prefs.simPin, "1234");
  auto* pin = qobject_cast<QLineEdit*>(FindControl(sheet.get(), login::IDC_SIM_PIN));
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->text(), "") << "emptied when the sheet closed";
  EXPECT_EQ(pin->maxLength(), 8);
}

// Without validation OK accepts an emptied user name, and StoreInto writes the blank over "joe".
// In the second half the sheet is closed instead and StoreInto is not called, so "ann" stays in
// the page and the preferences keep "joe".
TEST_F(UserInfoSheetTest, OkWithoutValidationStoresEmptyValuesCancelStoresNothing) {
  prefs.userName = "joe";
  prefs.savePassword = true;
  auto sheet = Sheet(false);
  auto script = RunScript(server, {{{"set-text", "CConnectOptDlg", "1006", ""}},
                     {{"check", "CConnectOptDlg", "1024", "0"}},
                     {{"click", "CConnectOptDlg", "1"}}});
  ASSERT_EQ(sheet->exec(), QDialog::Accepted);
  sheet->StoreInto(prefs);
  EXPECT_EQ(prefs.userName, "");
  EXPECT_FALSE(prefs.savePassword);

  prefs.userName = "joe";
  sheet = Sheet(false);
  script = RunScript(server, {{{"set-text", "CConnectOptDlg", "1006", "ann"}}, {{"close", "CConnectOptDlg"}}});
  ASSERT_EQ(sheet->exec(), QDialog::Rejected);
  EXPECT_EQ(prefs.userName, "joe");
}

}  // namespace
}  // namespace corvane
