/*
 * Runs the main form: it narrows the phonebook's access points by country, state, city and area
 * code, lists them, turns the selected row into a dial string and starts the call. On a mobile
 * line, marked by mobile_, the state and city pickers hold operators and plans instead. A choice
 * in a picker leads to new rows or a new selection and ends in RefreshSelection, which sets
 * selectedPop_ and recomputes the dial string. Picker indexes are kept here as well as in the
 * window, and the two must agree. OnInitialUpdate has to come first, as it restores the saved
 * choices.
 */
#include "dialogs/MainFormModel.h"

#include "dialing/DialLocationRules.h"
#include "dialogs/MainFormWindow.h"
#include "mobile/MobilePlanBook.h"
#include "phonebook/Phonebook.h"
#include "platform/system/Clock.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/WindowTimers.h"
#include "settings/BookmarkStore.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {
namespace {

using namespace mainform;

// Suspends a control's redrawing for a scope; nested scopes resume only at
// the outermost one.
class RedrawSuspended {
 public:
  // SetRedraw returns the earlier state, which is kept for the destructor. In a nested scope that
  // state is already false, so the inner destructor puts back false and drawing stays off until
  // the outer one restores true.
  RedrawSuspended(MainFormWindow& window, int controlId)
      : window_(window), controlId_(controlId), was_(window.SetRedraw(controlId, false)) {}
  ~RedrawSuspended() { window_.SetRedraw(controlId_, was_); }
  RedrawSuspended(const RedrawSuspended&) = delete;
  RedrawSuspended& operator=(const RedrawSuspended&) = delete;

 private:
  MainFormWindow& window_;
  int controlId_;
  bool was_;
};

// An index of -1 means no choice. It and an index past the end give null, which callers take as no
// restriction or nothing to do.
template <class Entry>
const Entry* ChosenEntry(int index, const std::vector<PickerItem<Entry>>& items) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return nullptr;
  return items[static_cast<std::size_t>(index)].entry;
}

template <class Entry>
std::string ChosenText(int index, const std::vector<PickerItem<Entry>>& items) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return {};
  return items[static_cast<std::size_t>(index)].text;
}

// A plan as the Plan picker names it.
std::string PlanText(const MobilePlan& plan) { return plan.apn.name.empty() ? plan.apn.apn : plan.apn.name; }

// Applied while context_ is being initialised, so later code can use pickerOrder without testing
// it.
MainFormContext WithDefaults(MainFormContext context) {
  if (!context.pickerOrder) context.pickerOrder = CompareNoCasePickerTexts;
  return context;
}

}  // namespace

// The rules are built from context_ and not from the moved-from argument, so context_ must stay
// declared before rules_ in the class.
MainFormModel::MainFormModel(MainFormContext context, MainFormWindow& window)
    : context_(WithDefaults(std::move(context))),
      window_(window),
      rules_(context_.phonebook, context_.root, context_.messages,
             context_.countryRules ? *context_.countryRules : CountryRuleTable::Process()) {
  context_.timers.SetHandler([this](std::uint32_t id) { OnTimer(id); });
}

// The timer handler captures this, so a pending tick is cancelled and the handler removed before
// the model goes away.
MainFormModel::~MainFormModel() {
  context_.timers.KillTimer(kAreaCodeTimerId);
  context_.timers.SetHandler(nullptr);
}

int& MainFormModel::IndexOf(int pickerId) {
  if (pickerId == IDC_COUNTRY) return countryIndex_;
  if (pickerId == IDC_STATE) return stateIndex_;
  return cityIndex_;
}

int MainFormModel::PickerIndex(int pickerId) const {
  if (pickerId == IDC_COUNTRY) return countryIndex_;
  if (pickerId == IDC_STATE) return stateIndex_;
  return cityIndex_;
}

std::string MainFormModel::PickerText(int pickerId) const {
  if (pickerId == IDC_COUNTRY) return ChosenText(countryIndex_, countryItems_);
  if (pickerId == IDC_STATE)
    return mobile_ ? ChosenText(stateIndex_, operatorItems_) : ChosenText(stateIndex_, stateItems_);
  return mobile_ ? ChosenText(cityIndex_, planItems_) : ChosenText(cityIndex_, cityItems_);
}

