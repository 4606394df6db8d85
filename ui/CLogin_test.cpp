// The login page's password box after the User Info sheet closes.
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

namespace corvane {
namespace {

TEST(CLoginTest, ThePasswordBoxIsEmptiedWhenTheSheetClosesAndNotBefore) {
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
  NoProtectedData protector;
  UserPreferences prefs{*hive, profile, customer, policy, protector};
  QtMessageBoxService boxes{"NomraConnect PDA"};
  prefs.userName = "joe";
  prefs.domain = "corp";
  prefs.password = "s3cret";

  struct Case {
    const char* what;
    bool ok;
    bool pageShownAtTheEnd;
  };
  for (const Case& c : {Case{"OK", true, true}, Case{"Cancel", false, true},
                        Case{"Cancel on another page", false, false}}) {
    SCOPED_TRACE(c.what);
    const bool ok = c.ok;
    CConnectOptDlg sheet(CConnectOptDlg::kUserInfoCaptionString, nullptr, 0, true, customer, policy, prefs, boxes);
    auto* box = qobject_cast<QLineEdit*>(FindControl(&sheet, login::IDC_PASSWORD));
    ASSERT_NE(box, nullptr);
    sheet.show();
    EXPECT_EQ(box->text(), "s3cret");
    // Another page chosen and this one chosen again: the box keeps its text.
    sheet.Page().hide();
    sheet.Page().show();
    EXPECT_EQ(box->text(), "s3cret");
    box->setText("n3w-s3cret");
    if (!c.pageShownAtTheEnd) sheet.Page().hide();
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
      EXPECT_EQ(after.password, "n3w-s3cret");
    }
  }
}

}  // namespace
}  // namespace corvane
