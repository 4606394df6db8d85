// The User Info sheet's password boxes after the sheet closes.
#include "ui/CLogin.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/registry/RegistryHive.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "ui/CConnectOptDlg.h"
#include "ui/CVpnLogin.h"

namespace corvane {
namespace {

TEST(CLoginTest, ThePasswordBoxesAreEmptiedWhenTheSheetClosesAndNotBefore) {
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
  // The sheet has both pages.
  policy.vpnEnabled = true;
  policy.vpnSameUserInfo = false;
  NoProtectedData protector;
  UserPreferences prefs{*hive, profile, customer, policy, protector};
  QtMessageBoxService boxes{"NomraConnect PDA"};
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "s3cret";
  prefs.vpnUserName = "joe-vpn";
  prefs.vpnPassword = "s3cret";

  struct Box {
    const char* page;
    int id;
    std::string UserPreferences::*field;
  };
  struct Case {
    const char* what;
    bool ok;
    bool pageShownAtTheEnd;
  };
  for (const Box& b : {Box{"login", login::IDC_PASSWORD, &UserPreferences::password},
                       Box{"tunnel", vpnpage::IDC_PASSWORD, &UserPreferences::vpnPassword}}) {
    for (const Case& c :
         {Case{"OK", true, true}, Case{"Cancel", false, true}, Case{"Cancel on another page", false, false}}) {
      SCOPED_TRACE(std::string(b.page) + ": " + c.what);
      const bool ok = c.ok;
      CConnectOptDlg sheet(CConnectOptDlg::kUserInfoCaptionString, nullptr, 0, true, customer, policy, prefs, boxes);
      auto* box = qobject_cast<QLineEdit*>(FindControl(&sheet, b.id));
      ASSERT_NE(box, nullptr);
      QWidget* page = box->parentWidget();
      sheet.show();
      EXPECT_EQ(box->text(), "s3cret");
      // Another page chosen and this one chosen again: the box keeps its text.
      page->hide();
      page->show();
      EXPECT_EQ(box->text(), "s3cret");
      box->setText("n3w-s3cret");
      if (!c.pageShownAtTheEnd) page->hide();
      if (ok) {
        sheet.accept();
      } else {
        sheet.reject();
      }
      EXPECT_FALSE(sheet.isVisible());
      EXPECT_EQ(box->text(), "");
      box->undo();
      EXPECT_EQ(box->text(), "");
      // What OK took is still handed to the preferences.
      if (ok) {
        UserPreferences after{*hive, profile, customer, policy, protector};
        sheet.StoreInto(after);
        EXPECT_EQ(after.*b.field, "n3w-s3cret");
      }
    }
  }
}

}  // namespace
}  // namespace corvane
