// The Device Selection dialog on the emulated handheld, with the handheld's
// own line configuration dialog, driven offscreen through the automation verbs.
#include "ui/CDeviceSelectDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "platform/qt/QtLineConfigEditor.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/registry/RegistryHive.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/window/ManualScheduler.h"
#include "platform/window/Scheduler.h"
#include "testing/ForwardingTelephony.h"
#include "ui/AutomationScript.h"

namespace corvane {
namespace {

using testing::RunScript;
using testing::TreeControl;
using testing::TreeWindow;

constexpr const char* kHayes = "Hayes Compatible on COM1:";

// Runs the dialog against one emulated handheld per test. Telephony and remote access share
// config_ and hive_, so a test can check what the dialog stored by reading it back through ras_.
class DeviceSelectDlgTest : public ::testing::Test {
 protected:
  DeviceSelectDlgTest() {
    config_.lines = {{kHayes, 16, "115200,8N1,hardware", kTapiVersion2_0},
                     {"Acme ISDN", 16, "64000,8N1,none", kTapiVersion2_0}};
  }
  // The dialog enumerates the devices in its constructor, so a test that changes config_.lines
  // must do so before calling this.
  std::unique_ptr<CDeviceSelectDlg> Dialog(const std::string& current) {
    return std::make_unique<CDeviceSelectDlg>(current, devices_, telephony_, ras_, boxes_, template_);
  }
  // Reads the connection entry back from ras_ and returns its line configuration as text, or
  // "(none)" when the call fails. The optional device argument is written on success alone.
  std::string StoredConfig(std::string* device = nullptr) {
    RasEntry e;
    std::string block(512, '\0');
    std::uint32_t size = kRasEntrySize, infoSize = 512;
    if (ras_.GetEntryProperties("NomraConnect", &e, &size, &block, &infoSize) != 0) return "(none)";
    if (device) *device = e.deviceName;
    return varblock::ConfigString(block);
  }

