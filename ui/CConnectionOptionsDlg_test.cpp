#include "ui/CConnectionOptionsDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include "platform/qt/WindowIdentity.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/FakeProtectedData.h"
#include "platform/window/ResourceIds.h"
#include "settings/StartupSettings.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

using namespace connectionoptions;

class ConnectionOptionsDlgTest : public ::testing::Test {
 protected:
  void Load(bool mayChangeSmartRedial, bool mayChangeRoaming = true) {
    hive->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Profile", "AllowChangeSmartRedial",
                   RegValue::String(mayChangeSmartRedial ? "yes" : "no"));
    hive->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Profile", "AllowChangeRoaming",
                   RegValue::String(mayChangeRoaming ? "yes" : "no"));
    settings.Load();
    model.emplace(settings.customer, settings.prefs);
    dialog = std::make_unique<CConnectionOptionsDlg>(*model, nullptr);
  }
  template <class T>
  T* Control(int id) {
    auto* control = qobject_cast<T*>(FindControl(dialog.get(), id));
    EXPECT_NE(control, nullptr) << id;
    return control;
  }

  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  FakeProtectedData protector;
  StartupSettings settings{*hive, protector};
  std::optional<ConnectionOptionsModel> model;
  std::unique_ptr<CConnectionOptionsDlg> dialog;
};

TEST_F(ConnectionOptionsDlgTest, TheSwitchesGreyTheirValuesAndOkWritesTheKeys) {
  Load(true);
  EXPECT_EQ(WindowClass(dialog.get()), "CConnectionOptionsDlg");
  auto* smart = Control<QCheckBox>(IDC_SMART_REDIAL);
  auto* attempts = Control<QSpinBox>(IDC_REDIAL_ATTEMPTS);
  auto* idle = Control<QCheckBox>(IDC_IDLE_HANG_UP);
  auto* minutes = Control<QSpinBox>(IDC_IDLE_MINUTES);
  EXPECT_TRUE(smart->isEnabled());
  EXPECT_FALSE(attempts->isEnabled());
  EXPECT_FALSE(minutes->isEnabled());
  smart->click();
  idle->click();
  EXPECT_TRUE(attempts->isEnabled());
  EXPECT_TRUE(minutes->isEnabled());
  attempts->setValue(4);
  minutes->setValue(20);
  auto* roaming = Control<QCheckBox>(IDC_ALLOW_ROAMING);
  EXPECT_TRUE(roaming->isEnabled());
  EXPECT_FALSE(roaming->isChecked());
  roaming->click();
  Control<QPushButton>(IDOK)->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(settings.prefs.smartRedial);
  EXPECT_EQ(settings.prefs.redialAttempts, 4);
  EXPECT_EQ(hive->QueryValue("software\\Nomra\\NomraDialer\\userpref.ini\\Connect", "IdleTimeout")->AsString(), "20");
  EXPECT_TRUE(settings.prefs.allowRoaming);
  EXPECT_EQ(hive->QueryValue("software\\Nomra\\NomraDialer\\userpref.ini\\Connect", "AllowRoaming")->AsString(), "yes");
}

TEST_F(ConnectionOptionsDlgTest, AllowRoamingIsGreyedWhereTheProfileLocksIt) {
  Load(true, false);
  auto* roaming = Control<QCheckBox>(IDC_ALLOW_ROAMING);
  EXPECT_FALSE(roaming->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(IDC_SMART_REDIAL)->isEnabled());
  EXPECT_EQ(roaming->text(), "Allow r&oaming");
}

TEST_F(ConnectionOptionsDlgTest, SmartRedialIsGreyedWhereTheProfileForbidsAndCancelWritesNothing) {
  Load(false);
  EXPECT_FALSE(Control<QCheckBox>(IDC_SMART_REDIAL)->isEnabled());
  Control<QSpinBox>(IDC_PAUSE)->setValue(3);
  Control<QPushButton>(IDCANCEL)->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(settings.prefs.pauseBetweenDial, 8);
  EXPECT_FALSE(hive->QueryValue("software\\Nomra\\NomraDialer\\userpref.ini\\Connect", "PauseBetweenDial"));
}

TEST_F(ConnectionOptionsDlgTest, MnemonicsAndTabInReadingOrder) {
  Load(true);
  dialog->show();
  EXPECT_EQ(testing::MnemonicFault(dialog.get()), "");
  EXPECT_EQ(testing::ReadingOrderFault(dialog.get()), "");
}

}  // namespace
}  // namespace corvane
