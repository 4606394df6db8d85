/*
 * Runs the main form with its real model inside a MainFormWorld, which supplies the phonebook, the
 * preferences, dialogs that record their calls, and timers that move only when told to. A test
 * prepares files and preferences first, since the view reads them when it is made and first shown.
 * It then acts through pickers, rows, keys and buttons, and compares the widgets, the recorded
 * calls and the preferences with what is expected. Rows are mostly named by their access-point
 * ids, P1 to P5, so an expected list shows both the filtering and the order. The last two tests
 * check the layout and the keyboard order on the same fixture.
 */
#include "ui/CCorvaneView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "connection/PrepareRasEntries.h"
#include "connection/RecordingConnectionWindow.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/ManualWindowTimers.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/WindowMessages.h"
#include "ui/CFilterEdit.h"
#include "ui/CPopListCtrl.h"
#include "ui/LocalePickerOrder.h"
#include "ui/MainFormTestWorld.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

using testing::Choose;
using testing::Items;
using testing::MainFormWorld;
using testing::NomraFile;
using testing::PopRow;
using testing::RowPops;
using testing::SelectedPops;
using testing::SelectRows;
using testing::TypeText;
using Pops = std::vector<std::string>;

// Every access point in city order; the all-city one last (placement 1 until
// a country is chosen).
const Pops kAll = {"P1", "P3", "P2", "P4", "P5"};