  // Declaration order matters: config_, hive_, protector_, scheduler_ and editor_ must exist
  // before telephony_ and ras_, whose initialisers use them.
  EmulatorConfig config_;
  std::unique_ptr<RegistryHive> hive_ = MakeMemoryRegistryHive();
  NoProtectedData protector_;
  ManualScheduler scheduler_;
  QtLineConfigEditor editor_;
  EmulatedTelephony telephony_{config_, *hive_, &editor_};
  EmulatedRemoteAccess ras_{config_, *hive_, protector_, scheduler_};
  QtMessageBoxService boxes_{"NomraConnect PDA"};
  LineDeviceList devices_;
  RasEntry template_;
  AutomationServer server_;
};

// Control 3 is Configure and 1 is OK. Each reply has the index of its command, so replies[0] is
// the tree before any click and replies[2] the tree with the line dialog open.
TEST_F(DeviceSelectDlgTest, ConfigureStoresTheEditedLineConfigurationThenOkChoosesTheDevice) {
  auto dlg = Dialog(kHayes);
  std::vector<AutomationReply> replies;
  // The script has to be set up before exec(), which blocks until the last click closes the
  // dialog.
  auto script = RunScript(server_,
            {{{"tree"}},
             {{"click", "CDeviceSelectDlg", "3"}},
             {{"tree"}},
             {{"select", "LineConfigDlg", "1100", "19200"}},
             {{"set-text", "LineConfigDlg", "1102", "ATM0"}},
             {{"click", "LineConfigDlg", "1"}},
             {{"click", "CDeviceSelectDlg", "1"}}},
            &replies);
  ASSERT_EQ(dlg->exec(), QDialog::Accepted);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;

  QJsonObject w = TreeWindow(replies[0], "CDeviceSelectDlg");
  EXPECT_EQ(w["caption"].toString(), "Device Selection");
  QJsonObject combo = TreeControl(w, deviceselect::IDC_DEVICE);
  EXPECT_EQ(combo["items"].toArray(), (QJsonArray{"Acme ISDN", kHayes}));
  EXPECT_EQ(combo["selected"].toInt(), 1);
  // The button is created as "C&onfigure..."; the tree reports it without the mnemonic mark.
  EXPECT_EQ(TreeControl(w, deviceselect::IDC_CONFIGURE)["text"].toString(), "Configure...");
  QJsonObject line = TreeWindow(replies[2], "LineConfigDlg");
  EXPECT_EQ(line["caption"].toString(), kHayes);
  EXPECT_EQ(TreeControl(line, 1100)["text"].toString(), "115200");

  std::string device;
  // From "115200,8N1,hardware" the edit replaced the speed with 19200 and added ATM0 as a fourth
  // field; the middle fields are unchanged.
  EXPECT_EQ(StoredConfig(&device), "19200,8N1,hardware,ATM0");
  EXPECT_EQ(device, kHayes);
  EXPECT_EQ(dlg->ChosenName(), kHayes);
  EXPECT_EQ(dlg->ChosenType(), "MODEM");
}

// Cancelling the line dialog comes back as an error code, reported in a message box that must be
// answered before the device dialog takes the next click. Cancelling the device dialog afterwards
// does not remove the entry already written.
TEST_F(DeviceSelectDlgTest, CancelledConfigurationIsReportedInHexadecimal) {
  auto dlg = Dialog(kHayes);
  std::vector<AutomationReply> replies;
  auto script = RunScript(server_,
            {{{"select", "CDeviceSelectDlg", "1011", "Acme ISDN"}},
             {{"click", "CDeviceSelectDlg", "3"}},
             {{"tree"}},
             {{"click", "LineConfigDlg", "2"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{"click", "CDeviceSelectDlg", "2"}}},
            &replies);
  ASSERT_EQ(dlg->exec(), QDialog::Rejected);
  EXPECT_EQ(TreeWindow(replies[2], "LineConfigDlg")["caption"].toString(), "Acme ISDN");
  EXPECT_EQ(TreeWindow(replies[4], "MessageBox")["text"].toString(),
            "Can not get device configuration information : 80000048");
  std::string device;
  EXPECT_EQ(StoredConfig(&device), "64000,8N1,none");  // the entry written for the device, unedited
  EXPECT_EQ(device, "Acme ISDN");
}

// The first OK fails because "Gone Modem" is shown as text but matches no row. The second fails
// because "Acme" is merely the start of a name. Both leave the dialog open behind a message box,
// hence the two answers; the full name "Acme ISDN" then selects its row.
TEST_F(DeviceSelectDlgTest, AStoredNameNotOfferedSelectsNothingUntilTheUserNamesADevice) {
  auto dlg = Dialog("Gone Modem");
  std::vector<AutomationReply> replies;
  auto script = RunScript(server_,
            {{{"tree"}},
             {{"click", "CDeviceSelectDlg", "1"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{"set-text", "CDeviceSelectDlg", "1011", "Acme"}},
             {{"click", "CDeviceSelectDlg", "1"}},
             {{"answer", "OK"}},
             {{"set-text", "CDeviceSelectDlg", "1011", "Acme ISDN"}},  // typed: the item of that name
             {{"click", "CDeviceSelectDlg", "1"}}},
            &replies);
  ASSERT_EQ(dlg->exec(), QDialog::Accepted);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;
  QJsonObject combo = TreeControl(TreeWindow(replies[0], "CDeviceSelectDlg"), deviceselect::IDC_DEVICE);
  EXPECT_EQ(combo["selected"].toInt(), -1);
  EXPECT_EQ(combo["text"].toString(), "Gone Modem");
  EXPECT_EQ(TreeWindow(replies[2], "MessageBox")["text"].toString(), "Please select a device");
  EXPECT_EQ(dlg->ChosenName(), "Acme ISDN");
  std::string device;
  // Configure is never clicked in this test, so naming the device and pressing OK is enough to
  // write its entry.
  EXPECT_EQ(StoredConfig(&device), "64000,8N1,none");
  EXPECT_EQ(device, "Acme ISDN");
}

// The only device is chosen from the start; its Configure dialog opens over
// the Device Selection dialog.
TEST_F(DeviceSelectDlgTest, TheOnlyDeviceIsPreselectedAndItsConfigurationOpensOverTheDialog) {
  // Keeps the Hayes line and drops Acme, before Dialog() enumerates the devices.
  config_.lines.resize(1);
  auto dlg = Dialog("");
  QPointer<QWidget> lineDialog;
  QWidget* lineParent = nullptr;
  std::vector<AutomationReply> replies;
  auto script = RunScript(server_,
                          {{{"tree"}},
                           {{"click", "CDeviceSelectDlg", "3"}},
                           {{},
                            [&](const AutomationReply&) {
                              // This step sends no command; its callback looks for the line dialog
                              // while it is still open. The parent is noted now because lineDialog
                              // turns null once that window is destroyed.
                              for (QWidget* w : QApplication::topLevelWidgets())
                                if (w->isVisible() && WindowClass(w) == LineConfigDialog::kWindowClass) lineDialog = w;
                              if (lineDialog) lineParent = lineDialog->parentWidget();
                            }},
                           {{"click", "LineConfigDlg", "2"}},
                           {{"answer", "OK"}},
                           {{"click", "CDeviceSelectDlg", "1"}}},
                          &replies);
  ASSERT_EQ(dlg->exec(), QDialog::Accepted);
  QJsonObject combo = TreeControl(TreeWindow(replies[0], "CDeviceSelectDlg"), deviceselect::IDC_DEVICE);
  EXPECT_EQ(combo["selected"].toInt(), 0);
  EXPECT_EQ(combo["text"].toString(), kHayes);
  EXPECT_EQ(dlg->ChosenName(), kHayes);
  // lineParent is compared by address while dlg is still alive.
  EXPECT_EQ(lineParent, dlg.get());
}

// The line under the box follows the chosen device's kind.
TEST_F(DeviceSelectDlgTest, ShowsTheKindOfTheChosenDevice) {
  struct MobileIsdn final : testing::ForwardingTelephony {
    using ForwardingTelephony::ForwardingTelephony;
    std::string LineKind(std::uint32_t device) override { return device == 1 ? kLineKindMobile : ""; }
  } telephony(telephony_);
  // No exec() is needed: the constructor has already filled the box and label, and the setters
  // below emit their signals directly, so the label is up to date when each call returns.
  CDeviceSelectDlg dlg("Acme ISDN", devices_, telephony, ras_, boxes_, template_);
  auto* kind = dlg.findChild<QLabel*>("deviceKind");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->text(), "Mobile data line");
  auto* box = dlg.findChild<QComboBox*>();
  box->setCurrentIndex(box->findText(kHayes));
  EXPECT_EQ(kind->text(), "Telephone line");
  // No item has this name, so the kind is cleared although Hayes remains the box's current row.
  box->setEditText("Gone Modem");
  EXPECT_EQ(kind->text(), "");
}

}  // namespace
}  // namespace corvane
