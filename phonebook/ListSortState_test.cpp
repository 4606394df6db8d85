/*
 * Checks the access-point list order in two ways: small lists against orders written out by hand,
 * and large generated lists against a stable sort that asks ComparePops about each pair. Rows go
 * from plain literals into PopRecords, then into a list of pointers that SortPops or
 * OrderFirstPops rearranges, and the result is read back as joined ids or compared pointer by
 * pointer. ComparePops thus serves as the reference, so a change to it moves the expected order of
 * the generated lists too, while the hand-written cases stay fixed. The generators start from
 * constant seeds, so a failure repeats on the next run. Short checks of column clicks and of the
 * row texts follow.
 */
#include "phonebook/ListSortState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/CityRanks.h"
#include "phonebook/PopRowText.h"

namespace corvane {
namespace {

// The texts are borrowed pointers, so whatever they point to must live at least until a Records
// has been built from the row.
struct Pop {
  const char* id;
  const char* city;
  int allCity;
  int sortOrder;
  const char* area;
  const char* number;
};

// Owns the records that the sorted lists point into; a list or reference taken from it is valid
// only as long as this object.
class Records {
 public:
  explicit Records(const std::vector<Pop>& pops) {
    records_.reserve(pops.size());
    for (const auto& p : pops) {
      records_.emplace_back(PopFields{.POP = p.id, .CITY = p.city, .AREA_CODE = p.area,
                                      .PHONE_NUMBER = p.number, .ALL_CITY = p.allCity,
                                      .SORT_ORDER = p.sortOrder},
                            arena_);
    }
  }
  // The POP ids in sorted order (with the records' city ranks, when given).
  std::string Sorted(const ListSortState& state, const CityRanks* ranks = nullptr) const {
    // The list starts in construction order, which is therefore the order that tied rows must
    // keep.
    std::vector<const PopRecord*> list;
    for (const auto& r : records_) list.push_back(&r);
    SortPops(list, state, ranks);
    std::string ids;
    // The ids are joined without a separator, so they need to be one character long or carry their
    // own, such as the trailing comma of the generated ids.
    for (const PopRecord* p : list) ids += p->POP();
    return ids;
  }
  const PopRecord& operator[](std::size_t i) const { return records_[i]; }
  // SortPops looks ranks up by record pointer, so these belong to the rows of this object. With a
  // row they do not cover, SortPops would rank the cities itself.
  CityRanks Ranks() const { return CityRanks(records_.data(), records_.size()); }

