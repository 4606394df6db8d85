/*
 * Drives the dialog model as a user would and checks the controls, the preview and the stored
 * location. A fixture supplies the phonebook, rules and message service, and a location in area
 * 212 of the United States that tests adjust before opening the model. Some tests send several
 * events to one model, so the order of their steps matters: each starts from the state the last
 * one left.
 */
#include "dialing/DialPropertiesModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dialing/DialingTestWorld.h"

namespace corvane {
namespace {

using Texts = std::vector<std::string>;

class DialPropertiesModelTest : public ::testing::Test {
 protected:
  DialPropertiesModelTest() {
    location_.fromCountryCode = "US";
    location_.fromAreaCode = "212";
    location_.follow = false;
  }

  // Builds the model and runs InitDialog, without which the lists would be empty. The model refers
  // to location_ and world_, so it must not outlive the fixture.
  std::unique_ptr<DialPropertiesModel> Open(const PopRecord* pop) {
    auto model = std::make_unique<DialPropertiesModel>(location_, world_.Book(), pop, world_.Root(),
                                                       world_.Messages(), world_.Rules());
    model->InitDialog();
    return model;
  }

  static int CountryIndex(const DialPropertiesModel& model, const std::string& name) {
    Texts names = model.View().CountryNames();
    auto it = std::find(names.begin(), names.end(), name);
    // SelectCountry takes -1 as clearing the selection, so a misspelt name here would not fail by
    // itself but act as that event.
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
  }

