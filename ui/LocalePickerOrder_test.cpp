#include "ui/LocalePickerOrder.h"

#include <gtest/gtest.h>
#include <QComboBox>

#include "phonebook/PhonebookTestFiles.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/window/ManualScheduler.h"
#include "ui/CDeviceSelectDlg.h"
#include "ui/CDialPropertiesDlg.h"
#include "ui/MainFormTestWorld.h"

namespace corvane {
namespace {

// Alphabetical for the language, letter case ignored; the C locale, which
// names no language, still sorts "Î" with "I", not after "Z".
TEST(LocalePickerOrderTest, SortsForTheLanguageIgnoringCase) {
  const std::string ile = "\xc3\x8ele-de-France";
  for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
    SCOPED_TRACE(locale.name().toStdString());
    const PickerTextCompare compare = LocalePickerOrder(locale);
    EXPECT_LT(compare(ile, "Provence-Alpes-C\xc3\xb4te d'Azur"), 0);
    EXPECT_GT(compare(ile, "Hauts-de-France"), 0);
    EXPECT_EQ(compare("\xc3\xaele-de", "\xc3\x8eLE-DE"), 0);
    EXPECT_NE(compare("ile", ile.substr(0, 4)), 0);  // the accent still counts
  }
}

std::vector<std::string> Items(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// The main form's Country picker, Dial Properties' country box and Device
// Selection's device box, each made with its own default, show the same
// texts in one order: "É" with the other "E"s, not after "Z" as its bytes
// would put it, and "ecuador" among them whatever its case.
TEST(LocalePickerOrderTest, EverySortedControlShowsTheSameOrder) {
  const std::string egypte = "\xc3\x89gypte", elan = "\xc3\x89lan";
  const std::vector<std::string> names = {"Zambie", egypte, "ecuador", "Estonie"};
  const std::vector<std::string> sorted = {"ecuador", egypte, "Estonie", "Zambie"};

  testing::MainFormWorld world;
  std::string countries, pops = "#VER\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string code = "C" + std::to_string(i);
    countries += code + "," + std::to_string(200 + i) + "," + names[i] + ",1\n";
    pops += testing::PopRow("P" + std::to_string(i), {{0, code}, {2, "Town"}, {3, "1"}, {4, "5550100"}});
  }
  world.dir.Write(testing::NomraFile("cecountry.txt"), countries);
  world.dir.Write(testing::NomraFile("cepbook.txt"), pops);
  world.Load();
  ASSERT_TRUE(world.messages.shown.empty());

  auto view = world.MakeView();
  view->OnInitialUpdate();
  EXPECT_EQ(Items(view->CountryPicker()), sorted);

  CDialPropertiesDlg dialProperties(world.prefs.location, world.phonebook, nullptr, world.root, world.messages,
                                    world.beeper, nullptr, world.countryRules);
  EXPECT_EQ(Items(qobject_cast<QComboBox*>(FindControl(&dialProperties, CDialPropertiesDlg::IDC_COUNTRY))), sorted);

  EmulatorConfig config;
  config.lines.clear();
  for (const std::string& name : names) config.lines.push_back({name + " " + elan, 16, "115200,8N1,none"});
  NoProtectedData protector;
  ManualScheduler scheduler;
  EmulatedTelephony telephony(config, *world.hive);
  EmulatedRemoteAccess remote(config, *world.hive, protector, scheduler);
  QtMessageBoxService boxes("NomraConnect PDA");
  LineDeviceList devices;
  CDeviceSelectDlg deviceSelect("", devices, telephony, remote, boxes, RasEntry{});
  std::vector<std::string> deviceNames;
  for (const std::string& name : sorted) deviceNames.push_back(name + " " + elan);
  EXPECT_EQ(Items(qobject_cast<QComboBox*>(FindControl(&deviceSelect, deviceselect::IDC_DEVICE))), deviceNames);
}

}  // namespace
}  // namespace corvane