void MainFormModel::OnPickerIndexChanged(int pickerId, int index) { IndexOf(pickerId) = index; }

void MainFormModel::SetPickerIndex(int pickerId, int index) {
  IndexOf(pickerId) = index;
  window_.SetPickerIndex(pickerId, index);
}

// The items of both line kinds, the window's list and the index go together: an index left over
// from the old items would pick a wrong entry from the next ones.
void MainFormModel::ClearPicker(int pickerId) {
  if (pickerId == IDC_COUNTRY) countryItems_.clear();
  if (pickerId == IDC_STATE) {
    stateItems_.clear();
    operatorItems_.clear();
  }
  if (pickerId == IDC_CITY) {
    cityItems_.clear();
    planItems_.clear();
  }
  window_.SetPickerItems(pickerId, {});
  IndexOf(pickerId) = -1;
}

// Sorts the model's own items and not just the texts, so that position i in the window is items[i]
// here. The index is reset because the refilled list has no choice yet.
template <class Entry>
void MainFormModel::ShowPickerItems(int pickerId, std::vector<PickerItem<Entry>>& items) {
  // The picker is a sorted list: the items go in already in its order.
  SortPickerItems(items, context_.pickerOrder);
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(item.text);
  window_.SetPickerItems(pickerId, texts);
  IndexOf(pickerId) = -1;
}

void MainFormModel::SetLocationOfRules() {
  const DialLocation& location = context_.preferences.location;
  rules_.SetLocation(location.fromCountryCode, location.fromAreaCode);
}

// Runs once; later calls return at the flag. The location gets its country before the rules are
// told of it, and mobile_ is settled before the fill, which branches on it.
void MainFormModel::OnInitialUpdate() {
  if (initialized_) return;
  initialized_ = true;
  UserPreferences& prefs = context_.preferences;
  EnsureLocationCountry(prefs.location);
  SetLocationOfRules();

  window_.AddListColumn(LoadResourceString(kCityColumnString), prefs.colWidth[0]);
  window_.AddListColumn(LoadResourceString(kNumberColumnString), prefs.colWidth[1]);

  mobile_ = UserDeviceIsMobile();
  if (mobile_) ShowLineKind();
  FillAndRestore();
}

void MainFormModel::ShowLineKind() {
  window_.ShowMobileLine(mobile_);
  // Neither the area code nor the dialing location has a part in a mobile call.
  window_.EnableControl(IDC_AREA_CODE, !mobile_);
  window_.EnableControl(IDC_DIAL_PROPERTIES, !mobile_);
}

// Replays the saved choices from the top down: the states are there only after OnCountryChosen has
// filled them, and the cities offered depend on the state. A saved text that matches no item
// leaves its picker without a choice.
void MainFormModel::FillAndRestore() {
  if (mobile_) {
    FillAndRestoreMobile();
    return;
  }
  UserPreferences& prefs = context_.preferences;
  // Fill the pickers and restore the saved choice.
  {
    context_.waitCursor.Begin();
    ClearPicker(IDC_STATE);
    window_.SetListRows({});
    RedrawSuspended listRedraw(window_, IDC_POP_LIST);
    {
      RedrawSuspended countryRedraw(window_, IDC_COUNTRY);
      ClearPicker(IDC_COUNTRY);
      countryItems_ = CountryPickerItems(context_.phonebook);
      ShowPickerItems(IDC_COUNTRY, countryItems_);
    }
    if (!prefs.country.empty()) {
      const int index = FindItemByPrefix(countryItems_, prefs.country, context_.pickerOrder);
      if (index >= 0) {
        SetPickerIndex(IDC_COUNTRY, index);
        OnCountryChosen();
      }
    }
    if (!prefs.region.empty() && countryIndex_ >= 0) {
      const int index = FindItemByPrefix(stateItems_, prefs.region, context_.pickerOrder);
      if (index >= 0) {
        SetPickerIndex(IDC_STATE, index);
        OnStateChosen();
      }
    }
    if (!prefs.city.empty()) {
      const int index = FindItemByPrefix(cityItems_, prefs.city, context_.pickerOrder);
      if (index >= 0) {
        SetPickerIndex(IDC_CITY, index);
        OnCityChosen();
      }
    }
    // Has to follow the country step, because OnCountryChosen empties the box. It is set silently,
    // as the rebuild below already covers it.
    if (!prefs.areaCode.empty()) SetAreaCodeSilently(prefs.areaCode);
    SelectSavedRow();
    context_.waitCursor.End();
    RefreshSelection(true);
  }

  // Once more with all four choices, the area code included.
  RebuildWithWaitCursor();

  window_.FocusList();
  // The rebuild replaced the rows, so the saved one is selected again.
  SelectSavedRow();
}

