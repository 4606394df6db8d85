/*
 * Turns the phonebook's lists into picker items and finds a saved choice among them again. The
 * item builders filter in phonebook order and pair each text with a pointer to the phonebook's own
 * entry, so items must not outlive those entries. Sorting comes afterwards, and a restore searches
 * the sorted texts, since the index it returns is a position in the list it was given.
 */
#include "phonebook/PickerContents.h"

#include "phonebook/Phonebook.h"
#include "platform/system/Utf8.h"

namespace corvane {

std::vector<PickerItem<CountryEntry>> CountryPickerItems(const Phonebook& phonebook) {
  std::vector<PickerItem<CountryEntry>> items;
  for (const auto& c : phonebook.Countries()) {
    if (c.shown == 1) items.push_back({c.name, &c});
  }
  return items;
}

std::vector<PickerItem<RegionEntry>> StatePickerItems(const Phonebook& phonebook,
                                                      const CountryEntry& country) {
  std::vector<PickerItem<RegionEntry>> items;
  for (const auto& r : phonebook.Regions()) {
    if (r.countryCode == country.code && r.hasCities == 1 && !r.regionCode.empty()) {
      items.push_back({r.name, &r});
    }
  }
  return items;
}

std::string CityPickerText(const CityEntry& city) {
  if (city.countryCode != "US") return city.cityName;
  return city.cityName + " " + city.regionKey;
}

std::vector<PickerItem<CityEntry>> CityPickerItems(const Phonebook& phonebook,
                                                   const CountryEntry& country,
                                                   const RegionEntry* region) {
  std::vector<PickerItem<CityEntry>> items;
  for (const auto& c : phonebook.Cities()) {
    // The country is tested first, so equal region codes in two countries never mix.
    if (c.countryCode != country.code) continue;
    if (region != nullptr && c.regionCode != region->regionCode) continue;
    items.push_back({CityPickerText(c), &c});
  }
  return items;
}

int FindPrefixIndex(const std::vector<std::string_view>& texts, std::string_view prefix,
                    const PickerTextCompare& compare) {
  const std::size_t chars = CharCount(prefix);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Lengths count characters, not bytes, so letters of different encoded size can still match. A
    // text shorter than the prefix is passed over before the comparison.
    if (CharCount(texts[i]) >= chars && compare(FirstChars(texts[i], chars), prefix) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int RestoredRow(int selectedPop, int rowCount) {
  // With five rows, 4 is kept and 5 gives -1; an empty list always gives -1.
  return selectedPop >= 0 && selectedPop < rowCount ? selectedPop : -1;
}

}  // namespace corvane
