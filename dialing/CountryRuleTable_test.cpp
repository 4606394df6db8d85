/*
 * Checks the country rules and the area code rules by writing small files into a temporary
 * directory and loading them. The country tests cover which lines are accepted, how keys collide,
 * when a load is repeated and that lookups return copies. The area code tests cover exact keys and
 * what a failed lookup leaves behind.
 */
#include "dialing/CountryRuleTable.h"

#include <gtest/gtest.h>

#include "dialing/AreaCodeRuleMap.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(CountryRuleTableTest, LoadsValidLinesAndSkipsTheRest) {
  testing::TempDir dir;
  auto path = dir.Write("cedr_country.txt",
                        "# name,tapi,calling,same,long,intl,allcity\n"
                        "United States,1,1,G,1FG,011EFG,1FG\r\n"
                        "Short,33,33,G,0FG,00EFG\n"          // 6 fields: skipped
                        "#Comment,44,44,G,0FG,00EFG,0FG\n"   // comment with 7 fields
                        " Blank,45,45,G,0FG,00EFG,0FG\n"     // leading blank with 7 fields
                        "Japan,81,81,G,0FG,010EFG,0FG,extra,more\n"
                        "\"Quoted, Land\",7,+7,\"8,G\",8FG,810EFG,8FG\n");
  CountryRuleTable table;
  LoadCountryRules(table, path);
  EXPECT_TRUE(table.Filled());
  EXPECT_EQ(table.Size(), 3u);

  // This line ends in \r\n, so the match also shows that no line-end character stays in the
  // all-city pattern.
  EXPECT_EQ(FindCountryRule(table, 1), (CountryDialRule{1, "G", "1FG", "011EFG", "1FG"}));
  EXPECT_EQ(FindCountryRule(table, 81), (CountryDialRule{81, "G", "0FG", "010EFG", "0FG"}));
  // Commas inside quotes do not split a field: otherwise the name would push the country code out
  // of place and "8,G" would become two patterns. "+7" is read as 7.
  EXPECT_EQ(FindCountryRule(table, 7), (CountryDialRule{7, "8,G", "8FG", "810EFG", "8FG"}));
  for (int skipped : {33, 44, 45}) EXPECT_FALSE(FindCountryRule(table, skipped)) << skipped;
}

TEST(CountryRuleTableTest, KeysAreSixteenBitsAndTheLaterLineWins) {
  testing::TempDir dir;
  auto path = dir.Write("cedr_country.txt",
                        "First,1,1,A,B,C,D\n"
                        "Wrapped,65537,2,W,X,Y,Z\n");
  CountryRuleTable table;
  LoadCountryRules(table, path);
  EXPECT_EQ(table.Size(), 1u);
  // 65537 - 65536 = 1, so the second line lands on the key of the first and replaces its whole
  // rule, calling code included.
  EXPECT_EQ(FindCountryRule(table, 1), (CountryDialRule{2, "W", "X", "Y", "Z"}));
  EXPECT_EQ(FindCountryRule(table, 65537), FindCountryRule(table, 1));
}

TEST(CountryRuleTableTest, MissingFileIsRetriedAndAFilledTableIsNeverReloaded) {
  testing::TempDir dir;
  auto path = dir / "cedr_country.txt";
  CountryRuleTable table;
  // No file exists yet, so the load returns before the filled mark is set and the next call may
  // try again.
  LoadCountryRules(table, path);
  EXPECT_FALSE(table.Filled());

  dir.Write("cedr_country.txt", "United States,1,1,G,1FG,011EFG,1FG\n");
  LoadCountryRules(table, path);
  EXPECT_TRUE(table.Filled());
  ASSERT_TRUE(FindCountryRule(table, 1));

  dir.Write("cedr_country.txt", "Japan,81,81,G,0FG,010EFG,0FG\n");
  // The filled table returns before the new file is opened, so Japan is not added and the United
  // States stays.
  LoadCountryRules(table, path);
  EXPECT_FALSE(FindCountryRule(table, 81));
  EXPECT_TRUE(FindCountryRule(table, 1));
}

TEST(CountryRuleTableTest, FindHandsOutACopy) {
  CountryRuleTable table;
  table.Insert(1, {1, "G", "1FG", "011EFG", "1FG"});
  auto copy = FindCountryRule(table, 1);
  ASSERT_TRUE(copy);
  // Changing the copy must not reach the table, which is asked again below.
  copy->sameAreaRule = "changed";
  EXPECT_EQ(FindCountryRule(table, 1)->sameAreaRule, "G");
}

TEST(AreaCodeRuleMapTest, KeysAreExactAndTheLaterLineWins) {
  testing::TempDir dir;
  auto path = dir.Write("cedr_areacode.txt",
                        "US,212,FG\n"
                        "US,415,G\n"
                        "US,415,1FG,ignored\n"
                        "US,312\n"            // 2 fields: skipped
                        "#US,313,G\n"
                        "CA,416,\"F,G\"\n");
  AreaCodeRuleMap map;
  LoadAreaCodeRules(map, path);
  EXPECT_EQ(map.Size(), 3u);

  struct Case {
    const char* country;
    const char* area;
    bool found;
    const char* pattern;
  } cases[] = {
      {"US", "212", true, "FG"},  {"us", "212", false, "before"}, {"US", "415", true, "1FG"},
      {"US", "312", false, "before"}, {"US", "313", false, "before"}, {"CA", "416", true, "F,G"},
      {"US2", "12", true, "FG"},  // the key has no separator
  };
  for (const Case& c : cases) {
    // The start value shows that a failed lookup leaves the caller's pattern as it was. "US2" with
    // "12" succeeds because the joined text is "US212", the same as for "US" with "212".
    std::string pattern = "before";
    EXPECT_EQ(FindAreaCodeRule(map, c.country, c.area, pattern), c.found) << c.country << c.area;
    EXPECT_EQ(pattern, c.pattern) << c.country << c.area;
  }
}

TEST(AreaCodeRuleMapTest, MissingFileLeavesTheMapEmpty) {
  testing::TempDir dir;
  AreaCodeRuleMap map;
  LoadAreaCodeRules(map, dir / "cedr_areacode.txt");
  EXPECT_EQ(map.Size(), 0u);
}

}  // namespace
}  // namespace corvane