void MainFormModel::FillAndRestoreMobile() {
  UserPreferences& prefs = context_.preferences;
  {
    WaitCursorScope wait(context_.waitCursor);
    RedrawSuspended listRedraw(window_, IDC_POP_LIST);
    ClearPicker(IDC_STATE);
    ClearPicker(IDC_CITY);
    window_.SetListRows({});
    {
      RedrawSuspended countryRedraw(window_, IDC_COUNTRY);
      ClearPicker(IDC_COUNTRY);
      countryItems_ = CountryPickerItems(context_.phonebook);
      ShowPickerItems(IDC_COUNTRY, countryItems_);
    }
    // Called for its effect: the operator data is read, and a failure reported, even when no
    // country was saved.
    Providers();
    if (!prefs.mobileCountry.empty()) {
      const int index = FindItemByPrefix(countryItems_, prefs.mobileCountry, context_.pickerOrder);
      if (index >= 0) {
        SetPickerIndex(IDC_COUNTRY, index);
        OnCountryChosen();
      }
    }
    // Operators are named exactly: one name may begin another's.
    for (std::size_t i = 0; i < operatorItems_.size() && !prefs.mobileOperator.empty(); ++i) {
      if (operatorItems_[i].text == prefs.mobileOperator) {
        SetPickerIndex(IDC_STATE, static_cast<int>(i));
        OnStateChosen();
        break;
      }
    }
    // The saved plan's row, else the first one, as a first start selects the
    // first access point.
    int row = window_.ListRowCount() > 0 ? 0 : -1;
    // With three rows and the saved plan on the third, row goes from 0 to 2. Without a match it
    // stays 0, and with an empty list it stays -1 and nothing is selected.
    for (int r = 0; r < window_.ListRowCount(); ++r) {
      const MobilePlan* plan = context_.mobilePlans->PlanOf(window_.ListRecordAt(r));
      if (plan && plan->apn.apn == prefs.mobilePlan) {
        row = r;
        break;
      }
    }
    if (row >= 0) window_.SelectListRow(row);
  }
  RefreshSelection(true);
  window_.FocusList();
}

// Both assignments to mobile_ in the methods below and above take this result, so it becomes true
// only when there is a plan book. The mobile branches rely on that when they use mobilePlans
// without a test.
bool MainFormModel::UserDeviceIsMobile() const {
  if (!context_.devices || !context_.mobilePlans) return false;
  const LineDevice* device = FindLineDevice(*context_.devices, context_.preferences.device);
  return device && device->IsMobile();
}

// Switches the form when the device is of the other kind. True tells the caller that the rows and
// records it took earlier no longer count.
bool MainFormModel::FollowLineKind() {
  const bool mobile = UserDeviceIsMobile();
  if (mobile == mobile_ || !initialized_) return false;
  // The choice of the kind left is kept for its return.
  SaveChoices();
  ClearPicker(IDC_STATE);
  ClearPicker(IDC_CITY);
  window_.SetListRows({});
  // The choices had to be saved before this, as SaveChoices reads the pickers and picks the
  // preferences to write by mobile_. The rows, the plan items and selectedPop_ can point at plan
  // records, so they are dropped before the plan book is emptied.
  selectedPop_ = nullptr;
  if (context_.mobilePlans) context_.mobilePlans->Assign({});
  SetAreaCodeSilently("");
  mobile_ = mobile;
  ShowLineKind();
  FillAndRestore();
  return true;
}

