/*
 * Drives the main form's model through a recording window, test timers and in-memory preferences,
 * and checks what the user would see or what would be stored. A test loads the world, adjusts
 * preferences or policy, makes the model and runs its initial update; after that, picker choices,
 * typed text, row selections and commands go in, and rows, dial strings, dialog calls and exits
 * are read back. The tests share one small phonebook, P1 to P5, so the expected row lists show
 * filter and order at once. The later tests switch the user's device to a mobile line and repeat
 * the exercise with operators and plans read from files.
 */
#include "dialogs/MainFormModel.h"

#include <gtest/gtest.h>

#include "dialogs/MainFormTestWorld.h"
#include "mobile/MobilePlanBook.h"
#include "platform/window/ResourceIds.h"

namespace corvane {
namespace {

using namespace mainform;
using testing::MainFormModelWorld;
using Pops = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Every access point in city order; the all-city one last (placement 1 until
// a country is chosen).
const Pops kAll = {"P1", "P3", "P2", "P4", "P5"};

// Fills the values that Connect's checks look for, so that neither the User Info sheet nor the
// device dialog opens. A test that wants one of the dialogs blanks a single value afterwards. It
// has to run after world.Load(), which reads the stored preferences.
void StoreEverythingForACall(UserPreferences& prefs) {
  prefs.userName = "ann";
  prefs.domain = "example.net";
  prefs.password = "secret";
  prefs.device = "Hayes Modem";
  prefs.deviceType = "MODEM";
}

// The order of the members matters: the model is declared last and therefore destroyed first,
// while the timers, the window and the preferences it refers to still exist.
class MainFormModelTest : public ::testing::Test {
 protected:
  // Runs the whole start in one go, which leaves no room to change the stored choice before it is
  // restored. Tests that need other preferences at the start spell out these three steps and set
  // them between Load and MakeModel.
  void Start() {
    world.Load();
    model = world.MakeModel();
    model->OnInitialUpdate();
  }
  // Moves the window timers only, so a test crosses the area-code delay without waiting. The pause
  // before an exit is measured on world.clock instead.
  void Advance(std::uint64_t ms) { world.timers.Advance(ms); }

  MainFormModelWorld world;
  RecordingMainFormWindow& form = world.window;
  std::unique_ptr<MainFormModel> model;
};

// With no country, state, city or area code saved, no filter applies and the first row is
// selected. That selection runs the whole chain within the initial update: it moves the dialing
// location, computes the dial string and fills the box.
TEST_F(MainFormModelTest, FirstStartListsEverythingWithTheFirstRowSelected) {
  Start();
  EXPECT_EQ(form.RowPops(), kAll);
  EXPECT_EQ(form.SelectedPops(), Pops{"P1"});
  EXPECT_TRUE(form.Enabled(IDC_CONNECT));
  EXPECT_TRUE(form.Enabled(IDC_DIAL_STRING));
  EXPECT_EQ(form.dialStringBox, model->DialString());
  // Same area: "Same location" moved the location to Boston's 617.
  EXPECT_EQ(model->DialString(), " 5550100");
  EXPECT_EQ(world.prefs.location.fromAreaCode, "617");
  // No country is current, although the picker already holds both of them; the picker's contents
  // and its current item are separate states.
  EXPECT_EQ(model->PickerIndex(IDC_COUNTRY), -1);
  EXPECT_EQ(form.Items(IDC_COUNTRY), (Texts{"France", "United States"}));
  EXPECT_EQ(form.columns, (std::vector<std::pair<std::string, int>>{{"City", 112}, {"Number", 100}}));
  EXPECT_EQ(form.listFocusGiven, 1);
  EXPECT_EQ(world.waitCursor.Count(), 0);
  EXPECT_TRUE(world.messages.shown.empty());
  // Every suspended redraw was resumed.
  for (const auto& [id, on] : form.redraw) EXPECT_TRUE(on) << id;
  // A second initial update changes nothing.
  form.SelectRows({2});
  model->OnInitialUpdate();
  EXPECT_EQ(form.SelectedPops(), Pops{"P2"});
}

// Each edit restarts the one-second timer. The digits arrive at 0, 400 and 800 ms and the loop
// ends at 1200 ms, so the rebuild is due at 1800 ms: after 599 ms more, at 1799, the list is still
// whole, and the next millisecond filters it.
TEST_F(MainFormModelTest, AreaCodeTypingRebuildsOnceASecondAfterTheLastDigit) {
  Start();
  const int rebuildsBefore = world.waitCursor.begun;
  for (const char* digit : {"2", "1", "2"}) {
    form.Type(digit);
    Advance(400);
  }
  EXPECT_EQ(form.RowPops(), kAll);
  EXPECT_EQ(world.timers.PeriodOf(kAreaCodeTimerId), 1000u);
  Advance(599);
  EXPECT_EQ(form.RowPops(), kAll);
  Advance(1);
  // Without a country the area code matches across all of them: 212 finds New York's P2 as well as
  // P5, the French all-city access point.
  EXPECT_EQ(form.RowPops(), (Pops{"P2", "P5"}));
  EXPECT_EQ(world.waitCursor.begun - rebuildsBefore, 1);
  EXPECT_EQ(world.waitCursor.Count(), 0);
  // The timer is stopped when it expires; left running, it would rebuild the list every second and
  // drop the user's selection each time.
  EXPECT_FALSE(world.timers.IsRunning(kAreaCodeTimerId));
  // Nothing selected after the rebuild: the first row has the focus only.
  EXPECT_TRUE(form.selected.empty());
  EXPECT_EQ(form.focusedRow, 0);
  EXPECT_FALSE(form.Enabled(IDC_CONNECT));
  EXPECT_EQ(model->DialString(), "");
  // Other timers of the form are not the model's.
  model->OnTimer(kAreaCodeTimerId + 1);
  EXPECT_EQ(world.waitCursor.begun - rebuildsBefore, 1);
}

// The filter is taken while the box still holds 212, and only then is the box emptied silently. So
// the United States with 212 leaves P2 alone, and the emptied box must not widen that list when
// its own timer expires.
TEST_F(MainFormModelTest, ACountryKeepsTheTypedAreaCodeAndEmptiesTheBoxWithoutWidening) {
  Start();
  form.Type("212");
  Advance(1000);
  ASSERT_EQ(form.RowPops(), (Pops{"P2", "P5"}));

  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  EXPECT_EQ(form.RowPops(), Pops{"P2"});
  EXPECT_EQ(form.areaCode, "");
  EXPECT_FALSE(model->AreaCodeTriggerArmed());
  Advance(1000);  // the silent set's expiry is swallowed
  EXPECT_EQ(form.RowPops(), Pops{"P2"});
  // The swallowed expiry arms the trigger again, so the next edit counts.
  EXPECT_TRUE(model->AreaCodeTriggerArmed());
  EXPECT_EQ(form.Items(IDC_STATE), (Texts{"Massachusetts", "New York"}));
  EXPECT_EQ(form.Items(IDC_CITY), (Texts{"Boston MA", "Brooklyn NY", "New York NY"}));

  // The box is empty by now, so this rebuild filters by country and state only: P3, which 212 had
  // kept out, comes back, and the City picker shrinks to the two cities of New York.
  ASSERT_TRUE(form.Choose(IDC_STATE, "New York"));
  EXPECT_EQ(form.RowPops(), (Pops{"P3", "P2"}));
  EXPECT_EQ(form.Items(IDC_CITY), (Texts{"Brooklyn NY", "New York NY"}));
  ASSERT_TRUE(form.Choose(IDC_CITY, "Brooklyn NY"));
  EXPECT_EQ(form.RowPops(), Pops{"P3"});
  EXPECT_EQ(model->PickerText(IDC_CITY), "Brooklyn NY");
}

// Choosing France sets the box silently at 0 ms and disarms the trigger. Typing at 500 ms arms it
// again and restarts the timer, so the rebuild comes at 1500 ms, with France and 212 leaving only
// P5.
TEST_F(MainFormModelTest, AChangeWithinASecondOfASilentSetStillRebuilds) {
  Start();
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  Advance(500);
  form.Type("212");
  Advance(1000);
  EXPECT_EQ(form.RowPops(), Pops{"P5"});

  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  // The country's silent set has already emptied the box, so Clear sets the same empty text again.
  // The rebuild depends on a change notice following even then, because that notice is what arms
  // the trigger.
  model->OnClear();
  Advance(1000);
  // P5 comes last here because the United States was the last country chosen; after France the
  // same full list starts with P5.
  EXPECT_EQ(form.RowPops(), (Pops{"P1", "P3", "P2", "P4", "P5"}));
}

// France has no states, so its cities go straight into the City picker. Choosing a country with
// states has to enable the State picker again.
TEST_F(MainFormModelTest, ACountryWithoutStatesDisablesTheStatePickerAndOrdersAllCityFirst) {
  Start();
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  // France places its all-city access point first (placement -1).
  EXPECT_EQ(form.RowPops(), (Pops{"P5", "P4"}));
  EXPECT_EQ(form.Items(IDC_CITY), (Texts{"Nice", "Paris"}));
  EXPECT_FALSE(form.Enabled(IDC_STATE));
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  EXPECT_TRUE(form.Enabled(IDC_STATE));
}

TEST_F(MainFormModelTest, ClearEmptiesAtOnceAndListsEverythingASecondLater) {
  Start();
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  // Lets the silent set's timer run out first, so that Clear is tested from an armed trigger and
  // not from the swallowed second.
  Advance(1000);
  ASSERT_TRUE(model->AreaCodeTriggerArmed());
  model->OnClear();
  EXPECT_EQ(form.pickers[IDC_COUNTRY].index, -1);
  EXPECT_EQ(model->PickerIndex(IDC_COUNTRY), -1);
  // Clear keeps the countries and drops only the current one, whereas the State and City pickers
  // lose their items, since these depend on a chosen country.
  EXPECT_EQ(form.Items(IDC_COUNTRY).size(), 2u);
  EXPECT_TRUE(form.Items(IDC_STATE).empty());
  EXPECT_TRUE(form.Items(IDC_CITY).empty());
  // The rows go at once, together with the dial string and Connect; the full list comes back only
  // through the area-code timer, which Clear starts by setting the box.
  EXPECT_TRUE(form.rows.empty());
  EXPECT_EQ(form.dialStringBox, "");
  EXPECT_FALSE(form.Enabled(IDC_CONNECT));
  Advance(1000);
  EXPECT_EQ(form.RowPops(), (Pops{"P5", "P1", "P3", "P2", "P4"}));  // France's placement stays
}

TEST_F(MainFormModelTest, TwoSelectedRowsShowTheFirstRowsDialStringInADisabledBox) {
  Start();
  form.SelectRows({3});
  const std::string paris = model->DialString();
  EXPECT_EQ(model->CommandEnabled(ID_BOOKMARKS_ADD), true);
  // The rows are named bottom first on purpose. What counts is the order in the list, so row 1,
  // P3, supplies the dial string and the selected access point, and not row 3, P4.
  form.SelectRows({3, 1});
  EXPECT_EQ(form.SelectedPops(), (Pops{"P3", "P4"}));
  EXPECT_TRUE(form.Enabled(IDC_CONNECT));
  EXPECT_FALSE(form.Enabled(IDC_DIAL_STRING));
  EXPECT_EQ(model->SelectedPop()->POP(), "P3");
  EXPECT_NE(model->DialString(), paris);
  EXPECT_EQ(form.dialStringBox, model->DialString());
  EXPECT_EQ(model->CommandEnabled(ID_BOOKMARKS_ADD), false);
  EXPECT_FALSE(model->CommandEnabled(ID_BOOKMARKS_SELECT).has_value());
  // Bookmarks > Add does nothing then.
  EXPECT_TRUE(model->OnCommand(ID_BOOKMARKS_ADD));
  EXPECT_TRUE(form.addBookmarkCalls.empty());
}

// The location starts in the US with area code 555. Following Paris (P4) moves it to FR and 1,
// which makes the call local. Following P5, which covers all cities, moves the country but keeps
// 555, so its 212 is dialled as another area. Without following, the call stays international,
// with 011 33 in front.
TEST_F(MainFormModelTest, SameLocationFollowsTheSelectedAccessPoint) {
  struct Case {
    const char* name;
    int row;
    bool follow;
    const char* country;
    const char* areaCode;
    const char* dialString;
  };
  const Case cases[] = {
      {"abroad, one city", 3, true, "FR", "1", " 45000000"},
      {"abroad, all cities", 4, true, "FR", "555", "# 212 49000000"},
      {"not following", 3, false, "US", "555", "011 33 1 45000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, because following an access point writes into the preferences'
    // location and would change the next case's starting point.
    MainFormModelWorld w;
    w.Load();
    w.prefs.location.follow = c.follow;
    w.prefs.location.fromAreaCode = "555";
    // With no saved row the start selects nothing and leaves the location at 555 until the case
    // selects its own row.
    w.prefs.selectedPop = -1;
    auto m = w.MakeModel();
    m->OnInitialUpdate();
    w.window.SelectRows({c.row});
    EXPECT_EQ(w.prefs.location.fromCountryCode, c.country);
    EXPECT_EQ(w.prefs.location.fromAreaCode, c.areaCode);
    EXPECT_EQ(m->Rules().LocationCountry(), c.country);
    EXPECT_EQ(m->DialString(), c.dialString);
  }
}

// The selection belongs to the access point and not to the row number: P3 moves from row 1 to row
// 4, and the second click on the same column reverses the order and takes it to row 0. The list
// scrolls along each time.
TEST_F(MainFormModelTest, ColumnClickSortsAndScrollsToTheFirstSelectedRow) {
  Start();
  form.SelectRows({1});  // P3
  model->OnColumnClick(1);
  EXPECT_EQ(form.RowPops(), (Pops{"P4", "P5", "P2", "P1", "P3"}));
  EXPECT_EQ(form.visibleRow, 4);
  model->OnColumnClick(1);
  EXPECT_EQ(form.RowPops(), (Pops{"P3", "P1", "P2", "P5", "P4"}));
  EXPECT_EQ(model->SortState().direction, -1);
  EXPECT_EQ(form.visibleRow, 0);
}

// A click that makes another selected row the first one moves the dial
// string, the number part and the location with it: Connect hands the new
// first record its own number.
TEST_F(MainFormModelTest, AColumnClickThatReordersTheSelectionFollowsTheNewFirstRow) {
  world.Load();
  StoreEverythingForACall(world.prefs);
  model = world.MakeModel();
  model->OnInitialUpdate();
  // P3 is selected alone first, to record the dial string and number part it gives as the first
  // row. These are the values expected once the sort brings it to the top of the selection.
  form.SelectRows({1});  // P3 alone: what its row shows as the first
  const std::string brooklyn = model->DialString();
  const std::string brooklynNumber = model->NumberPart();
  form.SelectRows({0, 1});  // P1, P3
  ASSERT_EQ(model->SelectedPop()->POP(), "P1");
  ASSERT_NE(model->DialString(), brooklyn);
  ASSERT_EQ(world.prefs.location.fromAreaCode, "617");

  model->OnColumnClick(0);  // the City column again: the order reverses
  ASSERT_EQ(form.SelectedPops(), (Pops{"P3", "P1"}));
  EXPECT_EQ(model->SelectedPop()->POP(), "P3");
  EXPECT_EQ(model->DialString(), brooklyn);
  EXPECT_EQ(form.dialStringBox, brooklyn);
  EXPECT_EQ(model->NumberPart(), brooklynNumber);
  EXPECT_EQ(world.prefs.location.fromAreaCode, "718");  // "Same location" follows it too
  EXPECT_FALSE(form.Enabled(IDC_DIAL_STRING));

  // The call gets one number part beside the list of records, so the number must belong to the
  // first of them; a number left over from P1 would be dialled for P3.
  model->OnConnect();
  ASSERT_EQ(form.connectionCalls.size(), 1u);
  EXPECT_EQ(form.connectionCalls[0].numberPart, brooklynNumber);
  EXPECT_EQ(form.connectionCalls[0].pops, (Pops{"P3", "P1"}));
}

TEST_F(MainFormModelTest, DialPropertiesRereadsTheLocationAndRecomputes) {
  Start();
  // The hook stands in for the user's edit while the dialog is open. The model has to read the
  // location again after the dialog returns; the access code then comes out as 9 and a comma
  // before the local number.
  form.onDialProperties = [&] { world.prefs.location.access = "9"; };
  model->OnDialProperties();
  ASSERT_EQ(form.dialPropertiesCalls.size(), 1u);
  EXPECT_EQ(form.dialPropertiesCalls[0]->POP(), "P1");
  EXPECT_EQ(model->DialString(), "9,  5550100");
  EXPECT_EQ(form.dialStringBox, "9,  5550100");

  // Without a selected row the dialog still opens, with a null record, and there is no number to
  // compute afterwards.
  form.SelectRows({});
  model->OnDialProperties();
  EXPECT_EQ(form.dialPropertiesCalls.back(), nullptr);
  EXPECT_EQ(model->DialString(), "");
}

TEST_F(MainFormModelTest, ConnectWithMissingPasswordOpensTheSheetAndItsCancelStartsNothing) {
  Start();
  // 42 is a marker: saving the choices would overwrite it with the selected row's index, 0. If it
  // is still there, the cancelled check stopped Connect before anything was saved.
  world.prefs.selectedPop = 42;
  form.userInfoResult = std::nullopt;
  model->OnConnect();
  ASSERT_EQ(form.userInfoCalls.size(), 1u);
  EXPECT_EQ(form.userInfoCalls[0].startPage, 0);
  EXPECT_TRUE(form.userInfoCalls[0].validate);
  EXPECT_TRUE(form.deviceCalls.empty());
  EXPECT_TRUE(form.connectionCalls.empty());
  EXPECT_EQ(world.prefs.selectedPop, 42);  // the choices were not saved
  EXPECT_TRUE(form.visible);

  // Without a selected row Connect asks nothing.
  form.SelectRows({});
  model->OnConnect();
  EXPECT_EQ(form.userInfoCalls.size(), 1u);
}

// The sheet opens at page 0 for the login values, and a second time at page 1 only when the tunnel
// is enabled and has values of its own. The device dialog follows, then the choices are saved, and
// the call comes last.
TEST_F(MainFormModelTest, PreConnectChecksRunInOrderAndStoreWhatTheyGet) {
  struct Case {
    const char* name;
    bool vpnEnabled;
    bool vpnSameUserInfo;
    std::vector<int> sheetPages;
  };
  const Case cases[] = {
      {"no tunnel", false, true, {0}},
      {"tunnel with the login's values", true, true, {0}},
      {"tunnel with its own values", true, false, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFormModelWorld w;
    w.Load();
    w.policy.vpnEnabled = c.vpnEnabled;
    w.policy.vpnSameUserInfo = c.vpnSameUserInfo;
    w.window.userInfoResult = UserInfoValues{"ann", "example.net", "secret", true, "NT", "tunnel-ann", "vpn-pw", "ROAM"};
    w.window.deviceResult = DeviceChoice{"Hayes Modem", "MODEM"};
    auto m = w.MakeModel();
    m->OnInitialUpdate();
    w.window.SelectRows({2, 0});  // P2 and P1
    const int focusBefore = w.window.listFocusGiven;
    m->OnConnect();

    std::vector<int> pages;
    for (const auto& call : w.window.userInfoCalls) {
      pages.push_back(call.startPage);
      EXPECT_TRUE(call.validate);
    }
    EXPECT_EQ(pages, c.sheetPages);
    EXPECT_EQ(w.prefs.userName, "ann");
    EXPECT_EQ(w.prefs.password, "secret");
    EXPECT_EQ(w.prefs.ntDomain, "NT");
    EXPECT_TRUE(w.prefs.savePassword);
    // The dialog is given the stored device's name, which is still empty here.
    EXPECT_EQ(w.window.deviceCalls, std::vector<std::string>{""});
    EXPECT_EQ(w.prefs.device, "Hayes Modem");
    EXPECT_EQ(w.prefs.deviceType, "MODEM");
    ASSERT_EQ(w.window.connectionCalls.size(), 1u);
    EXPECT_EQ(w.window.connectionCalls[0].pops, (Pops{"P1", "P2"}));  // top row first
    EXPECT_EQ(w.window.connectionCalls[0].numberPart, m->NumberPart());
    EXPECT_FALSE(w.window.connectionCalls[0].formVisible);
    // The row saved is the first selected one in list order, 0, although row 2 was named first.
    EXPECT_EQ(w.prefs.selectedPop, 0);
    // The tunnel's credentials: the login's, or those of the tunnel page.
    EXPECT_EQ(w.prefs.vpnUserName, c.vpnSameUserInfo ? "ann" : "tunnel-ann");
    EXPECT_EQ(w.prefs.vpnPassword, c.vpnSameUserInfo ? "secret" : "vpn-pw");
    EXPECT_EQ(w.prefs.vpnSavePassword, c.vpnSameUserInfo);
    // Back from a call that was not disconnected by the user.
    EXPECT_TRUE(w.window.visible);
    EXPECT_EQ(w.window.listFocusGiven, focusBefore + 1);
    EXPECT_TRUE(w.exits.empty());
    // The next Connect has everything it needs.
    w.window.userInfoCalls.clear();
    m->OnConnect();
    EXPECT_TRUE(w.window.userInfoCalls.empty());
    EXPECT_EQ(w.window.connectionCalls.size(), 2u);
  }
}

TEST_F(MainFormModelTest, ACancelledDeviceDialogStartsNoCall) {
  world.Load();
  StoreEverythingForACall(world.prefs);
  // A missing type alone is enough to ask for the device again. The dialog still gets the stored
  // name, and Cancel leaves the type empty.
  world.prefs.deviceType = "";
  world.prefs.selectedPop = 3;
  model = world.MakeModel();
  model->OnInitialUpdate();
  form.deviceResult = std::nullopt;
  model->OnConnect();
  EXPECT_EQ(form.deviceCalls, std::vector<std::string>{"Hayes Modem"});
  EXPECT_TRUE(form.connectionCalls.empty());
  EXPECT_EQ(world.prefs.deviceType, "");
}

TEST_F(MainFormModelTest, ConnectWithEverythingStoredGoesStraightToTheCall) {
  world.Load();
  StoreEverythingForACall(world.prefs);
  model = world.MakeModel();
  model->OnInitialUpdate();
  model->OnConnect();
  EXPECT_TRUE(form.userInfoCalls.empty());
  EXPECT_TRUE(form.deviceCalls.empty());
  ASSERT_EQ(form.connectionCalls.size(), 1u);
  EXPECT_EQ(form.connectionCalls[0].numberPart, " 5550100");
}

// The exit path runs in order: the dialog returns, the wait cursor stays up for two seconds, the
// preferences are written, and the process ends with status 0. Ending is only recorded here, so
// the test can look at the state after it.
TEST_F(MainFormModelTest, ACallTheUserDisconnectedExitsTwoSecondsLaterWithTheChoicesSaved) {
  world.Load();
  StoreEverythingForACall(world.prefs);
  model = world.MakeModel();
  model->OnInitialUpdate();
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  form.SelectRows({1});
  form.connectionEndsProgram = true;
  // Checked while the dialog is up: nothing may end the program before the call is over.
  form.onConnection = [&] { EXPECT_EQ(world.exits.size(), 0u); };
  model->OnConnect();
  EXPECT_EQ(world.clock.SleptMs(), 2000u);
  EXPECT_GE(world.waitCursor.Count(), 1);
  EXPECT_EQ(world.preferenceWrites, 1);
  EXPECT_EQ(world.exits, std::vector<int>{0});
  EXPECT_EQ(world.prefs.country, "United States");
  EXPECT_EQ(world.prefs.selectedPop, 1);
  EXPECT_FALSE(form.visible);  // the form stays hidden on the way out
}

TEST_F(MainFormModelTest, ExitStoresTheChoicesAndTheTwoColumnWidths) {
  Start();
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  ASSERT_TRUE(form.Choose(IDC_STATE, "Massachusetts"));
  ASSERT_TRUE(form.Choose(IDC_CITY, "Boston MA"));
  // The box's text is saved as it stands, although the timer has not yet turned it into a filter.
  form.Type("6");
  form.columns[0].second = 70;
  model->OnExit();
  EXPECT_EQ(world.waitCursor.Count(), 1);
  EXPECT_EQ(world.preferenceWrites, 1);
  EXPECT_EQ(world.exits, std::vector<int>{0});

  // What the next start reads back.
  UserPreferences next(*world.hive, world.profile, world.customer, world.policy, world.protector);
  next.LoadUserPreferences();
  EXPECT_EQ(next.colWidth, (std::array<int, 4>{70, 100, 80, 80}));  // stored as 70,100,0,0
  EXPECT_EQ(next.country, "United States");
  EXPECT_EQ(next.region, "Massachusetts");
  EXPECT_EQ(next.city, "Boston MA");
  EXPECT_EQ(next.areaCode, "6");
  // Choosing Boston rebuilt the list and left no row selected, and that is saved as -1.
  EXPECT_EQ(next.selectedPop, -1);

  // Options > Exit takes the same path.
  EXPECT_TRUE(model->OnCommand(ID_APP_EXIT));
  EXPECT_EQ(world.exits, (std::vector<int>{0, 0}));
}

// Names are matched by prefix without regard to case: "united" finds United States, "new" finds
// New York and "Brooklyn" finds Brooklyn NY. The saved row is an index into the filtered list, so
// with area code 212 row 1 is P5. An index past the end selects nothing, and an unknown country
// filters nothing.
TEST_F(MainFormModelTest, TheSavedChoiceIsRestoredAtStart) {
  struct Case {
    const char* name;
    const char* country;
    const char* region;
    const char* city;
    const char* areaCode;
    int selectedPop;
    Pops rows;
    Pops selected;
    const char* cityShown;
  };
  const Case cases[] = {
      {"country, state and city by prefix", "united", "new", "Brooklyn", "", 0, {"P3"}, {"P3"}, "Brooklyn NY"},
      {"a saved row beyond the list", "France", "", "", "", 7, {"P5", "P4"}, {}, ""},
      {"nothing selected", "", "", "", "", -1, kAll, {}, ""},
      {"area code alone", "", "", "", "212", 1, {"P2", "P5"}, {"P5"}, ""},
      {"an unknown country", "Atlantis", "", "", "", 0, kAll, {"P1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFormModelWorld w;
    w.Load();
    w.prefs.country = c.country;
    w.prefs.region = c.region;
    w.prefs.city = c.city;
    w.prefs.areaCode = c.areaCode;
    w.prefs.selectedPop = c.selectedPop;
    auto m = w.MakeModel();
    m->OnInitialUpdate();
    EXPECT_EQ(w.window.RowPops(), c.rows);
    EXPECT_EQ(w.window.SelectedPops(), c.selected);
    // With nothing to select, the first row still gets the focus.
    EXPECT_EQ(w.window.focusedRow, c.selected.empty() ? 0 : c.selectedPop);
    EXPECT_EQ(w.window.Current(IDC_CITY), c.cityShown);
    EXPECT_EQ(m->PickerText(IDC_CITY), c.cityShown);
    EXPECT_EQ(w.window.areaCode, c.areaCode);
    EXPECT_EQ(w.window.Enabled(IDC_CONNECT), !c.selected.empty());
    EXPECT_EQ(w.waitCursor.Count(), 0);
    // The restore's silent sets swallow the next expiry.
    const int rebuilds = w.waitCursor.begun;
    w.timers.Advance(1000);
    EXPECT_EQ(w.waitCursor.begun, rebuilds);
    EXPECT_TRUE(m->AreaCodeTriggerArmed());
  }
}

TEST_F(MainFormModelTest, AddBookmarkTakesTheSelectedCityAndNumberPart) {
  Start();
  form.SelectRows({3});  // Paris
  EXPECT_TRUE(model->OnCommand(ID_BOOKMARKS_ADD));
  ASSERT_EQ(form.addBookmarkCalls.size(), 1u);
  EXPECT_EQ(form.addBookmarkCalls[0].name, "Paris");
  EXPECT_EQ(form.addBookmarkCalls[0].pop, "P4");
  // A bookmark keeps the number part and not the full dial string, which also carries what the
  // dialing location adds.
  EXPECT_EQ(form.addBookmarkCalls[0].dialString, model->NumberPart());
  EXPECT_FALSE(model->NumberPart().empty());
}

// Dialling a bookmark passes Connect's checks first: missing credentials
// open the User Info sheet, a missing line device the device dialog.
TEST_F(MainFormModelTest, SelectBookmarkTakesOverAChangedCopyAndDialsItsAccessPoint) {
  struct Case {
    const char* name;
    bool ok, changed;
    const char* popId;
    bool takenOver;
    bool dialled;
    const char* password = "secret";
    const char* device = "Hayes Modem";
    std::size_t sheets = 0, deviceDialogs = 0;
  };
  const Case cases[] = {
      {"OK with a change", true, true, "", true, false},
      {"Cancel after a change", false, true, "", false, false},
      {"Connect to a known access point", true, false, "P4", false, true},
      {"Connect to a vanished access point", true, true, "P99", true, false},
      {"Connect without a password, the sheet cancelled", true, false, "P4", false, false, "", "Hayes Modem", 1, 0},
      {"Connect without a line device, one chosen", true, false, "P4", false, true, "secret", "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFormModelWorld w;
    w.Load();
    w.prefs.userName = "ann";
    w.prefs.domain = "example.net";
    w.prefs.password = c.password;
    w.prefs.device = c.device;
    w.prefs.deviceType = *c.device ? "MODEM" : "";
    w.window.deviceResult = DeviceChoice{"Hayes Modem", "MODEM"};
    auto first = std::make_unique<Bookmark>("Home", "P1", "5550100");
    w.bookmarks->Add(first, false);
    auto m = w.MakeModel();
    m->OnInitialUpdate();
    // The hook empties the copy in every case, even where no change is reported, so the count in
    // the real store tells whether the copy was taken over: 0 if it was, 1 if not.
    w.window.onBookmarks = [](BookmarkStore& copy) {
      EXPECT_EQ(copy.Count(), 1u);
      copy.RemoveAt(0);
    };
    w.window.bookmarksResult = {c.ok, c.changed, c.popId, "00 33 1 45000000"};
    EXPECT_TRUE(m->OnCommand(ID_BOOKMARKS_SELECT));
    EXPECT_EQ(w.bookmarks->Count(), c.takenOver ? 0u : 1u);
    if (c.dialled) {
      ASSERT_EQ(w.window.connectionCalls.size(), 1u);
      // The bookmark's own number is dialled as it was stored; it is not computed again from P4
      // and the dialing location.
      EXPECT_EQ(w.window.connectionCalls[0].numberPart, "00 33 1 45000000");
      EXPECT_EQ(w.window.connectionCalls[0].pops, Pops{"P4"});
      // This is the form's own selected row, not P4's.
      EXPECT_EQ(w.prefs.selectedPop, 0);  // saved first
    } else {
      EXPECT_TRUE(w.window.connectionCalls.empty());
    }
    EXPECT_EQ(w.window.userInfoCalls.size(), c.sheets);
    EXPECT_EQ(w.window.deviceCalls.size(), c.deviceDialogs);
    EXPECT_EQ(w.prefs.device, "Hayes Modem");
    w.bookmarks->Clear();  // nothing to write at the end of the test
  }
}

TEST_F(MainFormModelTest, OptionsCommandsStoreWhatTheirDialogsReturn) {
  Start();
  // The policy is changed after the start and still takes effect, so it has to be read when the
  // sheet is stored and not kept from the construction.
  world.policy.vpnSameUserInfo = true;
  form.userInfoResult = UserInfoValues{"bob", "corp", "pw", false, ""};
  EXPECT_TRUE(model->OnCommand(ID_OPTIONS_USERINFO));
  ASSERT_EQ(form.userInfoCalls.size(), 1u);
  EXPECT_EQ(form.userInfoCalls[0].startPage, 0);
  // From the menu the sheet opens without validation, unlike the one Connect opens for missing
  // values.
  EXPECT_FALSE(form.userInfoCalls[0].validate);
  EXPECT_EQ(world.prefs.userName, "bob");
  EXPECT_EQ(world.prefs.vpnUserName, "bob");  // the same user info for the tunnel
  EXPECT_EQ(world.prefs.vpnPassword, "pw");

  world.prefs.device = "Old";
  form.deviceResult = DeviceChoice{"New", "MODEM"};
  EXPECT_TRUE(model->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_EQ(form.deviceCalls, std::vector<std::string>{"Old"});
  EXPECT_EQ(world.prefs.device, "New");
  EXPECT_EQ(world.prefs.deviceType, "MODEM");

  form.deviceResult = std::nullopt;  // Cancel keeps the device
  EXPECT_TRUE(model->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_EQ(world.prefs.device, "New");
  // The form does not handle this command, so false leaves it to others.
  EXPECT_FALSE(model->OnCommand(ID_APP_ABOUT));
}

// The operators' database in the distribution's format: France's Orange
// with an MMS APN beside its two plans, an operator with only MMS, Free with
// an unnamed plan; the United States' T-Mobile.
constexpr const char* kOperators = R"(<?xml version="1.0"?>
<serviceproviders format="2.0">
<country code="fr">
  <provider><name>Orange</name><gsm><network-id mcc="208" mnc="01"/>
    <apn value="orange"><name>Orange Internet</name><usage type="internet"/></apn>
    <apn value="orange.mms"><usage type="mms"/></apn>
    <apn value="orange.pro"><name>Orange Pro</name></apn>
  </gsm></provider>
  <provider><name>MMS Only</name><gsm><network-id mcc="208" mnc="09"/>
    <apn value="mms.only"><usage type="mms"/></apn></gsm></provider>
  <provider><name>Free</name><gsm><network-id mcc="208" mnc="15"/><apn value="free"/></gsm></provider>
</country>
<country code="us">
  <provider><name>T-Mobile</name><gsm><network-id mcc="310" mnc="260"/>
    <apn value="fast.t-mobile.com"><name>Internet</name></apn></gsm></provider>
</country>
</serviceproviders>
)";
// A plan's record is named by its network's mcc and mnc, a colon and the APN: 208, 01 and orange
// give 20801:orange. The rows keep the database's order, with Orange before Free, while the
// Operator picker sorts by name.
const Pops kFrancePlans = {"20801:orange", "20801:orange.pro", "20815:free"};
const Pops kOrangePlans = {"20801:orange", "20801:orange.pro"};

// Adds one line of each kind. The device's type is MODEM for both, so only the line kind of
// "Stick" makes it a mobile line, and the model finds it by the name stored as the user's device.
class MobileFormTest : public MainFormModelTest {
 protected:
  MobileFormTest() {
    world.devices.push_back(std::make_unique<LineDevice>(0, kTapiVersion2_0, "Hayes Modem", "MODEM"));
    world.devices.push_back(std::make_unique<LineDevice>(1, kTapiVersion2_0, "Stick", "MODEM", kLineKindMobile));
  }
  // Has to run before a model first meets a mobile line, because the model reads the operators
  // once and keeps them.
  void WriteDatabase(const std::string& xml = kOperators) { world.dir.Write("serviceproviders.xml", xml); }
  // Starts with the mobile line as the user's device (after the stored
  // preferences are read, as a stored device would be).
  void StartOnMobile() {
    world.Load();
    StoreEverythingForACall(world.prefs);
    world.prefs.device = "Stick";
    model = world.MakeModel();
    model->OnInitialUpdate();
  }
  const MobilePlan* PlanOfRow(int row) { return world.mobilePlans.PlanOf(form.ListRecordAt(row)); }
};

TEST_F(MobileFormTest, OffersTheCountrysOperatorsAndDialsTheChosenPlanAsItIs) {
  WriteDatabase();
  StartOnMobile();
  EXPECT_TRUE(model->MobileLine());
  EXPECT_TRUE(form.mobileLine);
  EXPECT_FALSE(form.Enabled(IDC_AREA_CODE));
  EXPECT_FALSE(form.Enabled(IDC_DIAL_PROPERTIES));
  EXPECT_EQ(form.Items(IDC_COUNTRY), (Texts{"France", "United States"}));
  EXPECT_TRUE(form.rows.empty());

  // A dialing location that would change a telephone number.
  DialLocation& location = world.prefs.location;
  // These settings would add an access code and a call-waiting code to a telephone number; the
  // plan's *99# must come out without them.
  location.access = "9";
  location.callWaiting = "*70,";
  location.callType = 2;
  const DialLocation before = location;

  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  EXPECT_EQ(form.Items(IDC_STATE), (Texts{"Free", "Orange"})) << "no operator without an internet APN";
  EXPECT_TRUE(form.Items(IDC_CITY).empty());
  EXPECT_EQ(form.RowPops(), kFrancePlans);
  ASSERT_TRUE(form.Choose(IDC_STATE, "Orange"));
  EXPECT_EQ(form.Items(IDC_CITY), (Texts{"Orange Internet", "Orange Pro"}));
  EXPECT_EQ(form.RowPops(), kOrangePlans);

  // Choosing a plan selects its row; selecting a row names its plan.
  ASSERT_TRUE(form.Choose(IDC_CITY, "Orange Pro"));
  EXPECT_EQ(form.SelectedPops(), Pops{"20801:orange.pro"});
  // The Plan picker follows the list both ways: with no row selected it has no current item.
  form.SelectRows({});
  EXPECT_EQ(form.Current(IDC_CITY), "");
  form.SelectRows({0});
  EXPECT_EQ(form.Current(IDC_CITY), "Orange Internet");
  EXPECT_EQ(model->DialString(), "*99#");
  EXPECT_EQ(form.dialStringBox, "*99#");
  EXPECT_EQ(model->NumberPart(), "*99#");
  EXPECT_TRUE(form.Enabled(IDC_CONNECT));
  EXPECT_EQ(location.fromCountryCode, before.fromCountryCode) << "a plan moves no dialing location";
  EXPECT_EQ(location.fromAreaCode, before.fromAreaCode);

  // Both selected rows go to the call in list order, under the one number they share.
  form.SelectRows({1, 0});
  model->OnConnect();
  ASSERT_EQ(form.connectionCalls.size(), 1u);
  EXPECT_EQ(form.connectionCalls[0].numberPart, "*99#");
  EXPECT_EQ(form.connectionCalls[0].pops, kOrangePlans);
  // The call finds each row's plan through the book.
  ASSERT_NE(PlanOfRow(1), nullptr);
  EXPECT_EQ(PlanOfRow(1)->apn.apn, "orange.pro");
  EXPECT_EQ(PlanOfRow(1)->countryCode, "fr");
  EXPECT_EQ(model->CommandEnabled(ID_BOOKMARKS_ADD), false);
  form.SelectRows({0});
  EXPECT_EQ(model->CommandEnabled(ID_BOOKMARKS_ADD), false) << "a bookmark names a phonebook access point";
  // P1 does exist in the phonebook, so it is the kind of line that keeps this bookmark from being
  // dialled.
  form.bookmarksResult = BookmarksOutcome{true, false, "P1", "5550100"};
  ASSERT_TRUE(model->OnCommand(ID_BOOKMARKS_SELECT));
  EXPECT_EQ(form.bookmarksCalls, 1);
  EXPECT_EQ(form.connectionCalls.size(), 1u) << "a mobile line dials no phonebook access point";
  EXPECT_TRUE(world.messages.shown.empty());

  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  EXPECT_EQ(form.Items(IDC_STATE), Texts{"T-Mobile"});
  EXPECT_EQ(form.RowPops(), Pops{"310260:fast.t-mobile.com"});
}

TEST_F(MobileFormTest, KeepsTheChoiceBetweenStartsBesideTheLocations) {
  WriteDatabase();
  world.Load();
  world.prefs.country = "United States";
  world.prefs.region = "New York";
  // Written out because StartOnMobile loads the preferences again; values set only in memory would
  // be lost there.
  world.prefs.SaveUserPreferences();
  StartOnMobile();
  // Nothing saved yet: the first of the operator's plans is selected.
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  ASSERT_TRUE(form.Choose(IDC_STATE, "Orange"));
  form.SelectRows({1});
  model->OnExit();
  ASSERT_EQ(world.exits, std::vector<int>{0});
  EXPECT_EQ(world.prefs.mobileCountry, "France");
  EXPECT_EQ(world.prefs.mobileOperator, "Orange");
  EXPECT_EQ(world.prefs.mobilePlan, "orange.pro");
  EXPECT_EQ(world.prefs.country, "United States") << "the location's choice stays";
  EXPECT_EQ(world.prefs.region, "New York");

  struct Case {
    const char* plan;  // stored
    Pops selected;
  } cases[] = {{"orange.pro", {"20801:orange.pro"}}, {"", {"20801:orange"}}, {"gone.apn", {"20801:orange"}}};
  // The plan is restored by its APN. An empty one, or one the operator no longer has, falls back
  // to the operator's first row, so the form still comes up ready to connect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    world.prefs.mobilePlan = c.plan;
    world.prefs.SaveUserPreferences();
    // The old model has to go before the next is made: its destructor lets go of the timers'
    // handler, which the new model takes over. The window is then reset in place, so the fixture's
    // reference to it stays valid.
    model.reset();
    form = RecordingMainFormWindow();
    StartOnMobile();
    EXPECT_EQ(form.Current(IDC_COUNTRY), "France");
    EXPECT_EQ(form.Current(IDC_STATE), "Orange");
    EXPECT_EQ(form.RowPops(), kOrangePlans);
    EXPECT_EQ(form.SelectedPops(), c.selected);
    EXPECT_EQ(model->DialString(), "*99#");
  }
}

// The two files fail independently. A missing database is reported, yet the bundle's operators are
// still offered; a missing bundle is normal and gives no message, while one of the wrong format is
// reported and leaves the database's operators in use.
TEST_F(MobileFormTest, AnUnreadableDatabaseIsShownOnceAndTheBundlesOperatorsStillCount) {
  const std::string bundle =
      R"(<serviceproviders><country code="fr"><provider><name>Bundled</name><gsm><network-id mcc="208" mnc="88"/>)"
      R"(<apn value="bundled.apn"/></gsm></provider></country></serviceproviders>)";
  struct Case {
    const char* name;
    std::optional<std::string> database;
    std::optional<std::string> bundle;
    Texts operators;
    std::vector<std::string> messages;  // what each message holds
  } cases[] = {
      {"missing", std::nullopt, std::nullopt, {}, {"serviceproviders.xml"}},
      {"not XML", "<serviceproviders>", std::nullopt, {}, {"serviceproviders.xml"}},
      {"missing, with a bundle", std::nullopt, bundle, {"Bundled"}, {"serviceproviders.xml"}},
      {"bundle over the database", kOperators, bundle, {"Bundled", "Free", "Orange"}, {}},
      {"bad bundle", kOperators, "<x/>", {"Free", "Orange"}, {"mobile.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.reset();
    form = RecordingMainFormWindow();
    world.messages.shown.clear();
    std::filesystem::remove(world.dir / "serviceproviders.xml");
    std::filesystem::remove(world.root.Map(MobileProviders::kBundleFile));
    if (c.database) WriteDatabase(*c.database);
    if (c.bundle) world.dir.Write(testing::NomraFile("mobile.xml"), *c.bundle);
    StartOnMobile();
    // Choosing the country a second time must give the same operators without reading the files
    // again, which would show the message twice.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
      EXPECT_EQ(form.Items(IDC_STATE), c.operators);
      EXPECT_EQ(form.Enabled(IDC_STATE), !c.operators.empty());
    }
    ASSERT_EQ(world.messages.Texts().size(), c.messages.size()) << "shown once";
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(world.messages.Texts()[i].rfind("ERROR: Unable to read the mobile operators (", 0), 0u);
      EXPECT_NE(world.messages.Texts()[i].find(c.messages[i]), std::string::npos) << world.messages.Texts()[i];
    }
  }
}

TEST_F(MobileFormTest, ChangingTheDeviceTurnsTheFormAndBack) {
  WriteDatabase();
  Start();
  // The device is set only now, and it is a modem, so the form is still on the phonebook when the
  // choices below are made.
  StoreEverythingForACall(world.prefs);
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "United States"));
  ASSERT_TRUE(form.Choose(IDC_STATE, "New York"));
  form.SelectRows({1});
  const Pops modemRows = form.RowPops();
  const Pops modemSelected = form.SelectedPops();
  const std::string modemDial = model->DialString();
  EXPECT_FALSE(model->MobileLine());

  form.deviceResult = DeviceChoice{"Stick", "MODEM"};
  // The phonebook choice is saved before the form turns over, which is what lets the way back
  // restore it. No mobile choice exists yet, so the pickers and the list start empty.
  ASSERT_TRUE(model->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_TRUE(model->MobileLine());
  EXPECT_TRUE(form.mobileLine);
  EXPECT_FALSE(form.Enabled(IDC_AREA_CODE));
  EXPECT_EQ(world.prefs.region, "New York") << "the location's choice is kept for the way back";
  EXPECT_EQ(form.Current(IDC_COUNTRY), "");
  EXPECT_TRUE(form.Items(IDC_STATE).empty());
  EXPECT_TRUE(form.rows.empty());
  ASSERT_TRUE(form.Choose(IDC_COUNTRY, "France"));
  ASSERT_TRUE(form.Choose(IDC_STATE, "Free"));
  // Choosing an operator by hand selects no row; only a restore falls back to the first plan. The
  // row is selected next so that there is a plan to save when the form turns back.
  EXPECT_EQ(form.SelectedPops(), Pops{});
  form.SelectRows({0});

  form.deviceResult = DeviceChoice{"Hayes Modem", "MODEM"};
  ASSERT_TRUE(model->OnCommand(ID_OPTIONS_DEVICE));
  EXPECT_FALSE(model->MobileLine());
  EXPECT_FALSE(form.mobileLine);
  EXPECT_TRUE(form.Enabled(IDC_AREA_CODE));
  EXPECT_TRUE(form.Enabled(IDC_DIAL_PROPERTIES));
  EXPECT_TRUE(world.mobilePlans.Empty()) << "a modem line's call finds no plan";
  EXPECT_EQ(form.Current(IDC_STATE), "New York");
  EXPECT_EQ(form.RowPops(), modemRows);
  EXPECT_EQ(form.SelectedPops(), modemSelected);
  EXPECT_EQ(model->DialString(), modemDial);
  EXPECT_EQ(world.prefs.mobileOperator, "Free");
  EXPECT_EQ(world.prefs.mobilePlan, "free");

  // Connect's device check that picks the other kind of line dials nothing:
  // the rows were chosen for this one.
  world.prefs.device.clear();
  form.deviceResult = DeviceChoice{"Stick", "MODEM"};
  model->OnConnect();
  EXPECT_TRUE(form.connectionCalls.empty());
  EXPECT_TRUE(model->MobileLine());
  EXPECT_EQ(form.Current(IDC_STATE), "Free");
  EXPECT_EQ(form.SelectedPops(), Pops{"20815:free"});
  // The device is stored by now and the form has restored Free with its plan, so a second Connect
  // passes the checks and dials the row that is now shown.
  model->OnConnect();
  ASSERT_EQ(form.connectionCalls.size(), 1u);
  EXPECT_EQ(form.connectionCalls[0].pops, Pops{"20815:free"});
}

}  // namespace
}  // namespace corvane