  dialing_testing::DialingWorld world_;
  DialLocation location_;
};

TEST_F(DialPropertiesModelTest, InitialListsAndSelections) {
  // Neither value is the first item of its list, so a selection left at 0 would be noticed.
  location_.tonePulse = 1;
  location_.callType = 2;
  auto model = Open(nullptr);
  const auto& view = model->View();
  EXPECT_EQ(view.dialUsingItems, (Texts{"Tone", "Pulse"}));
  EXPECT_EQ(view.dialUsingSelection, 1);
  EXPECT_EQ(view.areaRuleItems, (Texts{"Normal", "Dial area code", "Dial 1 + area code"}));
  EXPECT_EQ(view.areaRuleSelection, 2);
  EXPECT_EQ(view.CountryNames(), (Texts{"Canada", "France", "Japan", "Nowhere Land",
                                        "United States", "Zedland"}));
  EXPECT_EQ(view.countryText, "United States");
  EXPECT_EQ(view.countrySelection, CountryIndex(*model, "United States"));
  EXPECT_EQ(view.areaCode, "212");
  EXPECT_TRUE(view.areaRuleEnabled);
  EXPECT_TRUE(view.countryEnabled);
  // Without an access point there is no number to compose, and RefreshPreview returns early.
  EXPECT_EQ(view.preview, "");
  EXPECT_TRUE(world_.Messages().shown.empty());
}

TEST_F(DialPropertiesModelTest, CallWaitingListTakesAUsersOwnCodeAsFifthItem) {
  struct Case {
    const char* code;
    Texts items;
    int selection;
  } cases[] = {
      {"", {"", "*70,", "1170,", "70#,"}, 0},
      {"1170,", {"", "*70,", "1170,", "70#,"}, 2},
      {"*71,", {"", "*70,", "1170,", "70#,", "*71,"}, 4},
  };
  for (const Case& c : cases) {
    location_.callWaiting = c.code;
    // A new model is opened for each case, since the call waiting list is built in InitDialog.
    auto model = Open(nullptr);
    EXPECT_EQ(model->View().callWaitingItems, c.items) << c.code;
    EXPECT_EQ(model->View().callWaitingSelection, c.selection) << c.code;
    EXPECT_EQ(model->View().callWaitingText, c.code);
  }
}

TEST_F(DialPropertiesModelTest, AreaRuleFollowsTheCallingCodeOfTheChosenCountry) {
  auto model = Open(nullptr);
  struct Step {
    const char* country;
    bool enabled;
  } steps[] = {
      {"France", false}, {"Canada", true},
      {"Nowhere Land", true},  // no rule for its TAPI code: state stays
      {"France", false}, {"Zedland", false}, {"United States", true},
  };
  for (const Step& s : steps) {
    // Canada enables the area rule just before "Nowhere Land", so the true expected there is the
    // state carried over from Canada.
    model->SelectCountry(CountryIndex(*model, s.country));
    EXPECT_EQ(model->View().areaRuleEnabled, s.enabled) << s.country;
  }
  // Clearing the selection empties the working country code, so no rule is looked up and the state
  // set by the United States remains.
  model->SelectCountry(-1);
  EXPECT_EQ(model->Working().countryCode, "");
  EXPECT_TRUE(model->View().areaRuleEnabled);
}

TEST_F(DialPropertiesModelTest, EventsUpdateThePreview) {
  // The caller is in area 212 and the access point in 415, so the first preview is the
  // long-distance form, "1 415 5550101".
  auto model = Open(&world_.Pop({"US", "San Francisco", "415", "5550101"}));
  struct Step {
    std::function<void(DialPropertiesModel&)> event;
    const char* preview;
  } steps[] = {
      {[](auto&) {}, "1 415 5550101"},
      {[](auto& m) { m.EditDialPrefix("9"); }, "9, 1 415 5550101"},
      {[](auto& m) { m.SelectCallWaiting(1); }, "9, *70, 1 415 5550101"},
      // Typed text counts only when the controls are read next.
      {[](auto& m) { m.TypeCallWaiting("*99,"); }, "9, *70, 1 415 5550101"},
      {[](auto& m) { m.SelectCallWaiting(0); }, "9, 1 415 5550101"},
      // Same area now; the same-area pattern is not looked up again.
      {[](auto& m) { m.EditAreaCode("415"); }, "9,  5550101"},
      {[](auto& m) { m.SelectAreaRule(2); }, "9, 1 415 5550101"},
      {[&](auto& m) { m.SelectCountry(CountryIndex(m, "France")); }, "9, 00 1 415 5550101"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // Choosing call waiting item 0 also replaces the typed "*99,", so that code does not turn up
    // when EditAreaCode reads the controls. Area rule 2 then brings "1 415" back although both
    // areas are 415, and France puts "00" in front because the call now leaves its zone.
    steps[i].event(*model);
    EXPECT_EQ(model->View().preview, steps[i].preview) << "step " << i;
  }
}

TEST_F(DialPropertiesModelTest, SameLocationFollowsTheAccessPoint) {
  struct Case {
    int allCity;
    const char* areaCode;
    const char* preview;
  } cases[] = {
      {0, "416", " 5550000"},
      {1, "212", "* 416 5550000"},  // an all-city number keeps the area code
  };
  for (const Case& c : cases) {
    // The model is never confirmed with Ok, so the first case does not change the stored 212 on
    // which the second depends. With 416 taken over the call is local and the preview has no area
    // code; with 212 kept, 416 is dialled.
    location_.follow = true;
    auto model = Open(&world_.Pop({"CA", "Toronto", "416", "5550000", c.allCity}));
    const auto& view = model->View();
    EXPECT_EQ(view.countryText, "Canada");
    EXPECT_EQ(model->Working().countryCode, "CA");
    EXPECT_EQ(view.areaCode, c.areaCode);
    EXPECT_FALSE(view.countryEnabled);
    EXPECT_FALSE(view.areaCodeEnabled);
    EXPECT_EQ(view.preview, c.preview);

    model->ClickSameLocation(false);
    EXPECT_TRUE(model->View().countryEnabled);
    EXPECT_TRUE(model->View().areaCodeEnabled);
  }
}

TEST_F(DialPropertiesModelTest, SameLocationWithoutAccessPointOnlyDisablesTheLocation) {
  auto model = Open(nullptr);
  // With no access point to follow, ApplySameLocation skips the copying and merely switches the
  // two controls off.
  model->ClickSameLocation(true);
  const auto& view = model->View();
  EXPECT_FALSE(view.countryEnabled);
  EXPECT_FALSE(view.areaCodeEnabled);
  EXPECT_EQ(view.countryText, "United States");
  EXPECT_EQ(view.areaCode, "212");
  EXPECT_EQ(view.preview, "");
}

TEST_F(DialPropertiesModelTest, SameLocationWithAnUnlistedCountrySelectsNoCountry) {
  location_.fromCountryCode = "QQ";
  location_.follow = true;
  // No entry matches "QQ", so the name to select stays empty, nothing is selected and the working
  // code is cleared. The area code does not depend on that lookup, so 5 is still taken over.
  auto model = Open(&world_.Pop({"QQ", "Unlisted", "5", "1"}));
  EXPECT_EQ(model->View().countrySelection, -1);
  EXPECT_EQ(model->View().countryText, "");
  EXPECT_EQ(model->Working().countryCode, "");
  EXPECT_EQ(model->View().areaCode, "5");
}

TEST_F(DialPropertiesModelTest, OkStoresTheWorkingCopy) {
  auto model = Open(&world_.Pop({"US", "New York", "212", "5551234"}));
  model->EditDialPrefix("8");
  // The typed code and the pulse choice wait in the controls until SelectAreaRule reads them all,
  // and no later step may lose them.
  model->TypeCallWaiting("*99,");
  model->SelectDialUsing(1);
  model->SelectAreaRule(1);
  model->SelectCountry(CountryIndex(*model, "France"));
  model->EditAreaCode("1");
  model->ClickSameLocation(false);
  model->Ok();

  // The whole location is compared, so fields not set here must still have their default values.
  DialLocation expected;
  expected.fromCountryCode = "FR";
  expected.fromAreaCode = "1";
  expected.follow = false;
  expected.callType = 1;
  expected.tonePulse = 1;
  expected.access = "8";
  expected.callWaiting = "*99,";
  EXPECT_EQ(location_, expected);
}

TEST_F(DialPropertiesModelTest, OkWithATypedUnknownCountryKeepsTheCountryCode) {
  auto model = Open(nullptr);
  // Typing clears the list selection but leaves the working country code alone. At Ok the name
  // finds no entry, so "US" stays while the area code is stored on its own.
  model->TypeCountry("Atlantis");
  model->EditAreaCode("77");
  model->Ok();
  EXPECT_EQ(location_.fromCountryCode, "US");
  EXPECT_EQ(location_.fromAreaCode, "77");
}

TEST_F(DialPropertiesModelTest, CancelKeepsOnlyTheCountryTheConstructorSet) {
  location_.fromCountryCode = "";
  // Copied before the model is opened, because the constructor already writes "JP" into location_.
  DialLocation before = location_;
  auto model = Open(&world_.Pop({"JP", "Tokyo", "3", "1111"}));
  EXPECT_EQ(model->View().countryText, "Japan");
  model->EditDialPrefix("0");
  // France reaches the working copy and rules_, but without Ok it must not replace "JP" in the
  // location.
  model->SelectCountry(CountryIndex(*model, "France"));
  model->Cancel();

  before.fromCountryCode = "JP";
  EXPECT_EQ(location_, before);
}

}  // namespace
}  // namespace corvane
