#include "ui/CDialPropertiesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "platform/qt/WindowIdentity.h"
#include "platform/window/ResourceIds.h"
#include "ui/CFilterEdit.h"
#include "ui/MainFormTestWorld.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

using testing::Choose;
using testing::MainFormWorld;

class DialPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load();
    // Set after Load() so that each test starts with follow off, whatever was loaded; the OK test
    // expects it to be off still.
    world.prefs.location.follow = false;
  }
  // Gives null for an unknown id. Open() accepts null as "no access point", so a mistyped id does
  // not fail here but shows up as an empty preview.
  const PopRecord* Pop(std::string_view id) {
    for (const PopRecord& p : world.phonebook.Pops())
      if (p.POP() == id) return &p;
    return nullptr;
  }
  std::unique_ptr<CDialPropertiesDlg> Open(const PopRecord* pop) {
    return std::make_unique<CDialPropertiesDlg>(world.prefs.location, world.phonebook, pop, world.root,
                                                world.messages, world.beeper, nullptr, world.countryRules);
  }
  template <class W>
  W* Control(QWidget* dialog, int id) {
    // W has to fit the widget's class: qobject_cast gives null otherwise, and the tests use the
    // result at once.
    return qobject_cast<W*>(FindControl(dialog, id));
  }
  QString Preview(QWidget* dialog) { return Control<QLabel>(dialog, CDialPropertiesDlg::IDC_PREVIEW)->text(); }

  MainFormWorld world;
};

TEST_F(DialPropertiesTest, ThePreviewFollowsTheEditsAndCancelStoresNothing) {
  // A copy, since the dialog works on the location itself and reject() has to leave it equal to
  // this.
  const DialLocation before = world.prefs.location;
  auto dialog = Open(Pop("P4"));
  EXPECT_EQ(dialog->windowTitle(), "Dial Properties");
  EXPECT_EQ(Preview(dialog.get()), "011 33 1 45000000");
  EXPECT_EQ(Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_COUNTRY)->currentText(), "United States");

  Control<QLineEdit>(dialog.get(), CDialPropertiesDlg::IDC_DIAL_PREFIX)->setText("9");
  EXPECT_EQ(Preview(dialog.get()), "9, 011 33 1 45000000");
  ASSERT_TRUE(Choose(Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_CALL_WAITING), "*70,"));
  // The parts are put together in dialing order: the prefix "9" with a comma, the call waiting
  // code "*70,", then the international number.
  EXPECT_EQ(Preview(dialog.get()), "9, *70, 011 33 1 45000000");

  auto* areaCode = Control<CFilterEdit>(dialog.get(), CDialPropertiesDlg::IDC_AREA_CODE);
  testing::TypeText(areaCode, "4x");
  EXPECT_EQ(areaCode->text(), "4");
  // One beep for the refused "x" and none for the "4".
  EXPECT_EQ(world.beeper.count, 1);

  dialog->reject();
  EXPECT_EQ(world.prefs.location, before);
}

TEST_F(DialPropertiesTest, OkStoresTheLocationAndTheAreaRuleFollowsTheCallingCode) {
  auto dialog = Open(Pop("P1"));
  auto* country = Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_COUNTRY);
  auto* areaRule = Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_AREA_RULE);
  EXPECT_TRUE(areaRule->isEnabled());
  ASSERT_TRUE(Choose(country, "France"));
  EXPECT_FALSE(areaRule->isEnabled());
  ASSERT_TRUE(Choose(country, "United States"));
  EXPECT_TRUE(areaRule->isEnabled());
  ASSERT_TRUE(Choose(areaRule, "Dial 1 + area code"));
  ASSERT_TRUE(Choose(Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_DIAL_USING), "Pulse"));
  Control<CFilterEdit>(dialog.get(), CDialPropertiesDlg::IDC_AREA_CODE)->setText("415");
  // France is chosen last on purpose: it disables the area rule, yet OK still has to store the
  // rule and the area code set before, as callType 2 and "415".
  ASSERT_TRUE(Choose(country, "France"));

  dialog->accept();
  EXPECT_EQ(world.prefs.location.fromCountryCode, "FR");
  EXPECT_EQ(world.prefs.location.fromAreaCode, "415");
  EXPECT_EQ(world.prefs.location.callType, 2);
  EXPECT_EQ(world.prefs.location.tonePulse, 1);
  EXPECT_FALSE(world.prefs.location.follow);
}