// Reads once and keeps the outcome, failure included, so an error is shown a single time. The
// operator items hold pointers into providers_, which must therefore not be loaded again while
// they are in use.
const MobileProviders* MainFormModel::Providers() {
  if (providersRead_) return providers_ ? &*providers_ : nullptr;
  providersRead_ = true;
  std::string error;
  providers_ = MobileProviders::Load(context_.mobileDatabase, error);
  std::vector<std::string> errors;
  if (!providers_) errors.push_back(error);
  const std::filesystem::path bundlePath = MobileProviders::BundlePath(context_.root);
  std::error_code ec;
  if (std::filesystem::exists(bundlePath, ec)) {
    std::string bundleError;
    if (std::optional<MobileProviders> bundle = MobileProviders::Load(bundlePath, bundleError)) {
      // If the main data could not be read but the bundle could, the bundle is merged into an
      // empty set and its operators are still offered. The first error is shown all the same.
      if (!providers_) providers_.emplace();
      providers_->MergeBundle(*bundle);
    } else {
      errors.push_back(bundleError);
    }
  }
  for (const std::string& e : errors)
    context_.messages.Show(
        TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Unable to read the mobile operators (%s)"), e.c_str()));
  return providers_ ? &*providers_ : nullptr;
}

void MainFormModel::FillOperatorPicker(const CountryEntry& country) {
  std::vector<MobilePlan> plans;
  const MobileProviders* providers = Providers();
  const MobileCountry* mobileCountry = providers ? providers->FindCountry(country.code) : nullptr;
  if (mobileCountry) {
    for (const MobileOperator& op : mobileCountry->operators) {
      std::vector<MobilePlan> own = PlansOf(*mobileCountry, op);
      // An operator without an internet APN offers nothing to dial.
      if (own.empty()) continue;
      operatorItems_.push_back({op.name, &op});
      for (MobilePlan& plan : own) plans.push_back(std::move(plan));
    }
  }
  // Also done with no plans at all, so that those of the country chosen before do not remain.
  // Callers must have cleared the rows and plan items first, since they point at the book's
  // earlier records.
  context_.mobilePlans->Assign(std::move(plans));
  ShowPickerItems(IDC_STATE, operatorItems_);
}

// The entries are addresses of the book's own records, the same ones the rows carry, so a plan and
// its row can be matched by comparing pointers.
void MainFormModel::FillPlanPicker(const MobileOperator& op) {
  for (const PopRecord& pop : context_.mobilePlans->Pops()) {
    const MobilePlan* plan = context_.mobilePlans->PlanOf(&pop);
    if (plan->operatorName == op.name) planItems_.push_back({PlanText(*plan), &pop});
  }
  ShowPickerItems(IDC_CITY, planItems_);
}

// With no operator chosen, the plans of all the operators in the book are listed.
std::vector<const PopRecord*> MainFormModel::MobileRows() const {
  std::vector<const PopRecord*> rows;
  const MobileOperator* op = ChosenEntry(stateIndex_, operatorItems_);
  for (const PopRecord& pop : context_.mobilePlans->Pops()) {
    if (!op || context_.mobilePlans->PlanOf(&pop)->operatorName == op->name) rows.push_back(&pop);
  }
  return rows;
}

// An ordinary line saves a row number and not a record, so it is of use only after the saved
// filters have filled the list again.
void MainFormModel::SelectSavedRow() {
  const int row = RestoredRow(context_.preferences.selectedPop, window_.ListRowCount());
  if (row >= 0) window_.SelectListRow(row);
}

void MainFormModel::RebuildWithWaitCursor() {
  WaitCursorScope wait(context_.waitCursor);
  {
    RedrawSuspended redraw(window_, IDC_POP_LIST);
    RebuildList();
  }
  RefreshSelection(true);
}

// A picker without a choice leaves its any flag alone. For a city the filter also carries the
// city's own region code, which is available even when no state is chosen.
PopFilter MainFormModel::CaptureFilter() {
  PopFilter filter;
  if (const CountryEntry* country = ChosenEntry(countryIndex_, countryItems_)) {
    filter.anyCountry = false;
    filter.country = country->code;
  }
  if (const RegionEntry* region = ChosenEntry(stateIndex_, stateItems_)) {
    filter.anyRegion = false;
    filter.region = region->regionCode;
  }
  if (const CityEntry* city = ChosenEntry(cityIndex_, cityItems_)) {
    filter.anyCity = false;
    filter.city = city->cityName;
    filter.cityRegion = city->regionCode;
  }
  // Read from the box at this moment, so a rebuild made before the timer expires already uses what
  // was typed.
  const std::string areaCode = window_.AreaCodeText();
  if (!areaCode.empty()) {
    filter.anyAreaCode = false;
    filter.areaCode = areaCode;
  }
  return filter;
}

std::vector<const PopRecord*> MainFormModel::MatchingPops(const PopFilter& filter) const {
  std::vector<const PopRecord*> rows;
  for (const PopRecord& pop : context_.phonebook.Pops())
    if (MatchesFilter(filter, pop)) rows.push_back(&pop);
  return rows;
}

void MainFormModel::ShowRows(std::vector<const PopRecord*> rows) {
  window_.SetListRowsOrdered(std::move(rows), sortState_, context_.phonebook);
}

void MainFormModel::RebuildList() {
  if (mobile_) {
    window_.SetListRows({});
    // No country, no operators: nothing to list.
    if (countryIndex_ >= 0) window_.SetListRows(MobileRows());
    return;
  }
  const PopFilter filter = CaptureFilter();
  window_.SetListRows({});
  ShowRows(MatchingPops(filter));
}

void MainFormModel::FillStatePicker(const CountryEntry& country) {
  stateItems_ = StatePickerItems(context_.phonebook, country);
  ShowPickerItems(IDC_STATE, stateItems_);
}

void MainFormModel::FillCityPicker(const CountryEntry& country, const RegionEntry* region) {
  cityItems_ = CityPickerItems(context_.phonebook, country, region);
  ShowPickerItems(IDC_CITY, cityItems_);
}

// Clearing the state and city pickers sets their indexes to -1, so the filter taken afterwards
// sees the new country without leftovers of the old one. On a mobile line the clearing also has to
// come before FillOperatorPicker, which replaces the plan records.
void MainFormModel::OnCountryChosen() {
  const CountryEntry* country = ChosenEntry(countryIndex_, countryItems_);
  if (!country) return;
  if (mobile_) {
    RedrawSuspended redraw(window_, IDC_POP_LIST);
    WaitCursorScope wait(context_.waitCursor);
    ClearPicker(IDC_STATE);
    ClearPicker(IDC_CITY);
    window_.SetListRows({});
    selectedPop_ = nullptr;
    FillOperatorPicker(*country);
    window_.SetListRows(MobileRows());
    RefreshSelection(true);
    return;
  }
  {
    RedrawSuspended redraw(window_, IDC_POP_LIST);
    WaitCursorScope wait(context_.waitCursor);
    // Set before ShowRows, which passes sortState_ to the window for ordering the rows.
    sortState_.allCityPlacement = country->allCityPlacement;
    ClearPicker(IDC_STATE);
    ClearPicker(IDC_CITY);
    window_.SetListRows({});
    // The filter is taken before the area-code box is emptied below, so
    // the list keeps the area code the user had typed.
    const PopFilter filter = CaptureFilter();
    FillStatePicker(*country);
    std::vector<const PopRecord*> rows = MatchingPops(filter);
    FillCityPicker(*country, nullptr);
    ShowRows(std::move(rows));
    RefreshSelection(true);
  }
  // With 212 typed, the list above keeps its rows for 212 while the box is emptied. An ordinary
  // set would start a rebuild without the area code and undo that.
  SetAreaCodeSilently("");
}

void MainFormModel::OnStateChosen() {
  const CountryEntry* country = ChosenEntry(countryIndex_, countryItems_);
  if (!country) return;
  RedrawSuspended redraw(window_, IDC_POP_LIST);
  if (mobile_) {
    ClearPicker(IDC_CITY);
    window_.SetListRows({});
    if (const MobileOperator* op = ChosenEntry(stateIndex_, operatorItems_)) FillPlanPicker(*op);
    window_.SetListRows(MobileRows());
    RefreshSelection(true);
    return;
  }
  ClearPicker(IDC_CITY);
  window_.SetListRows({});
  // The city has just been cleared, so the country, the state and the area code decide the rows.
  const PopFilter filter = CaptureFilter();
  std::vector<const PopRecord*> rows = MatchingPops(filter);
  FillCityPicker(*country, ChosenEntry(stateIndex_, stateItems_));
  ShowRows(std::move(rows));
  RefreshSelection(true);
}

void MainFormModel::OnCityChosen() {
  if (cityIndex_ < 0) return;
  if (mobile_) {
    // The plan's row is selected; the list keeps the operator's other plans.
    const PopRecord* pop = ChosenEntry(cityIndex_, planItems_);
    for (int r = 0; pop && r < window_.ListRowCount(); ++r) {
      if (window_.ListRecordAt(r) == pop) window_.SelectListRow(r);
    }
    RefreshSelection(true);
    return;
  }
  window_.SetListRows({});
  ShowRows(MatchingPops(CaptureFilter()));
  RefreshSelection(true);
}

// The timer is to start either way. A box that already holds the text is not written, so the
// change handler is called by hand; otherwise the window's change notice is relied on to reach it.
void MainFormModel::SetAreaCodeText(const std::string& text) {
  if (window_.AreaCodeText() == text) {
    OnAreaCodeChanged();
  } else {
    window_.SetAreaCodeText(text);
  }
}

// Lets the change restart the timer but marks its expiry as one to ignore. settingSilently_ covers
// the set itself, so that the change it causes does not arm the rebuild again.
void MainFormModel::SetAreaCodeSilently(const std::string& text) {
  areaCodeArmed_ = false;
  settingSilently_ = true;
  SetAreaCodeText(text);
  settingSilently_ = false;
}

void MainFormModel::OnAreaCodeChanged() {
  // Only the silent set's own expiry is swallowed: a change made since then
  // (the user typing, Clear) still gets its rebuild.
  if (!settingSilently_) areaCodeArmed_ = true;
  // Restarting at each change means that digits typed faster than the delay lead to one rebuild,
  // after the last of them.
  context_.timers.KillTimer(kAreaCodeTimerId);
  context_.timers.SetTimer(kAreaCodeTimerId, kAreaCodeDelayMs);
}

// Killing the timer at its first tick makes it fire once per change. A silent expiry skips the
// rebuild and then arms the next one.
void MainFormModel::OnTimer(std::uint32_t id) {
  if (id != kAreaCodeTimerId) return;
  context_.timers.KillTimer(kAreaCodeTimerId);
  if (areaCodeArmed_) RebuildWithWaitCursor();
  areaCodeArmed_ = true;
}

// The countries stay listed, without a choice. The area code is not set silently, so the timer
// later rebuilds an ordinary list with no restriction, even if the box was already empty. On a
// mobile line the list stays empty until a country is chosen.
void MainFormModel::OnClear() {
  SetPickerIndex(IDC_COUNTRY, -1);
  ClearPicker(IDC_STATE);
  ClearPicker(IDC_CITY);
  window_.SetListRows({});
  SetAreaCodeText("");
  dialString_.clear();
  window_.ShowDialString(dialString_);
  RefreshSelection(true);
}

// To be called after the rows or the selection change. The first selected row becomes
// selectedPop_: with two rows selected, Connect is enabled, while the dial string box is disabled
// and shows the first row's number.
void MainFormModel::RefreshSelection(bool focus) {
  int first = -1;
  const int count = window_.ListSelectedCount(&first);
  window_.EnableControl(IDC_DIAL_STRING, count == 1);
  window_.EnableControl(IDC_CONNECT, count >= 1);
  if (count == 0) {
    selectedPop_ = nullptr;
  } else {
    selectedPop_ = window_.ListRecordAt(first);
    // A plan moves no dialing location.
    if (!mobile_ && selectedPop_ && FollowSelectedPop(context_.preferences.location, *selectedPop_))
      SetLocationOfRules();
  }
  if (mobile_) {
    // The Plan picker names the selected plan, and none without one.
    int plan = -1;
    for (std::size_t i = 0; i < planItems_.size(); ++i) {
      if (planItems_[i].entry == selectedPop_) plan = static_cast<int>(i);
    }
    if (plan != cityIndex_) SetPickerIndex(IDC_CITY, plan);
  }
  ComputeDialString();
  const bool noStates = mobile_ ? operatorItems_.empty() : stateItems_.empty();
  // Disabled just when the chosen country has no states or operators; with no country the picker
  // stays enabled.
  window_.EnableControl(IDC_STATE, !(countryIndex_ >= 0 && noStates));
  if (focus && window_.ListRowCount() > 0 && count == 0) window_.FocusListRow(0);
}

void MainFormModel::ComputeDialString() {
  if (!selectedPop_) {
    dialString_.clear();
  } else if (mobile_) {
    // The plan's own number, as it is: no dialing rule applies to it.
    numberPart_ = std::string(selectedPop_->PHONE_NUMBER());
    dialString_ = numberPart_;
  } else {
    DialLocation& location = context_.preferences.location;
    // The access point may change the location's country, and the rules must be told before they
    // compose the number.
    if (AdoptCountryOfPop(location, *selectedPop_)) SetLocationOfRules();
    numberPart_.clear();
    dialString_ = rules_.ComposeDialString(*selectedPop_, location.access, location.callType,
                                           location.callWaiting, numberPart_);
  }
  window_.ShowDialString(dialString_);
}

void MainFormModel::OnColumnClick(int column) {
  ClickColumn(sortState_, column);
  window_.SortListRows(sortState_);
  // The selected records stay, but another of them may now be the first:
  // the dial string and the number part Connect hands over are its.
  RefreshSelection(false);
  int first = -1;
  if (window_.ListSelectedCount(&first) > 0) window_.EnsureListRowVisible(first);
}

void MainFormModel::OnDialProperties() {
  window_.RunDialProperties(selectedPop_);
  SetLocationOfRules();
  ComputeDialString();
}

// Takes in what the user typed over the dial string; the next ComputeDialString replaces it.
void MainFormModel::UpdateData() { dialString_ = window_.DialStringText(); }

void MainFormModel::AfterUserInfoStored() {
  UserPreferences& prefs = context_.preferences;
  // The tunnel uses the login's own values when the policy says so, as the
  // preferences' read pass sets them; entering them here must do the same.
  if (context_.policy.vpnSameUserInfo) {
    prefs.vpnUserName = prefs.userName;
    // Wiped first, because a plain assignment could release the old buffer with the password still
    // in it.
    WipeString(prefs.vpnPassword);
    prefs.vpnPassword = prefs.password;
    prefs.vpnSavePassword = prefs.savePassword;
  }
}

// Asks for what is missing, first the login, then the tunnel, then the device, and gives up when a
// dialog is cancelled. If the policy shares the user info, AfterUserInfoStored copies the login to
// the tunnel, so a complete login also passes the second check.
bool MainFormModel::PassPreConnectChecks() {
  UserPreferences& prefs = context_.preferences;
  if (prefs.userName.empty() || prefs.domain.empty() || prefs.password.empty()) {
    if (!window_.RunUserInfo(0, true)) return false;
    AfterUserInfoStored();
  }
  if (context_.policy.vpnEnabled && (prefs.vpnUserName.empty() || prefs.vpnPassword.empty())) {
    if (!window_.RunUserInfo(1, true)) return false;
    AfterUserInfoStored();
  }
  if (prefs.device.empty() || prefs.deviceType.empty()) {
    std::optional<DeviceChoice> device = window_.RunDeviceSelect(prefs.device);
    if (!device) return false;
    prefs.device = device->name;
    prefs.deviceType = device->type;
    // The rows chosen were for the other kind of line: the user chooses again.
    if (FollowLineKind()) return false;
  }
  return true;
}

void MainFormModel::OnConnect() {
  UpdateData();
  // Taken before the checks. If a device choice then switches the line kind, these records may be
  // gone, which is why the checks return false in that case and nothing is dialed.
  const std::vector<const PopRecord*> pops = window_.ListSelectedRecords();
  if (pops.empty()) return;
  if (!PassPreConnectChecks()) return;
  SaveChoices();
  RunConnectionStatus(numberPart_, pops);
}

void MainFormModel::RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) {
  window_.SetFormVisible(false);
  const bool endProgram = window_.RunConnectionStatus(numberPart, pops);
  if (endProgram) {
    context_.waitCursor.Begin();
    context_.clock.Sleep(kExitDelayMs);
    OnExit();
    return;
  }
  window_.SetFormVisible(true);
  window_.FocusList();
}