class MainFormTest : public ::testing::Test {
 protected:
  // Showing the view triggers its first fill, so anything that must be in place for it has to be
  // written before this call. Tests that need saved preferences do the steps themselves, because
  // the preferences are set between Load and MakeView.
  void Start() {
    world.Load();
    view = world.MakeView();
    view->show();
    ASSERT_TRUE(view->isVisible());
  }
  CPopListCtrl& List() { return *view->List(); }
  void Advance(std::uint64_t ms) { world.timers.Advance(ms); }
  // A failed assertion here leaves only this helper, not the test. On a disabled button click()
  // has no effect, so the caller sees nothing happen.
  void Click(int id) {
    auto* button = qobject_cast<QPushButton*>(FindControl(view.get(), id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }

  // The view works on references into the world, so the world is declared first and destroyed
  // last.
  MainFormWorld world;
  std::unique_ptr<CCorvaneView> view;
};

TEST_F(MainFormTest, FirstStartListsEverythingWithTheFirstRowSelected) {
  Start();
  EXPECT_EQ(RowPops(List()), kAll);
  EXPECT_EQ(SelectedPops(List()), Pops{"P1"});
  EXPECT_TRUE(view->ConnectButton()->isEnabled());
  EXPECT_TRUE(view->DialStringBox()->isEnabled());
  EXPECT_EQ(view->DialStringBox()->text().toStdString(), view->DialString());
  // Same area: "Same location" moved the location to Boston's 617.
  EXPECT_EQ(view->DialString(), " 5550100");
  EXPECT_EQ(world.prefs.location.fromAreaCode, "617");
  // The picker is filled but nothing is chosen, since no country was saved.
  EXPECT_EQ(view->CountryPicker()->currentIndex(), -1);
  EXPECT_EQ(Items(view->CountryPicker()), (std::vector<std::string>{"France", "United States"}));
  // The wait cursor shown during the fill must be down again once the start is over.
  EXPECT_EQ(world.waitCursor.Count(), 0);
  EXPECT_TRUE(world.messages.shown.empty());
  // Texts made on request from the records.
  ASSERT_EQ(List().Model().columnCount(), 2);
  EXPECT_EQ(List().Model().headerData(0, Qt::Horizontal).toString(), "City");
  EXPECT_EQ(List().Model().headerData(1, Qt::Horizontal).toString(), "Number");
  // Row 2 is P2, the third entry of kAll.
  EXPECT_EQ(List().Model().index(2, 0).data().toString(), "New York");
  EXPECT_EQ(List().Model().index(2, 1).data().toString(), "(212) 5550111");
  EXPECT_EQ(List().ColumnWidth(0), 112);
  EXPECT_EQ(List().ColumnWidth(1), 100);
}

// A row's tooltip adds the provider's figures of its access point, read at
// start from the device; the columns stay as they are.
TEST_F(MainFormTest, ARowsTooltipShowsItsAccessPointsFigures) {
  // The file has to exist before Start, because the view's constructor loads the figures once. The
  // entry for P2 gives the 40 calls, the 87.5 percent and the 12 seconds that the tooltip puts
  // under the cell's own text.
  world.dir.Write("Program Files/Nomra/quality.txt", "#quality 1\r\nP2,40,87.5,12\r\n");
  Start();
  ASSERT_EQ(RowPops(List())[2], "P2");
  EXPECT_EQ(List().Model().index(2, 1).data().toString(), "(212) 5550111");
  EXPECT_EQ(List().Model().index(2, 1).data(Qt::ToolTipRole).toString(),
            "(212) 5550111\n87.5% of 40 calls connected, in 12 s (median)");
  // P1 has no entry in the file, so its tooltip is the cell's text alone.
  EXPECT_EQ(List().Model().index(0, 0).data(Qt::ToolTipRole).toString(), "Boston");
}

// The pickers follow the user's language, not the texts' bytes, and the
// restore's prefix match goes by the same order.
TEST_F(MainFormTest, PickersSortForTheUsersLanguageAndTheRestoreFollows) {
  // In UTF-8 the accented capital starts with byte C3, which is above every ASCII letter. Sorted
  // by bytes this region would come after Provence; in French order it belongs between Bretagne
  // and Provence.
  const std::string ile = "\xc3\x8ele-de-France";
  const std::string provence = "Provence-Alpes-C\xc3\xb4te d'Azur";
  // The regions are written in neither of the two orders, so the expected result cannot come from
  // the file's own sequence.
  world.dir.Write(NomraFile("ceregion.txt"), "US,MA,Massachusetts,MA\nFR,PAC," + provence + ",PAC\nFR,IDF," + ile +
                                                  ",IDF\nFR,BRE,Bretagne,BRE\n");
  world.dir.Write(NomraFile("cepbook.txt"),
                  "#VER\n" + PopRow("P1", {{0, "US"}, {1, "MA"}, {2, "Boston"}, {3, "617"}, {4, "5550100"}}) +
                      PopRow("P4", {{0, "FR"}, {1, "PAC"}, {2, "Nice"}, {3, "4"}, {4, "93000000"}}) +
                      PopRow("P5", {{0, "FR"}, {1, "IDF"}, {2, "\xc3\x89vry"}, {3, "1"}, {4, "60000000"}}) +
                      PopRow("P6", {{0, "FR"}, {1, "IDF"}, {2, "Paris"}, {3, "1"}, {4, "45000000"}}) +
                      PopRow("P7", {{0, "FR"}, {1, "BRE"}, {2, "Rennes"}, {3, "2"}, {4, "99000000"}}));
  // Fixes the order to French, so that the outcome does not depend on the locale of the machine
  // running the test. It has to be set before the view is made.
  world.pickerOrder = LocalePickerOrder(QLocale(QLocale::French, QLocale::France));
  world.Load();
  // Both saved texts differ in case from the picker items, and the region is only the start of its
  // item, so an exact comparison would restore neither.
  world.prefs.country = "france";
  world.prefs.region = "\xc3\xaele-de";  // "île-de": the saved text's start, in another case
  view = world.MakeView();
  // Called directly, without a show: the first fill does not need a visible window.
  view->OnInitialUpdate();
  EXPECT_EQ(Items(view->StatePicker()), (std::vector<std::string>{"Bretagne", ile, provence}));
  EXPECT_EQ(view->StatePicker()->currentText().toStdString(), ile);
  // Only the cities of the restored region appear, without Nice and Rennes, and the accented name
  // sorts before Paris.
  EXPECT_EQ(Items(view->CityPicker()), (std::vector<std::string>{"\xc3\x89vry", "Paris"}));
}

TEST_F(MainFormTest, AreaCodeTypingRebuildsOnceASecondAfterTheLastDigit) {
  Start();
  // The start has already used the wait cursor, so rebuilds are counted as a difference from here.
  const int rebuildsBefore = world.waitCursor.begun;
  // The digits fall at 0, 400 and 800 ms, and the loop ends at 1200. Had the first digit's second
  // not been restarted, the list would have been rebuilt at 1000.
  for (QString digit : {"2", "1", "2"}) {
    TypeText(view->AreaCodeBox(), digit);
    Advance(400);
  }
  EXPECT_EQ(RowPops(List()), kAll);
  EXPECT_EQ(world.timers.PeriodOf(CCorvaneView::kAreaCodeTimerId), 1000u);
  // This reaches 1799 ms, one short of the full second after the last digit at 800; the next step
  // of 1 ms completes it.
  Advance(599);
  EXPECT_EQ(RowPops(List()), kAll);
  Advance(1);
  // P2 has the area code 212, and P5, the all-city access point, is listed along with it.
  EXPECT_EQ(RowPops(List()), (Pops{"P2", "P5"}));
  // One rebuild for three digits: the earlier expiries never ran.
  EXPECT_EQ(world.waitCursor.begun - rebuildsBefore, 1);
  EXPECT_FALSE(world.timers.IsRunning(CCorvaneView::kAreaCodeTimerId));
  // Nothing selected after the rebuild: the first row has the focus only.
  EXPECT_TRUE(SelectedPops(List()).empty());
  EXPECT_EQ(List().currentIndex().row(), 0);
  EXPECT_FALSE(view->ConnectButton()->isEnabled());
  EXPECT_EQ(view->DialString(), "");

  // A refused letter leaves the box as it was and beeps once.
  TypeText(view->AreaCodeBox(), "a");
  EXPECT_EQ(view->AreaCodeBox()->text(), "212");
  EXPECT_EQ(world.beeper.count, 1);
}

// Follows one typed area code through three choices: the country still uses it, the state drops
// it, and the city narrows the result further.
TEST_F(MainFormTest, ACountryKeepsTheTypedAreaCodeAndEmptiesTheBoxWithoutWidening) {
  Start();
  TypeText(view->AreaCodeBox(), "212");
  Advance(1000);
  ASSERT_EQ(RowPops(List()), (Pops{"P2", "P5"}));

  ASSERT_TRUE(Choose(view->CountryPicker(), "United States"));
  // The rebuild still filters by the typed 212 although the box is emptied. Without it P1 in
  // Boston and P3 in Brooklyn would be listed too.
  EXPECT_EQ(RowPops(List()), Pops{"P2"});
  EXPECT_EQ(view->AreaCodeBox()->text(), "");
  // Emptying the box is itself a text change and starts the timer. While the trigger is disarmed,
  // the expiry does not rebuild the list with an empty area code, which would widen it.
  EXPECT_FALSE(view->AreaCodeTriggerArmed());
  Advance(1000);  // the silent set's expiry is swallowed
  EXPECT_EQ(RowPops(List()), Pops{"P2"});
  EXPECT_TRUE(view->AreaCodeTriggerArmed());
  EXPECT_EQ(Items(view->StatePicker()), (std::vector<std::string>{"Massachusetts", "New York"}));
  EXPECT_EQ(Items(view->CityPicker()), (std::vector<std::string>{"Boston MA", "Brooklyn NY", "New York NY"}));

  ASSERT_TRUE(Choose(view->StatePicker(), "New York"));
  // P3, with area code 718, is back: the typed 212 no longer applies once a state is chosen.
  EXPECT_EQ(RowPops(List()), (Pops{"P3", "P2"}));
  EXPECT_EQ(Items(view->CityPicker()), (std::vector<std::string>{"Brooklyn NY", "New York NY"}));
  ASSERT_TRUE(Choose(view->CityPicker(), "Brooklyn NY"));
  EXPECT_EQ(RowPops(List()), Pops{"P3"});
}

TEST_F(MainFormTest, ClearEmptiesAtOnceAndListsEverythingASecondLater) {
  Start();
  ASSERT_TRUE(Choose(view->CountryPicker(), "France"));
  // Lets any expiry left over from the country choice pass, so that Clear starts with the trigger
  // armed.
  Advance(1000);
  ASSERT_TRUE(view->AreaCodeTriggerArmed());
  Click(CCorvaneView::IDC_CLEAR);
  EXPECT_EQ(view->CountryPicker()->currentIndex(), -1);
  EXPECT_EQ(view->StatePicker()->count(), 0);
  EXPECT_EQ(view->CityPicker()->count(), 0);
  // The list is emptied at once and stays empty until the second has passed, so there is a time
  // when nothing can be dialled.
  EXPECT_TRUE(RowPops(List()).empty());
  EXPECT_EQ(view->DialStringBox()->text(), "");
  EXPECT_FALSE(view->ConnectButton()->isEnabled());
  Advance(1000);
  // The all-city P5 now comes first, while in kAll it is last: choosing France moved it to the
  // front, and Clear does not undo that.
  EXPECT_EQ(RowPops(List()), (Pops{"P5", "P1", "P3", "P2", "P4"}));  // France's placement stays
}

TEST_F(MainFormTest, TwoSelectedRowsShowTheFirstRowsDialStringInADisabledBox) {
  Start();
  // Row 3 is P4 in Paris; its dial string is kept to show below that the box has changed.
  SelectRows(List(), {3});
  const std::string paris = view->DialString();
  EXPECT_EQ(view->CommandEnabled(ID_BOOKMARKS_ADD), true);
  // Row 3 is named before row 1 here, yet the first selected record is P3: the position in the
  // list counts, not the order of selecting.
  SelectRows(List(), {3, 1});
  EXPECT_EQ(SelectedPops(List()), (Pops{"P3", "P4"}));
  EXPECT_TRUE(view->ConnectButton()->isEnabled());
  // With several rows the box is disabled, while Connect stays enabled and takes them all.
  EXPECT_FALSE(view->DialStringBox()->isEnabled());
  EXPECT_EQ(view->SelectedPop()->POP(), "P3");
  EXPECT_NE(view->DialString(), paris);
  EXPECT_EQ(view->DialStringBox()->text().toStdString(), view->DialString());
  EXPECT_EQ(view->CommandEnabled(ID_BOOKMARKS_ADD), false);
  // No value is a different answer from false: the form leaves the state of this command
  // undecided.
  EXPECT_FALSE(view->CommandEnabled(ID_BOOKMARKS_SELECT).has_value());
}

TEST_F(MainFormTest, ColumnClickReordersAndKeepsTheSelectionWithItsRecord) {
  Start();
  SelectRows(List(), {1});  // P3
  // Emitting the header's signal stands for a mouse click on the Number column and goes straight
  // to the handler the view connected.
  emit List().header()->sectionClicked(1);
  EXPECT_EQ(RowPops(List()), (Pops{"P4", "P5", "P2", "P1", "P3"}));
  // P3 moves from row 1 to row 4. Both the selection and the focus must follow the record and not
  // stay on the row number.
  EXPECT_EQ(SelectedPops(List()), Pops{"P3"});
  EXPECT_EQ(List().currentIndex().row(), 4);
  emit List().header()->sectionClicked(1);
  // A second click on the same column gives the exact reverse of the first order, with direction
  // -1.
  EXPECT_EQ(RowPops(List()), (Pops{"P3", "P1", "P2", "P5", "P4"}));
  EXPECT_EQ(view->SortState().direction, -1);
}

// With two rows selected, a click that reverses their order makes the other
// one the first: the box shows its dial string, and the call it starts
// dials its number and reports it as the access point dialled.
TEST_F(MainFormTest, AColumnClickThatReordersTheSelectionDialsTheNewFirstRowsNumber) {
  world.Load();
  // With user name, domain, password and a device in place, Connect goes straight to the call and
  // opens neither the user information nor the device dialog.
  world.prefs.userName = "ann";
  world.prefs.domain = "example.net";
  world.prefs.password = "secret";
  world.prefs.device = "Hayes Modem";
  world.prefs.deviceType = "MODEM";
  view = world.MakeView();
  view->show();
  SelectRows(List(), {0, 1});  // P1 Boston, P3 Brooklyn
  ASSERT_EQ(view->SelectedPop()->POP(), "P1");
  ASSERT_EQ(view->DialStringBox()->text().toStdString(), " 5550100");

  emit List().header()->sectionClicked(0);  // the City column again: the order reverses
  ASSERT_EQ(SelectedPops(List()), (Pops{"P3", "P1"}));
  EXPECT_EQ(view->SelectedPop()->POP(), "P3");
  EXPECT_EQ(view->DialStringBox()->text().toStdString(), " 5550122");

  // The call itself, on the emulated handheld, with what the form hands over.
  connection_testing::ConnectionWorld line;
  auto action = std::make_unique<EventAction>();
  // The launcher replaces the three placeholders with values of the dialled access point, so the
  // resulting arguments show which record the call used.
  action->commandLine = "agent -e0 <PopID> <ModemPhone> <DialString>";
  line.user.Actions().List(0)->Append(std::move(action));
  RecordingConnectionWindow statusWindow;
  ManualWindowTimers timers;
  QueuedMessagePort port;
  std::string dialled;
  // The hook runs inside the click on Connect, at the moment the form would open the Connection
  // Status dialog, so it can use the test's local objects by reference. It runs a real controller
  // on exactly what the form handed over.
  world.dialogs.onConnection = [&](QWidget*) {
    const auto& handed = world.dialogs.connectionCalls.back();
    std::vector<const PopRecord*> pops;
    // The recorded ids are turned back into phonebook records in the order they were handed over.
    // That order matters, since the first one is to be dialled.
    for (const std::string& id : handed.pops)
      for (const PopRecord& pop : world.phonebook.Pops())
        if (pop.POP() == id) pops.push_back(&pop);
    ConnectionController call(line.context, statusWindow, timers, port, handed.numberPart, pops);
    call.OnInitDialog();
    // Runs what is due at once without moving the clock, before the entry is read.
    timers.Advance(0);
    dialled = line.Entry(kDialEntryName).localPhoneNumber;
  };
  Click(CCorvaneView::IDC_CONNECT);
  ASSERT_EQ(world.dialogs.connectionCalls.size(), 1u);
  EXPECT_EQ(world.dialogs.connectionCalls[0].pops, (Pops{"P3", "P1"}));
  // The entry holds the number without the leading space of the dial string in the box.
  EXPECT_EQ(dialled, "5550122");
  // There are two spaces before the last number: one from the command line and one that the dial
  // string itself begins with.
  EXPECT_EQ(line.launcher.Arguments(), std::vector<std::string>{"-e0 P3 718/5550122  5550122"});
}

TEST_F(MainFormTest, DialPropertiesRereadsTheLocationAndRecomputes) {
  Start();
  // The hook plays the user who sets 9 as the access code in the dialog. On return the form must
  // compute the dial string again, which turns " 5550100" into "9,  5550100".
  world.dialogs.onDialProperties = [&] { world.prefs.location.access = "9"; };
  Click(CCorvaneView::IDC_DIAL_PROPERTIES);
  ASSERT_EQ(world.dialogs.dialPropertiesCalls.size(), 1u);
  EXPECT_EQ(world.dialogs.dialPropertiesCalls[0]->POP(), "P1");
  EXPECT_EQ(view->DialString(), "9,  5550100");
  EXPECT_EQ(view->DialStringBox()->text(), "9,  5550100");

  SelectRows(List(), {});
  Click(CCorvaneView::IDC_DIAL_PROPERTIES);
  // Without a selected row the dialog still opens, with a null record, and no dial string results.
  EXPECT_EQ(world.dialogs.dialPropertiesCalls.back(), nullptr);
  EXPECT_EQ(view->DialString(), "");
}

TEST_F(MainFormTest, EnterInTheListPressesConnect) {
  Start();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // The key goes to the list, not to the view. The list leaves it unhandled, so Qt passes it to
  // the parent, where keyPressEvent presses Connect.
  QApplication::sendEvent(view->List(), &enter);
  // No user information is saved, so the dialog asking for it is the visible sign that Connect was
  // pressed.
  EXPECT_EQ(world.dialogs.userInfoCalls.size(), 1u);  // Connect's first check
  SelectRows(List(), {});
  QApplication::sendEvent(view->List(), &enter);
  EXPECT_EQ(world.dialogs.userInfoCalls.size(), 1u);  // disabled without a row
}

// The call runs with the form hidden and its dialogs parented to it; the
// form comes back with the list focused.
TEST_F(MainFormTest, ConnectRunsTheCallUnderTheHiddenFormAndShowsItAgain) {
  world.Load();
  world.prefs.userName = "ann";
  world.prefs.domain = "example.net";
  // The empty password makes Connect ask for the user information first; the answer prepared below
  // supplies one, and the call goes on. The device is already set, so its dialog must stay closed.
  world.prefs.password = "";
  world.prefs.device = "Hayes Modem";
  world.prefs.deviceType = "MODEM";
  world.dialogs.userInfoResult = UserInfoValues{"ann", "example.net", "secret", false, ""};
  view = world.MakeView();
  view->show();
  QWidget* parentDuringCall = nullptr;
  bool visibleDuringCall = true;
  // The visibility has to be noted inside the hook, because the form is visible again by the time
  // Click returns.
  world.dialogs.onConnection = [&](QWidget* parent) {
    parentDuringCall = parent;
    visibleDuringCall = parent->isVisible();
  };
  Click(CCorvaneView::IDC_CONNECT);
  ASSERT_EQ(world.dialogs.userInfoCalls.size(), 1u);
  EXPECT_TRUE(world.dialogs.deviceCalls.empty());
  ASSERT_EQ(world.dialogs.connectionCalls.size(), 1u);
  EXPECT_EQ(world.dialogs.connectionCalls[0].numberPart, " 5550100");
  EXPECT_EQ(world.dialogs.connectionCalls[0].pops, Pops{"P1"});
  // The form stays the parent of the call's dialog even while it is hidden.
  EXPECT_EQ(parentDuringCall, view.get());
  EXPECT_FALSE(visibleDuringCall);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(world.prefs.selectedPop, 0);
}

// The Options and Bookmarks commands the frame routes to the form reach its
// rules.
TEST_F(MainFormTest, MenuCommandsReachTheRules) {
  Start();
  SelectRows(List(), {3});  // Paris
  EXPECT_EQ(view->CommandEnabled(ID_BOOKMARKS_ADD), true);
  EXPECT_TRUE(view->OnCommand(ID_BOOKMARKS_ADD));
  ASSERT_EQ(world.dialogs.addBookmarkCalls.size(), 1u);
  EXPECT_EQ(world.dialogs.addBookmarkCalls[0].pop, "P4");
  // The prepared result plays the user's choice in the device dialog; the command then has to
  // store its name in the preferences.
  world.dialogs.deviceResult = DeviceChoice{"New", "MODEM"};
  EXPECT_TRUE(view->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_EQ(world.prefs.device, "New");
  EXPECT_TRUE(view->OnCommand(ID_OPTIONS_USERINFO));
  EXPECT_EQ(world.dialogs.userInfoCalls.size(), 1u);
  EXPECT_TRUE(view->OnCommand(ID_BOOKMARKS_SELECT));
  EXPECT_EQ(world.dialogs.bookmarksCalls, 1);
  // False tells the caller that the form did not handle this command.
  EXPECT_FALSE(view->OnCommand(ID_APP_ABOUT));
}

// On a mobile line the form's own texts name operators and plans; a modem
// line gives the location's back.
TEST_F(MainFormTest, AMobileLineRelabelsThePickersAndTheListsColumns) {
  // One plan has a name and the other only an APN, which covers both ways a row can get its first
  // column.
  world.dir.Write("serviceproviders.xml",
                  R"(<serviceproviders><country code="fr"><provider><name>Orange</name><gsm>)"
                  R"(<network-id mcc="208" mnc="01"/><apn value="orange"><name>Orange Internet</name></apn>)"
                  R"(<apn value="orange.pro"/></gsm></provider></country></serviceproviders>)");
  // Two devices, only the first of them marked as mobile, so that the test can switch between the
  // two kinds of line.
  world.devices.push_back(std::make_unique<LineDevice>(0, kTapiVersion2_0, "Stick", "MODEM", kLineKindMobile));
  world.devices.push_back(std::make_unique<LineDevice>(1, kTapiVersion2_0, "Hayes", "MODEM"));
  world.Load();
  // The saved device decides which kind of line the form starts with, so it is set before the view
  // is made.
  world.prefs.device = "Stick";
  view = world.MakeView();
  view->show();
  auto labelText = [this](int id) { return qobject_cast<QLabel*>(FindControl(view.get(), id))->text(); };
  auto header = [this](int column) { return List().Model().headerData(column, Qt::Horizontal).toString(); };
  EXPECT_EQ(labelText(1002), "Op&erator:");
  EXPECT_EQ(labelText(1004), "&Plan:");
  EXPECT_EQ(view->StatePicker()->accessibleName(), "Operator");
  EXPECT_EQ(view->CityPicker()->accessibleName(), "Plan");
  EXPECT_EQ(header(0), "Plan");
  EXPECT_EQ(header(1), "APN");
  // An empty answer means that no fault was found in the form's mnemonics with the mobile labels
  // in place.
  EXPECT_EQ(testing::MnemonicFault(view.get()), "");
  // Area codes and dial properties play no part on a mobile line, so both controls are disabled.
  EXPECT_FALSE(view->AreaCodeBox()->isEnabled());
  EXPECT_FALSE(FindControl(view.get(), mainform::IDC_DIAL_PROPERTIES)->isEnabled());
  ASSERT_TRUE(Choose(view->CountryPicker(), "France"));
  ASSERT_EQ(List().RowCount(), 2);
  EXPECT_EQ(List().Model().index(0, 0).data().toString(), "Orange Internet");
  EXPECT_EQ(List().Model().index(0, 1).data().toString(), "orange");
  EXPECT_EQ(List().Model().index(1, 0).data().toString(), "orange.pro") << "a plan without a name shows its APN";

  world.dialogs.deviceResult = DeviceChoice{"Hayes", "MODEM"};
  // Switching the device through the menu command must bring back the modem texts and rows in the
  // same view, without a restart.
  ASSERT_TRUE(view->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_EQ(labelText(1002), "&State:");
  EXPECT_EQ(labelText(1004), "Ci&ty:");
  EXPECT_EQ(view->StatePicker()->accessibleName(), "State");
  EXPECT_EQ(header(0), "City");
  EXPECT_EQ(header(1), "Number");
  EXPECT_TRUE(view->AreaCodeBox()->isEnabled());
  // The full list in its starting order: France, chosen on the mobile line, neither narrows the
  // modem list nor moves P5 to the front.
  EXPECT_EQ(RowPops(List()), kAll);
  EXPECT_EQ(List().Model().index(2, 1).data().toString(), "(212) 5550111");
}

TEST_F(MainFormTest, ExitStoresTheChoicesAndTheTwoColumnWidths) {
  Start();
  ASSERT_TRUE(Choose(view->CountryPicker(), "United States"));
  ASSERT_TRUE(Choose(view->StatePicker(), "Massachusetts"));
  ASSERT_TRUE(Choose(view->CityPicker(), "Boston MA"));
  // Only the first column is changed, so the stored widths must hold 70 beside the untouched 100.
  List().header()->resizeSection(0, 70);
  Click(CCorvaneView::IDC_EXIT);
  // One write and one exit status of 0. The test's exit callback only records the status, so the
  // test can go on.
  EXPECT_EQ(world.preferenceWrites, 1);
  EXPECT_EQ(world.exits, std::vector<int>{0});

  // What the next start reads back.
  UserPreferences next(*world.hive, world.profile, world.customer, world.policy, world.protector);
  // A second preferences object reads the same hive, which proves that the values were stored and
  // not merely kept in memory.
  next.LoadUserPreferences();
  // The form has two columns; the other two widths are stored as 0 and read back as 80.
  EXPECT_EQ(next.colWidth, (std::array<int, 4>{70, 100, 80, 80}));  // stored as 70,100,0,0
  EXPECT_EQ(next.country, "United States");
  EXPECT_EQ(next.region, "Massachusetts");
  EXPECT_EQ(next.city, "Boston MA");
  EXPECT_EQ(next.areaCode, "");
  EXPECT_EQ(next.selectedPop, -1);

  // Options > Exit takes the same path.
  EXPECT_TRUE(view->OnCommand(ID_APP_EXIT));
  // A second 0 is recorded because the first exit did not really end the process.
  EXPECT_EQ(world.exits, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// At the template's size every control sits at its template rectangle; with
// more room the pickers, the area code and the dial string widen, the list
// takes the height, and what is right of or below them follows.
TEST_F(MainFormTest, TheFormKeepsTheTemplateAtItsSizeAndGrowsWithTheWindow) {
  Start();
  // The units must come from the view's own font, as in CreateControls, or the pixel rectangles
  // would not match.
  const DialogUnits u(view->font());
  // The four numbers are the pixels by which a control should widen, move right, grow taller and
  // move down when the form is enlarged.
  struct Case {
    int id;
    QRect base;
    int widen, moveRight, grow, moveDown;
  };
  // The two amounts differ, so exchanged axes would show up, and dx is even, so half of it for the
  // two centred buttons is exactly 150.
  const int dx = 300, dy = 200;
  const Case cases[] = {
      {1001, QRect(u.X(3), u.Y(11), u.X(41) - u.X(3), u.Y(10)), 0, 0, 0, 0},  // to its field's edge
      {CCorvaneView::IDC_COUNTRY, QRect(u.X(41), u.Y(11) - u.Y(1), u.X(90), u.Y(12)), dx, 0, 0, 0},
      {CCorvaneView::IDC_STATE, QRect(u.X(41), u.Y(24) - u.Y(1), u.X(63), u.Y(12)), dx, 0, 0, 0},
      {CCorvaneView::IDC_CITY, QRect(u.X(41), u.Y(37) - u.Y(1), u.X(63), u.Y(12)), dx, 0, 0, 0},
      {CCorvaneView::IDC_AREA_CODE, u.Rect(41, 50, 63, 12), dx, 0, 0, 0},
      {CCorvaneView::IDC_CLEAR, u.Rect(105, 50, 26, 12), 0, dx, 0, 0},
      {CCorvaneView::IDC_PICTURE, u.Rect(105, 23, 26, 26), 0, dx, 0, 0},
      {CCorvaneView::IDC_POP_LIST, u.Rect(0, 69, 131, 46), dx, 0, dy, 0},
      {CCorvaneView::IDC_DIAL_PROPERTIES, u.Rect(2, 118, 62, 12), 0, 0, 0, dy},
      {CCorvaneView::IDC_DIAL_STRING, u.Rect(66, 118, 66, 12), dx, 0, 0, dy},
      {CCorvaneView::IDC_CONNECT, u.Rect(22, 132, 39, 12), 0, dx / 2, 0, dy},
      {CCorvaneView::IDC_EXIT, u.Rect(75, 132, 39, 12), 0, dx / 2, 0, dy},
  };
  const QSize base = u.Size(CCorvaneView::kWidthUnits, CCorvaneView::kHeightUnits);
  EXPECT_EQ(view->size(), base);
  EXPECT_EQ(view->minimumSize(), base);
  for (const Case& c : cases) EXPECT_EQ(FindControl(view.get(), c.id)->geometry(), c.base) << c.id;

  view->resize(base + QSize(dx, dy));
  // Delivers pending layout events before the geometry is read.
  QApplication::sendPostedEvents();
  for (const Case& c : cases) {
    // For Connect this means 150 pixels to the right and 200 down at the same size; for the list,
    // 300 wider and 200 taller in the same place.
    const QRect expected(c.base.x() + c.moveRight, c.base.y() + c.moveDown, c.base.width() + c.widen,
                         c.base.height() + c.grow);
    EXPECT_EQ(FindControl(view.get(), c.id)->geometry(), expected) << c.id;
  }
}

// Tab goes through the controls in reading order, each label names and
// focuses its field, and the list, the dial string and the picture are named.
TEST_F(MainFormTest, TabFollowsReadingOrderAndEveryControlHasAName) {
  Start();
  const int order[] = {CCorvaneView::IDC_COUNTRY,
                       CCorvaneView::IDC_STATE,
                       CCorvaneView::IDC_CITY,
                       CCorvaneView::IDC_AREA_CODE,
                       CCorvaneView::IDC_CLEAR,
                       CCorvaneView::IDC_POP_LIST,
                       CCorvaneView::IDC_DIAL_PROPERTIES,
                       CCorvaneView::IDC_DIAL_STRING,
                       CCorvaneView::IDC_CONNECT,
                       CCorvaneView::IDC_EXIT};
  // The controls Tab reaches, in the focus chain's order from the first one.
  std::vector<int> chain;
  QWidget* w = FindControl(view.get(), order[0]);
  // The focus chain is a ring, so the walk starts at the country picker and ends when it comes
  // round to it again.
  do {
    // Skips widgets that Tab does not stop at, those without a control id, and those hidden within
    // the form.
    if ((w->focusPolicy() & Qt::TabFocus) && ControlId(w) >= 0 && w->isVisibleTo(view.get()))
      chain.push_back(ControlId(w));
    w = w->nextInFocusChain();
  } while (w != FindControl(view.get(), order[0]));
  // Comparing the whole sequence finds a missing or additional control as well as a wrong order.
  EXPECT_EQ(chain, std::vector<int>(std::begin(order), std::end(order)));
  const std::pair<int, int> buddies[] = {{1001, CCorvaneView::IDC_COUNTRY},
                                         {1002, CCorvaneView::IDC_STATE},
                                         {1004, CCorvaneView::IDC_CITY},
                                         {1010, CCorvaneView::IDC_AREA_CODE}};
  for (auto [label, field] : buddies) {
    auto* l = qobject_cast<QLabel*>(FindControl(view.get(), label));
    ASSERT_NE(l, nullptr);
    // The buddy lets a label's mnemonic move the focus to its field, and the ampersand checked
    // below is what defines that mnemonic.
    EXPECT_EQ(l->buddy(), FindControl(view.get(), field)) << label;
    EXPECT_TRUE(l->text().contains(QLatin1Char('&'))) << label;
  }
  // The names are expected without the colon that the view's texts for the pickers and the area
  // code carry.
  const std::pair<int, const char*> names[] = {{CCorvaneView::IDC_COUNTRY, "Country"},
                                               {CCorvaneView::IDC_STATE, "State"},
                                               {CCorvaneView::IDC_CITY, "City"},
                                               {CCorvaneView::IDC_AREA_CODE, "Area Code"},
                                               {CCorvaneView::IDC_POP_LIST, "Access points"},
                                               {CCorvaneView::IDC_DIAL_STRING, "Dial string"},
                                               {CCorvaneView::IDC_PICTURE, "Location picture"}};
  for (auto [id, name] : names) EXPECT_EQ(FindControl(view.get(), id)->accessibleName(), name) << id;
}

}  // namespace
}  // namespace corvane