TEST_F(DialPropertiesTest, SameLocationTakesTheAccessPointsPlaceAndLocksTheLocationControls) {
  world.prefs.location.callWaiting = "*71,";
  auto dialog = Open(Pop("P5"));  // Nice, all cities
  auto* callWaiting = Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_CALL_WAITING);
  EXPECT_EQ(callWaiting->count(), 5);
  EXPECT_EQ(callWaiting->currentText(), "*71,");
  auto* country = Control<QComboBox>(dialog.get(), CDialPropertiesDlg::IDC_COUNTRY);
  auto* areaCode = Control<CFilterEdit>(dialog.get(), CDialPropertiesDlg::IDC_AREA_CODE);
  areaCode->setText("555");
  Control<QCheckBox>(dialog.get(), CDialPropertiesDlg::IDC_SAME_LOCATION)->click();
  EXPECT_EQ(country->currentText(), "France");
  EXPECT_EQ(areaCode->text(), "555");  // an all-city access point leaves the area code
  EXPECT_FALSE(country->isEnabled());
  EXPECT_FALSE(areaCode->isEnabled());

  auto none = Open(nullptr);
  EXPECT_EQ(Preview(none.get()), "");
  // Ticking the box locks the country even with no access point to take a place from, and the
  // preview stays empty.
  Control<QCheckBox>(none.get(), CDialPropertiesDlg::IDC_SAME_LOCATION)->click();
  EXPECT_FALSE(Control<QComboBox>(none.get(), CDialPropertiesDlg::IDC_COUNTRY)->isEnabled());
  EXPECT_EQ(Preview(none.get()), "");
}

// Every label, the check box and the buttons can be reached by Alt and a
// letter of their own, and Tab goes through the fields as they are read.
TEST_F(DialPropertiesTest, MnemonicsAndTabInReadingOrder) {
  auto dialog = Open(Pop("P4"));
  dialog->show();
  EXPECT_EQ(testing::MnemonicFault(dialog.get()), "");
  // The labels' texts are the dialog's own, with a mnemonic mark the only change.
  QStringList labels;
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->buddy()) labels << QString(l->text()).remove(QLatin1Char('&'));
  labels << Control<QCheckBox>(dialog.get(), CDialPropertiesDlg::IDC_SAME_LOCATION)->text().remove(QLatin1Char('&'));
  using Labels = DialPropertiesModel::Labels;
  EXPECT_EQ(labels, (QStringList{Labels::kDialPrefix, Labels::kCallWaiting, Labels::kDialUsing, Labels::kCountry,
                                 Labels::kAreaCode, Labels::kAreaRule, Labels::kSameLocation}));
  EXPECT_EQ(testing::ReadingOrderFault(dialog.get()), "");
  std::vector<int> ids;
  for (QWidget* w : testing::TabChain(dialog.get())) ids.push_back(ControlId(w));
  EXPECT_EQ(ids, (std::vector<int>{CDialPropertiesDlg::IDC_DIAL_PREFIX, CDialPropertiesDlg::IDC_CALL_WAITING,
                                   CDialPropertiesDlg::IDC_DIAL_USING, CDialPropertiesDlg::IDC_SAME_LOCATION,
                                   CDialPropertiesDlg::IDC_COUNTRY, CDialPropertiesDlg::IDC_AREA_CODE,
                                   CDialPropertiesDlg::IDC_AREA_RULE, IDOK, IDCANCEL}));
}

}  // namespace
}  // namespace corvane