// The choices go into the preferences before these are written. Without an endProcess callback the
// method returns to its caller after saving.
void MainFormModel::OnExit() {
  context_.waitCursor.Begin();
  SaveChoices();
  if (context_.savePreferences) {
    context_.savePreferences();
  } else {
    context_.preferences.SaveUserPreferences();
  }
  if (context_.endProcess) context_.endProcess(0);
}

// Updates the preferences in memory; OnExit writes them out. The line kinds have separate fields,
// so switching lines loses neither set. A mobile selection is saved by its APN, an ordinary one as
// a row number, or -1 with nothing selected.
void MainFormModel::SaveChoices() {
  UpdateData();
  UserPreferences& prefs = context_.preferences;
  int first = -1;
  const bool anySelected = window_.ListSelectedCount(&first) > 0;
  if (mobile_) {
    prefs.mobileCountry = PickerText(IDC_COUNTRY);
    prefs.mobileOperator = PickerText(IDC_STATE);
    const MobilePlan* plan = anySelected ? context_.mobilePlans->PlanOf(window_.ListRecordAt(first)) : nullptr;
    prefs.mobilePlan = plan ? plan->apn.apn : std::string();
  } else {
    prefs.country = PickerText(IDC_COUNTRY);
    prefs.region = PickerText(IDC_STATE);
    prefs.city = PickerText(IDC_CITY);
    prefs.areaCode = window_.AreaCodeText();
    prefs.selectedPop = anySelected ? first : -1;
  }
  prefs.colWidth[0] = window_.ListColumnWidth(0);
  prefs.colWidth[1] = window_.ListColumnWidth(1);
}

