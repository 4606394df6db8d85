#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/CityEntry.h"
#include "phonebook/CountryEntry.h"
#include "phonebook/RegionEntry.h"
#include "platform/system/TextFormat.h"

namespace corvane {

class Phonebook;

// One item of a location picker: its text and the entry it stands for.
template <class Entry>
struct PickerItem {
  std::string text;
  const Entry* entry;
};

// The items in list order (not yet sorted; see SortPickerItems).
// Countries with `shown` 1, by name.
std::vector<PickerItem<CountryEntry>> CountryPickerItems(const Phonebook& phonebook);
// Regions of `country` with hasCities 1 and a non-empty region code, by name.
std::vector<PickerItem<RegionEntry>> StatePickerItems(const Phonebook& phonebook,
                                                      const CountryEntry& country);
// Cities of `country`, and of `region` when one is given. A city of the
// country "US" reads "%s %s" (name, blank, regionKey); others the name alone.
std::vector<PickerItem<CityEntry>> CityPickerItems(const Phonebook& phonebook,
                                                   const CountryEntry& country,
                                                   const RegionEntry* region = nullptr);
// The text a city shows in the City picker (never cut).
std::string CityPickerText(const CityEntry& city);

// How picker texts are ordered for the user: negative when `a` goes first,
// positive when `b` does, 0 when the two are the same text but for letter
// case. The form's sort and the restore's prefix search take the same one,
// so that the item a restore finds first is the first the picker shows.
using PickerTextCompare = std::function<int(std::string_view a, std::string_view b)>;

// The order without a language: ASCII letter case ignored, other characters
// by their codes.
inline int CompareNoCasePickerTexts(std::string_view a, std::string_view b) { return CompareNoCase(a, b); }

// The order a sorted picker shows: `compare`'s, items of equal text in the
// order they were added.
template <class Entry>
void SortPickerItems(std::vector<PickerItem<Entry>>& items, const PickerTextCompare& compare) {
  std::stable_sort(items.begin(), items.end(),
                   [&compare](const auto& a, const auto& b) { return compare(a.text, b.text) < 0; });
}

// The picker's prefix search that restores a saved choice: the index of the
// first text whose first characters, as many as `prefix` has, are the same
// text as `prefix` by `compare` (letter case ignored); -1 when none.
int FindPrefixIndex(const std::vector<std::string_view>& texts, std::string_view prefix,
                    const PickerTextCompare& compare);

template <class Entry>
int FindItemByPrefix(const std::vector<PickerItem<Entry>>& items, std::string_view prefix,
                     const PickerTextCompare& compare) {
  std::vector<std::string_view> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(item.text);
  return FindPrefixIndex(texts, prefix, compare);
}

// The row a restored SelectedPop selects: the saved position when it is not
// -1 and lies inside the list, else -1 (nothing selected).
int RestoredRow(int selectedPop, int rowCount);

}  // namespace corvane
