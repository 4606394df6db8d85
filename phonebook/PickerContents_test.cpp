/*
 * Checks the picker items from loading to restoring. The fixture writes small region, city and
 * country lists to a temporary directory and loads them into a phonebook, against which the
 * filtering tests compare texts and entry pointers. The ordering tests need no phonebook: they
 * build items by hand, sort them with a comparator and search the result with prefixes.
 */
#include "phonebook/PickerContents.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "phonebook/Phonebook.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

template <class Entry>
std::vector<std::string> Texts(const std::vector<PickerItem<Entry>>& items) {
  std::vector<std::string> t;
  for (const auto& i : items) t.push_back(i.text);
  return t;
}

class PickerContentsTest : public ::testing::Test {
 protected:
  // Each load must return 0; a failed assertion here ends the setup and the test body is not run.
  void SetUp() override {
    ASSERT_EQ(pb_.LoadRegionList(dir_.Write("r.txt",
                                            "US,MA,Massachusetts,MA\n"
                                            "US,CA,California,CA\n"
                                            "US,,Nameless,\n"
                                            "US,NY,New York,NY\n"
                                            "CA,ON,Ontario,ON\n")),
              0);
    ASSERT_EQ(pb_.LoadCityList(dir_.Write("c.txt",
                                          "CA,ON,Ottawa,ON\n"
                                          "US,,Anywhere,\n"
                                          "US,CA,Fresno,CA\n"
                                          "US,MA,Boston,MA\n"
                                          "US,MA,amherst,MA\n")),
              0);
    ASSERT_EQ(pb_.LoadCountryList(dir_.Write("k.txt",
                                             "US,1,United States,1\n"
                                             "CA,2,canada,0\n"
                                             "DE,49,Germany,0\n"),
                                  "DE"),
              0);
    // Runs after both the region and city lists are loaded, because the state picker depends on
    // the hasCities marks. New York has no line in the city list and so stays out of the picker.
    pb_.MarkRegionsWithCities();
  }

  // Dereferences the lookup result directly, so pass only codes that the country list above
  // contains.
  const CountryEntry& Country(std::string_view code) { return *pb_.FindCountryByCode(code); }

  testing::TempDir dir_;
  Phonebook pb_;
};

TEST_F(PickerContentsTest, ItemsOfEachPicker) {
  auto countries = CountryPickerItems(pb_);
  // The lower-case name stays second because the builders keep load order and do not sort.
  EXPECT_EQ(Texts(countries), (std::vector<std::string>{"United States", "canada"}));
  EXPECT_EQ(countries[1].entry, &Country("CA"));

  // New York has no city; the region-less entry never shows.
  EXPECT_EQ(Texts(StatePickerItems(pb_, Country("US"))),
            (std::vector<std::string>{"Massachusetts", "California"}));
  EXPECT_EQ(Texts(StatePickerItems(pb_, Country("CA"))), std::vector<std::string>{"Ontario"});

  // Anywhere has an empty region key, yet the separating blank is still added, hence the trailing
  // space.
  EXPECT_EQ(Texts(CityPickerItems(pb_, Country("US"))),
            (std::vector<std::string>{"Anywhere ", "Fresno CA", "Boston MA", "amherst MA"}));
  const RegionEntry& ma = pb_.Regions()[0];
  auto inMa = CityPickerItems(pb_, Country("US"), &ma);
  EXPECT_EQ(Texts(inMa), (std::vector<std::string>{"Boston MA", "amherst MA"}));
  // The entry must be the phonebook's own object, not a copy: Boston is the fourth city loaded,
  // index 3.
  EXPECT_EQ(inMa[0].entry, &pb_.Cities()[3]);
  EXPECT_EQ(Texts(CityPickerItems(pb_, Country("CA"))), std::vector<std::string>{"Ottawa"});
}

TEST_F(PickerContentsTest, LongCityTextStaysWhole) {
  CityEntry city{"US", "MA", std::string(200, 'x'), "MA"};
  EXPECT_EQ(CityPickerText(city), std::string(200, 'x') + " MA");
}