void MainFormModel::OnAddBookmark() {
  // A bookmark names an access point of the phonebook.
  if (mobile_) return;
  UpdateData();
  if (window_.ListSelectedCount(nullptr) != 1 || !selectedPop_) return;
  window_.RunAddBookmark(std::string(selectedPop_->CITY()), numberPart_, *selectedPop_);
}

void MainFormModel::OnSelectBookmark() {
  // The dialog edits a copy, which is taken over only if it was accepted with changes, so
  // cancelling leaves the bookmarks as they were. Changes are kept even when no call follows.
  BookmarkStore copy(context_.bookmarks);
  const BookmarksOutcome outcome = window_.RunBookmarks(copy);
  if (outcome.ok && outcome.changed) context_.bookmarks.TakeOver(copy);
  // A bookmark's access point is the phonebook's, which a mobile line does not dial.
  if (outcome.popId.empty() || mobile_) return;
  UpdateData();
  const PopRecord* target = nullptr;
  // The bookmark carries just an identifier; if the phonebook has no access point with it, no call
  // is made.
  for (const PopRecord& pop : context_.phonebook.Pops()) {
    if (pop.POP() == outcome.popId) {
      target = &pop;
      break;
    }
  }
  if (!target) return;
  // A bookmark's call needs the same credentials and line device as Connect's.
  if (!PassPreConnectChecks()) return;
  SaveChoices();
  RunConnectionStatus(outcome.dialString, {target});
}

