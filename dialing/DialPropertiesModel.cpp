/*
 * Keeps the state of a dial properties dialog in three layers: the caller's location, a working
 * copy of it and the values of the controls. The constructor fills the working copy, and
 * InitDialog turns that into lists and selections, so it has to run before anything is selected.
 * User actions change the controls, ReadControls carries them into the working copy, and the
 * preview is composed from there. The edits reach the location only through Ok.
 */
#include "dialing/DialPropertiesModel.h"

#include <algorithm>

#include "dialing/DialLocationRules.h"
#include "phonebook/Phonebook.h"
#include "platform/system/TextFormat.h"

namespace corvane {

namespace {

// The items of a list as the user reads them.
std::vector<std::string> TranslatedItems(const std::vector<std::string>& items) {
  // Order and count must stay as they are, because the settings are stored as indexes into these
  // lists.
  std::vector<std::string> out;
  for (const std::string& item : items) out.push_back(Tr(item.c_str()));
  return out;
}

}  // namespace

namespace {

// Turns an index outside the list into -1, meaning no selection: with two items, 0 and 1 pass,
// while 2 and -5 give -1.
int IndexOrNone(int index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

}  // namespace

std::vector<std::string> DialPropertiesModel::Controls::CountryNames() const {
  std::vector<std::string> names;
  names.reserve(countryItems.size());
  for (const CountryEntry* entry : countryItems) names.push_back(entry->name);
  return names;
}

DialPropertiesModel::DialPropertiesModel(DialLocation& location, const Phonebook& phonebook, const PopRecord* pop,
                                         const DeviceRoot& root, MessageBoxService& messages,
                                         CountryRuleTable& countryRules, PickerTextCompare order)
    : location_(location),
      phonebook_(phonebook),
      pop_(pop),
      countryRules_(countryRules),
      order_(order ? std::move(order) : CompareNoCasePickerTexts),
      rules_(phonebook, root, messages, countryRules) {
  working_.areaRule = location_.callType;
  working_.tonePulse = location_.tonePulse;
  working_.dialPrefix = location_.access;
  working_.callWaiting = location_.callWaiting;
  working_.sameLocation = location_.follow;
  // This can write a country into the location itself, so it has to come before the country code
  // is copied; otherwise the working copy would start without it.
  if (pop_) AdoptCountryOfPop(location_, *pop_);
  working_.countryCode = location_.fromCountryCode;
  working_.areaCode = location_.fromAreaCode;
  rules_.SetLocation(working_.countryCode, working_.areaCode);
}

void DialPropertiesModel::InitDialog() {
  // The data exchange that opens the dialog puts the working copy into the
  // controls before their lists are filled.
  controls_.dialPrefix = working_.dialPrefix;
  controls_.callWaitingText = working_.callWaiting;
  controls_.sameLocation = working_.sameLocation;
  controls_.countryText = working_.countryName;
  controls_.areaCode = working_.areaCode;

  controls_.dialUsingItems = TranslatedItems(kToneItems);
  controls_.dialUsingSelection = IndexOrNone(working_.tonePulse, kToneItems.size());

  controls_.callWaitingItems = kCallWaitingItems;
  auto found = std::find(controls_.callWaitingItems.begin(), controls_.callWaitingItems.end(),
                         working_.callWaiting);
  // A text that is not among the standard items is appended, so that the user's own setting can be
  // selected too. With three standard items it would get index 3. push_back may move the items, so
  // the iterator is taken anew.
  if (found == controls_.callWaitingItems.end()) {
    controls_.callWaitingItems.push_back(working_.callWaiting);
    found = controls_.callWaitingItems.end() - 1;
  }
  controls_.callWaitingSelection = static_cast<int>(found - controls_.callWaitingItems.begin());
  controls_.callWaitingText = *found;

  controls_.areaRuleItems = TranslatedItems(kAreaRuleItems);
  controls_.areaRuleSelection = IndexOrNone(working_.areaRule, kAreaRuleItems.size());

  // A sorted list: the names in the order's sequence, equal names as listed.
  controls_.countryItems.clear();
  // The list points at the phonebook's own entries, which therefore have to outlive it.
  for (const CountryEntry& entry : phonebook_.Countries()) controls_.countryItems.push_back(&entry);
  std::stable_sort(controls_.countryItems.begin(), controls_.countryItems.end(),
                   [this](const CountryEntry* a, const CountryEntry* b) { return order_(a->name, b->name) < 0; });
  controls_.countrySelection = -1;

  const CountryEntry* country = nullptr;
  if (working_.sameLocation && pop_) {
    country = phonebook_.FindCountryOfPop(*pop_);
  } else if (!working_.countryCode.empty()) {
    country = phonebook_.FindCountryByCode(working_.countryCode);
  }
  if (country) SelectCountryByName(country->name);

  RefreshPreview();
  // Runs even when the box is not checked, because it also sets which controls are enabled and
  // brings the working copy in line with the country selection. It can change the country and area
  // code, so the preview is composed again afterwards.
  ApplySameLocation();
  RefreshPreview();
}

void DialPropertiesModel::EditDialPrefix(std::string_view text) {
  controls_.dialPrefix = text;
  ReadControls();
  RefreshPreview();
}

// An index outside the list clears the selection but keeps the text and the working value.
void DialPropertiesModel::SelectCallWaiting(int index) {
  controls_.callWaitingSelection = IndexOrNone(index, controls_.callWaitingItems.size());
  if (controls_.callWaitingSelection >= 0) {
    controls_.callWaitingText = controls_.callWaitingItems[controls_.callWaitingSelection];
    working_.callWaiting = controls_.callWaitingText;
  }
  RefreshPreview();
}

void DialPropertiesModel::TypeCallWaiting(std::string_view text) {
  controls_.callWaitingText = text;
  controls_.callWaitingSelection = -1;
  RefreshPreview();
}

void DialPropertiesModel::SelectDialUsing(int index) {
  controls_.dialUsingSelection = IndexOrNone(index, controls_.dialUsingItems.size());
  RefreshPreview();
}

void DialPropertiesModel::SelectAreaRule(int index) {
  controls_.areaRuleSelection = IndexOrNone(index, controls_.areaRuleItems.size());
  ReadControls();
  RefreshPreview();
}

void DialPropertiesModel::EditAreaCode(std::string_view text) {
  controls_.areaCode = text;
  ReadControls();
  // The dial rules hold an area code of their own; without this call the preview would still be
  // composed for the old one.
  rules_.SetAreaCode(working_.areaCode);
  RefreshPreview();
}

void DialPropertiesModel::SelectCountry(int index) {
  controls_.countrySelection = IndexOrNone(index, controls_.countryItems.size());
  if (controls_.countrySelection >= 0) {
    controls_.countryText = controls_.countryItems[controls_.countrySelection]->name;
  }
  CountryChanged();
  RefreshPreview();
}

// Typing alone changes neither the working country code nor the preview; Ok looks the text up by
// name.
void DialPropertiesModel::TypeCountry(std::string_view text) {
  controls_.countryText = text;
  controls_.countrySelection = -1;
}

void DialPropertiesModel::ClickSameLocation(bool checked) {
  controls_.sameLocation = checked;
  ApplySameLocation();
  RefreshPreview();
}

void DialPropertiesModel::Ok() {
  ReadControls();
  location_.callType = working_.areaRule;
  location_.tonePulse = working_.tonePulse;
  location_.access = working_.dialPrefix;
  location_.callWaiting = working_.callWaiting;
  // The country is taken from the text in the control, so a typed name counts as much as a
  // selected one. A name that the phonebook does not find leaves the location's country code as it
  // was.
  if (const CountryEntry* country = phonebook_.FindCountryByName(controls_.countryText)) {
    location_.fromCountryCode = country->code;
  }
  location_.fromAreaCode = working_.areaCode;
  location_.follow = working_.sameLocation;
}

// Overwrites the working copy with the controls, so a value set only in the working copy is lost
// here unless it was put into its control first. The country code is not among them;
// CountryChanged derives it from the selection.
void DialPropertiesModel::ReadControls() {
  working_.dialPrefix = controls_.dialPrefix;
  working_.callWaiting = controls_.callWaitingText;
  working_.tonePulse = controls_.dialUsingSelection;
  working_.sameLocation = controls_.sameLocation;
  working_.countryName = controls_.countryText;
  working_.areaCode = controls_.areaCode;
  working_.areaRule = controls_.areaRuleSelection;
}

void DialPropertiesModel::RefreshPreview() {
  // Without an access point there is no number to compose, and the preview stays as it is.
  if (!pop_) return;
  std::string numberPart;
  controls_.preview = rules_.ComposeDialString(*pop_, working_.dialPrefix, working_.areaRule,
                                               working_.callWaiting, numberPart);
}

void DialPropertiesModel::ApplySameLocation() {
  if (controls_.sameLocation && pop_) {
    if (const CountryEntry* country = phonebook_.FindCountryOfPop(*pop_)) {
      working_.countryName = country->name;
    }
    // A non-zero ALL_CITY keeps the area code the user already has.
    if (pop_->ALL_CITY() == 0) working_.areaCode = pop_->AREA_CODE();
    // Country and area code go into the controls before ReadControls below, which would otherwise
    // bring the old values back.
    SelectCountryByName(working_.countryName);
    controls_.areaCode = working_.areaCode;
  }
  controls_.countryEnabled = !controls_.sameLocation;
  controls_.areaCodeEnabled = !controls_.sameLocation;
  ReadControls();
  CountryChanged();
}

void DialPropertiesModel::CountryChanged() {
  if (controls_.countrySelection < 0) {
    working_.countryCode.clear();
  } else {
    // Picks up the area code now in the control, so that the rules receive it together with the
    // new country.
    ReadControls();
    working_.countryCode = controls_.countryItems[controls_.countrySelection]->code;
    rules_.SetLocation(working_.countryCode, working_.areaCode);
  }
  if (const CountryEntry* country = phonebook_.FindCountryByCode(working_.countryCode)) {
    if (auto rule = FindCountryRule(countryRules_, country->tapiCountryCode)) {
      // The area rule can be chosen only for calling code 1; a country with 44 disables it. If no
      // country or rule is found, the control keeps its state.
      controls_.areaRuleEnabled = rule->callingCode == 1;
    }
  }
}

void DialPropertiesModel::SelectCountryByName(std::string_view name) {
  // Every name starts with the empty text; that would pick an arbitrary country.
  if (name.empty()) return;
  std::vector<std::string_view> names;
  names.reserve(controls_.countryItems.size());
  for (const CountryEntry* entry : controls_.countryItems) names.push_back(entry->name);
  // Searches with the same order that sorted the list. Without a match, selection and text stay;
  // with one, the text becomes the entry's full name, so that both agree.
  const int index = FindPrefixIndex(names, name, order_);
  if (index < 0) return;
  controls_.countrySelection = index;
  controls_.countryText = controls_.countryItems[static_cast<std::size_t>(index)]->name;
}

}  // namespace corvane
