// The User Info sheet driven offscreen through the automation verbs.
#include "ui/CConnectOptDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/registry/RegistryHive.h"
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
                                            customer, policy, prefs, boxes);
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
};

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
  auto sheet = Sheet(false, 1);  // the VPN start page: the one login page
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
}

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