TEST(PickerOrderTest, SortedIgnoringCaseWithTiesInInsertionOrder) {
  // Only the addresses of these tags matter; they tell apart items whose texts are equal under the
  // comparator.
  int tags[5];
  std::vector<PickerItem<int>> items = {
      {"boston", &tags[0]}, {"Albany", &tags[1]}, {"BOSTON", &tags[2]}, {"albany", &tags[3]}, {"Zion", &tags[4]}};
  SortPickerItems(items, CompareNoCasePickerTexts);
  EXPECT_EQ(Texts(items), (std::vector<std::string>{"Albany", "albany", "boston", "BOSTON", "Zion"}));
  // The lower-case boston was added before BOSTON, so its tag must still come first after the
  // sort.
  EXPECT_EQ(items[2].entry, &tags[0]);
}

// A language's order, as the form injects one: here "Î" and "î" fold to
// "i" and ASCII letter case is ignored.
int FoldingCompare(std::string_view a, std::string_view b) {
  auto fold = [](std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Each of the two letters takes two bytes in UTF-8, so the extra increment skips the second
      // one. At the last byte substr returns a single byte, which cannot match.
      if (t.substr(i, 2) == "\xc3\x8e" || t.substr(i, 2) == "\xc3\xae") {
        out += 'i';
        ++i;
      } else {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, and bytes above 127 may be negative as char.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
      }
    }
    return out;
  };
  return fold(a).compare(fold(b));
}

// One comparator gives both the picker's order and the restore's prefix
// match, so the restore selects the item the picker shows first.
TEST(PickerOrderTest, TheInjectedOrderSortsAndRestores) {
  int tags[3];
  std::vector<PickerItem<int>> items = {
      {"Provence-Alpes-C\xc3\xb4te d'Azur", &tags[0]}, {"\xc3\x8ele-de-France", &tags[1]}, {"Bretagne", &tags[2]}};
  // Folding places the second region under i, between b and p; ordered by character code it would
  // come last.
  SortPickerItems(items, FoldingCompare);
  EXPECT_EQ(Texts(items), (std::vector<std::string>{"Bretagne", "\xc3\x8ele-de-France",
                                                    "Provence-Alpes-C\xc3\xb4te d'Azur"}));
  // The prefix has six characters, so it is compared with the first six of each text; the match
  // sits at index 1 after sorting.
  EXPECT_EQ(FindItemByPrefix(items, "\xc3\xaele-de", FoldingCompare), 1);  // "île-de"
  // This comparator ignores case for ASCII letters only, so the two accented letters differ and
  // nothing matches.
  EXPECT_EQ(FindItemByPrefix(items, "\xc3\xaele-de", CompareNoCasePickerTexts), -1);
  EXPECT_EQ(FindItemByPrefix(items, "PROV", FoldingCompare), 2);
}

TEST(PickerOrderTest, RestoreSearchAndRow) {
  // The entries can be null because the search reads only the texts.
  std::vector<PickerItem<int>> items = {{"Boston MA", nullptr}, {"Bost", nullptr}, {"Albany NY", nullptr}};
  struct Case {
    const char* prefix;
    int index;
  };
  // BOST fits both of the first two texts and the lower index wins. The prefix ending in x has
  // eleven characters, more than any text here, so the length check alone rejects it.
  for (const Case& c : std::vector<Case>{{"boston", 0}, {"BOST", 0}, {"albany ny", 2}, {"Boston MA x", -1},
                                         {"Fresno", -1}}) {
    EXPECT_EQ(FindItemByPrefix(items, c.prefix, CompareNoCasePickerTexts), c.index) << c.prefix;
  }
  EXPECT_EQ(RestoredRow(7, 5), -1);
  EXPECT_EQ(RestoredRow(4, 5), 4);
  EXPECT_EQ(RestoredRow(0, 5), 0);
  EXPECT_EQ(RestoredRow(-1, 5), -1);
  EXPECT_EQ(RestoredRow(0, 0), -1);
}

}  // namespace
}  // namespace corvane