 private:
  // Declared before the records built with it, so it is constructed first and destroyed after
  // them.
  TextArena arena_;
  std::vector<PopRecord> records_;
};

TEST(ComparePopsTest, SortedOrders) {
  const Records cities({{"b", "Boston", 0, 0, "617", "1"},
                        {"x", "Anywhere", 1, 0, "800", "1"},
                        {"a", "Albany", 0, 0, "518", "1"},
                        {"y", "Zzz", 1, 0, "888", "1"}});
  // All rows share one city, so the later keys decide. Ascending, 1 and 2 lead by SORT_ORDER; the
  // three rows with 3 go by area code, 617 before 781, and m precedes l by number.
  const Records sortOrder({{"2", "Boston", 0, 2, "617", "1"},
                           {"1", "Boston", 0, 1, "617", "1"},
                           {"h", "Boston", 0, 3, "781", "1"},
                           {"l", "Boston", 0, 3, "617", "9"},
                           {"m", "Boston", 0, 3, "617", "1"}});
  // As text "100" would come before "99"; as numbers c goes last when ascending. The two rows of
  // 99 are settled by their numbers, 3 before 5.
  const Records numbers({{"c", "A", 0, 0, "100", "1"},
                         {"9", "B", 0, 0, "99", "5"},
                         {"n", "C", 0, 0, "", "7"},
                         {"8", "D", 0, 0, "99", "3"}});
  // Holds the records by reference, so the lists above must outlive the table of cases.
  struct Case {
    const char* name;
    const Records& records;
    ListSortState state;
    std::string order;
  };
  const std::vector<Case> cases = {
      {"all-city first (K -1), ascending", cities, {kSortByCity, 1, -1}, "xyab"},
      {"all-city first (K -1), descending", cities, {kSortByCity, -1, -1}, "yxba"},
      {"all-city last (K 1), ascending", cities, {kSortByCity, 1, 1}, "abxy"},
      {"all-city last (K 1), descending", cities, {kSortByCity, -1, 1}, "bayx"},
      {"sort order then area code then number, ascending", sortOrder, {kSortByCity, 1, 1}, "12mlh"},
      {"sort order reversed, area code and number not", sortOrder, {kSortByCity, -1, 1}, "mlh21"},
      {"number: area codes as integers, missing as 0", numbers, {kSortByNumber, 1, 1}, "n89c"},
      {"number descending", numbers, {kSortByNumber, -1, 1}, "c98n"},
      {"other column keeps the order", numbers, {2, 1, 1}, "c9n8"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.records.Sorted(c.state), c.order) << c.name;
}

// Forty rows with equal keys form one run, longer than the 16 rows that SortPops orders by
// insertion, so this reaches its std::sort call. Only the list position can tell the rows apart
// there.
TEST(ComparePopsTest, TieAnswersAndSafeSortOfEqualRecords) {
  std::vector<Pop> same(40, Pop{"s", "Boston", 0, 0, "617", "555"});
  // The one row with another id shows whether equal rows moved; without it every permutation would
  // read the same.
  same[7].id = "t";
  const Records records(same);
  for (int d : {1, -1}) {
    EXPECT_EQ(ComparePops(records[0], records[1], kSortByCity, {kSortByCity, d, 1}), 1);
    EXPECT_EQ(ComparePops(records[0], records[1], kSortByNumber, {kSortByNumber, d, 1}), d);
    // The state still names City here: the column argument decides what ComparePops compares, not
    // the state's sortColumn.
    EXPECT_EQ(ComparePops(records[0], records[1], 5, {kSortByCity, d, 1}), 0);
    // Equal records keep their order in both directions (no run past the ends).
    for (int column : {kSortByCity, kSortByNumber}) {
      std::string expected(40, 's');
      expected[7] = 't';
      EXPECT_EQ(records.Sorted({column, d, 1}), expected);
    }
  }
}

// The ids in the order ComparePops gives, first only when both of its
// answers agree, ties in list order.
std::string ComparePopsOrder(const Records& records, std::size_t count, const ListSortState& state) {
  std::vector<const PopRecord*> expected;
  for (std::size_t i = 0; i < count; ++i) expected.push_back(&records[i]);
  // Equal numbers give -1 both ways when descending by Number, so each row would claim to go
  // first, which breaks the strict ordering std::stable_sort requires. Asking for the opposite
  // answer with the arguments swapped turns such a pair into a tie, and the stable sort then keeps
  // its list order.
  std::stable_sort(expected.begin(), expected.end(), [&](const PopRecord* a, const PopRecord* b) {
    return ComparePops(*a, *b, state.sortColumn, state) < 0 && ComparePops(*b, *a, state.sortColumn, state) > 0;
  });
  std::string want;
  for (const PopRecord* p : expected) want += p->POP();
  return want;
}

// Random records drawn from the given texts, sorted in every column,
// direction and placement.
void ExpectSortAgreesWithComparePops(const std::vector<const char*>& cities, const std::vector<const char*>& areas,
                                     const std::vector<const char*>& numbers, int count = 400) {
  std::vector<Pop> pops;
  std::vector<std::string> ids;
  unsigned seed = 7;
  // A linear congruential generator; its low bits repeat after short cycles, so the upper ones are
  // used. The result is in 0 to n - 1, and n must not be 0.
  auto next = [&](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % static_cast<unsigned>(n);
  };
  // All ids are made before any pointer to them is taken: growing the vector moves its strings,
  // and short ones keep their characters inside the moved object.
  for (int i = 0; i < count; ++i) ids.push_back(std::to_string(i) + ",");
  for (int i = 0; i < count; ++i) {
    // Braced initializers are evaluated left to right, so the draws have a fixed order. Swapping
    // fields or adding a draw changes all the data that follows.
    pops.push_back({ids[i].c_str(), cities[next(cities.size())], next(6) == 0 ? 1 : 0,
                    static_cast<int>(next(3)), areas[next(areas.size())], numbers[next(numbers.size())]});
  }
  const Records records(pops);
  const CityRanks ranks = records.Ranks();
  for (int column : {kSortByCity, kSortByNumber}) {
    for (int d : {1, -1}) {
      for (int k : {-1, 1}) {
        const ListSortState state{column, d, k};
        const std::string want = ComparePopsOrder(records, pops.size(), state);
        EXPECT_EQ(records.Sorted(state), want) << "column " << column << " direction " << d << " K " << k;
        // With ranks the city field of the key comes from CityRanks; without them SortPops ranks
        // the rows' own texts. Both must give the same order. In Number order the ranks do not
        // enter the key.
        EXPECT_EQ(records.Sorted(state, &ranks), want)
            << "ranked, column " << column << " direction " << d << " K " << k;
      }
    }
  }
}

// The sort must order exactly as ComparePops says, including cities that
// agree in their first bytes, texts beyond ASCII and negative area codes.
TEST(ComparePopsTest, SortAgreesWithComparePopsOnMixedData) {
  // The expected order comes from ComparePops, so odd area codes such as "2x" only have to be
  // treated alike by both; how they are read is not pinned here. "Bostonia" and "Bostonian" agree
  // in their first 8 bytes.
  ExpectSortAgreesWithComparePops({"Boston", "Boston ", "Bostonian", "Bostonia", "", "boston", "\xC3\xA9vry",
                                   "\xE2\x82\xAC", "Zürich", "Springfield", "Springfielder"},
                                  {"617", "", "99", "100", "-5", "0617", "2x"}, {"555", "5550", "", "123"});
}

// A list long enough to be sorted in three parts that are merged in two rounds.
TEST(ComparePopsTest, LongListSortsAsComparePopsSays) {
  // The row position takes 17 bits for 75'000 rows, which leaves 47 for the key, sorted in up to
  // five passes of 11 bits. At most 5 * 2 * 3 * 3 * 3 = 270 different rows can be drawn, so some
  // runs of equal keys hold hundreds of rows that only their position orders.
  ExpectSortAgreesWithComparePops({"Boston", "Bostonian", "Springfield Gardens East", "Springfield Gardens", "Ames"},
                                  {"617", "99", ""}, {"555", "5550", "123"}, 75'000);
}

// Texts around 16 bytes that share their beginnings: equal leading bytes
// are settled by the length only when both texts end within them.
TEST(ComparePopsTest, SortAgreesWithComparePopsOnLongTextsOfOneBeginning) {
  // Every number begins with "12345678", so the 8 bytes a key can take from it never differ, and
  // rows alike in the other fields must be ordered by the full numbers.
  ExpectSortAgreesWithComparePops(
      {"Springfield Gar", "Springfield Gard", "Springfield Garda", "Springfield Gardb", "Springfield Gardens",
       "Springfield Garden", "Springfield Gardens East", "Springfield Gardens", "Springfield Gard\xC3\xA9"},
      {"617", "99"},
      {"123456789012345", "1234567890123456", "12345678901234567", "12345678901234568", "1234567890123456 ",
       "12345678901234560000"});
}

// Long lists in shuffled order against a stable sort with ComparePops:
// cities that agree beyond their first 8, 16 and 24 bytes (thousands of
// records in one such group), empty cities, texts beyond ASCII, zero bytes,
// extreme area codes, the all-city group placed first and last, and a list
// order that is not the records' order (ties keep the list order).
TEST(ComparePopsTest, SortMatchesComparisonOrderOnShuffledLists) {
  // Forty bytes exceed the 24 that a SortKey holds of a city, so cities built on this text can be
  // told apart only by reading them in full.
  const std::string longBeginning(40, 'S');
  const std::vector<std::string> cities = {"",
                                           "A",
                                           "Saint",
                                           "Saint Jean",
                                           "Saint Jean de Luz",
                                           "Saint Jean de Luz Nord",
                                           "Saint Jean de Luz Nord Ouest",
                                           "Saint Jean de Luz Nord Ouesu",
                                           longBeginning,
                                           longBeginning + "a",
                                           longBeginning + "b",
                                           longBeginning + "\xC3\xA9",
                                           "\xC3\x89vry",
                                           "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
                                           std::string("Ab\0c", 4),
                                           std::string("Ab\0", 3),
                                           "Ab",
                                           "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"};
  // The two extremes lie 4294967295 apart, more than a 32-bit int can hold; SortPops therefore
  // takes the range in 64 bits and gives the field 32 bits. The first five span only -5 to 617,
  // which fits in 10 bits.
  const std::vector<std::string> areas = {"617", "", "99", "100", "-5", "2147483647", "-2147483648"};
  const std::vector<std::string> numbers = {"555", "5550", "", "12345678", "123456789", "1234567890123456",
                                            "12345678901234567"};
  // The cases pick cities by index: 8 with 3 choices takes the forty-byte texts, 4 with 4 the
  // "Saint Jean de Luz" ones, 14 with 3 the "Ab" ones with and without zero bytes. Inserting a
  // city shifts what they cover, and the sum of both values must not exceed the size of the list.
  struct Case {
    std::size_t count;
    std::size_t firstCity, cityChoices;  // the cities drawn from
    std::size_t areaChoices;             // the first areas drawn from: the last two need a comparison sort
  };
  // Few choices put thousands of records into one run.
  for (const Case c :
       {Case{3'000, 0, cities.size(), 7}, Case{9'000, 8, 3, 7}, Case{6'000, 4, 4, 7}, Case{5'000, 14, 3, 7},
        Case{3'000, 0, cities.size(), 5}, Case{9'000, 8, 3, 5}, Case{5'000, 14, 3, 5}}) {
    TextArena arena;
    std::vector<PopRecord> records;
    std::vector<std::string> ids;
    records.reserve(c.count);
    ids.reserve(c.count);
    unsigned seed = 11;
    auto next = [&](std::size_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % static_cast<unsigned>(n);
    };
    for (std::size_t i = 0; i < c.count; ++i) {
      ids.push_back(std::to_string(i));
      const std::string& city = cities[c.firstCity + next(c.cityChoices)];
      // ALL_CITY may come out as -1, 0 or 1, since any non-zero value counts as all-city.
      // SORT_ORDER runs from -1 to 1, so the key has to store it as an offset from the least
      // value.
      records.emplace_back(PopFields{.POP = ids.back(),
                                     .CITY = city,
                                     .AREA_CODE = areas[next(c.areaChoices)],
                                     .PHONE_NUMBER = numbers[next(numbers.size())],
                                     .ALL_CITY = next(7) == 0 ? static_cast<int>(next(3)) - 1 : 0,
                                     .SORT_ORDER = static_cast<int>(next(3)) - 1},
                           arena);
    }
    std::vector<const PopRecord*> list;
    for (const auto& r : records) list.push_back(&r);
    // A Fisher-Yates shuffle: slot i - 1 is swapped with one of the slots 0 to i - 1, so the last
    // slots are settled first.
    for (std::size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[next(i)]);
    const CityRanks ranks(records.data(), records.size());
    for (int column : {kSortByCity, kSortByNumber}) {
      for (int d : {1, -1}) {
        for (int k : {-1, 1}) {
          const ListSortState state{column, d, k};
          std::vector<const PopRecord*> want = list;
          std::stable_sort(want.begin(), want.end(), [&](const PopRecord* a, const PopRecord* b) {
            return ComparePops(*a, *b, column, state) < 0 && ComparePops(*b, *a, column, state) > 0;
          });
          // The cast gives both entries one type; a bare nullptr beside a pointer would leave the
          // element type of the braced list undeducible.
          for (const CityRanks* given : {static_cast<const CityRanks*>(nullptr), &ranks}) {
            std::vector<const PopRecord*> got = list;
            SortPops(got, state, given);
            // Finds the first slot that differs, so a failure reports one position instead of
            // printing thousands of pointers. It equals the size when the lists agree.
            std::size_t firstDifference = 0;
            while (firstDifference < got.size() && got[firstDifference] == want[firstDifference]) ++firstDifference;
            EXPECT_EQ(firstDifference, got.size()) << c.count << " records, column " << column << " direction " << d
                                                   << " K " << k << (given ? " ranked" : "");
          }
          // The first rows ordered alone, then the rest: the same order.
          for (std::size_t first : {std::size_t{1}, std::size_t{37}, list.size()}) {
            // A count of 1 or 37 makes the heap drop rows; the full size keeps every row in it, so
            // the heap alone yields the whole order.
            std::vector<const PopRecord*> partly = list;
            OrderFirstPops(partly, state, first);
            ASSERT_TRUE(std::equal(partly.begin(), partly.begin() + static_cast<std::ptrdiff_t>(first), want.begin()))
                << "first " << first << ", column " << column << " direction " << d << " K " << k;
            // Tied rows must survive the partial step in list order. If A, B and C tie and only
            // two fit in front, A and B are taken and C stays behind them, so the full sort still
            // ends in the wanted order.
            SortPops(partly, state, &ranks);
            EXPECT_TRUE(partly == want) << "completed after " << first << ", column " << column;
          }
        }
      }
    }
  }
}

TEST(ClickColumnTest, SameColumnReversesOtherColumnStartsAscending) {
  // Holds the state before the click, the clicked column, and the sort column and direction
  // expected afterwards.
  struct Case {
    ListSortState before;
    int clicked;
    int column, direction;
  };
  const std::vector<Case> cases = {
      {{kSortByCity, 1, -1}, kSortByCity, kSortByCity, -1},
      {{kSortByCity, -1, -1}, kSortByCity, kSortByCity, 1},
      {{kSortByCity, -1, -1}, kSortByNumber, kSortByNumber, 1},
      {{kSortByNumber, 1, -1}, kSortByCity, kSortByCity, 1},
  };
  for (const auto& c : cases) {
    ListSortState s = c.before;
    ClickColumn(s, c.clicked);
    EXPECT_EQ(s.sortColumn, c.column);
    EXPECT_EQ(s.direction, c.direction);
    // Every case starts with -1, which differs from the default of 1, so a click that reset the
    // whole state would show here.
    EXPECT_EQ(s.allCityPlacement, -1);
  }
}

TEST(PopRowTextTest, CityAndNumberTexts) {
  // At 300 digits this shows that the number text is built at full length rather than cut to a
  // fixed size.
  const std::string longNumber(300, '7');
  const Records records({{"a", "Boston", 0, 0, "617", "5550100"},
                         {"b", "Boston", 0, 0, "", "5550100"},
                         {"c", "Boston", 0, 0, "617", longNumber.c_str()}});
  EXPECT_EQ(CityColumnText(records[0]), "Boston");
  EXPECT_EQ(NumberColumnText(records[0]), "(617) 5550100");
  // An empty area code drops the parentheses and the space as well, not just the digits.
  EXPECT_EQ(NumberColumnText(records[1]), "5550100");
  EXPECT_EQ(NumberColumnText(records[2]), "(617) " + longNumber);
}

}  // namespace
}  // namespace corvane