void MainFormModel::OnUserInfo() {
  if (window_.RunUserInfo(0, false)) AfterUserInfoStored();
}

void MainFormModel::OnDevice() {
  UserPreferences& prefs = context_.preferences;
  if (std::optional<DeviceChoice> device = window_.RunDeviceSelect(prefs.device)) {
    prefs.device = device->name;
    prefs.deviceType = device->type;
    // The result is not needed here, as no call is waiting on the old rows.
    FollowLineKind();
  }
}

bool MainFormModel::OnCommand(int commandId) {
  switch (commandId) {
    case ID_APP_EXIT:
      OnExit();
      return true;
    case ID_OPTIONS_DEVICE:
      OnDevice();
      return true;
    case ID_OPTIONS_USERINFO:
      OnUserInfo();
      return true;
    case ID_BOOKMARKS_ADD:
      OnAddBookmark();
      return true;
    case ID_BOOKMARKS_SELECT:
      OnSelectBookmark();
      return true;
    default:
      return false;
  }
}

// An empty result means that the model has no say about the command, unlike false, which stands
// for disabled.
std::optional<bool> MainFormModel::CommandEnabled(int commandId) {
  if (commandId == ID_BOOKMARKS_ADD) return !mobile_ && window_.ListSelectedCount(nullptr) == 1;
  return std::nullopt;
}

}  // namespace corvane
