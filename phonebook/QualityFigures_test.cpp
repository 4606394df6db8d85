/*
 * Feeds short texts to the parser and checks which lines survive, then covers loading from a
 * device folder, the ranking order and the text shown in a row. The inputs sit next to the limits,
 * such as 4 attempts where 5 are needed, so changing a rule breaks a specific case.
 */
#include "phonebook/QualityFigures.h"

#include <deque>

#include <gtest/gtest.h>

#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"
#include "platform/system/DeviceRoot.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(QualityFiguresTest, ReadsGoodLinesAndIgnoresMalformedOnes) {
  const QualityFigures f = QualityFigures::Parse(
      "#quality 1\r\n"
      "US1001,120,93.5,21\r\n"
      "# a comment\n"
      "\n"
      " US1002 , 7 , 100 , \n"   // blanks around fields; no median
      "US1003,10,101,20\n"       // a rate over 100
      "US1004,10,-5,20\n"        // a sign
      "US1005,ten,50,20\n"       // not a number
      "US1006,10,50,20,9\n"      // five fields
      "US1007,10,50\n"           // three fields
      ",10,50,20\n"              // no identifier
      "US1008,10,nan,20\n"
      "US1009,10,50,1e3\n"
      "US1001,1,0,99\n");        // a second line of a POPID: the first counts
  ASSERT_TRUE(f.Present());
  // Only US1001 and US1002 remain; each other data line breaks one rule or repeats an identifier.
  EXPECT_EQ(f.Count(), 2u);
  const PopQuality* a = f.Find("US1001");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->attempts, 120u);
  EXPECT_DOUBLE_EQ(a->successPercent, 93.5);
  EXPECT_EQ(a->medianConnectSeconds, 21.0);
  const PopQuality* b = f.Find("US1002");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->attempts, 7u);
  EXPECT_FALSE(b->medianConnectSeconds.has_value());
  // Lookup is case-sensitive.
  EXPECT_EQ(f.Find("us1001"), nullptr);
}

TEST(QualityFiguresTest, AMissingOrBrokenFileGivesNoFigures) {
  // In turn: no text, no header, another header number, and a header in different case.
  for (const char* text : {"", "US1001,120,93.5,21\n", "#quality 2\nUS1001,120,93.5,21\n", "#Quality 1\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(QualityFigures::Parse(text).Present());
  }
  // The first Load finds no file; the second reads one that starts with a byte order mark, which
  // must not spoil the header comparison.
  testing::TempDir dir;
  DeviceRoot root(dir.path());
  EXPECT_FALSE(QualityFigures::Load(root).Present());
  dir.Write("Program Files/Nomra/quality.txt", "\xEF\xBB\xBF#quality 1\nUS1,5,50,3\n");
  const QualityFigures loaded = QualityFigures::Load(root);
  EXPECT_TRUE(loaded.Present());
  EXPECT_NE(loaded.Find("US1"), nullptr);
}

TEST(QualityFiguresTest, RanksByRateThenMedianAndPutsTheUncountedLastInTheirOrder) {
  TextArena arena;
  // A deque keeps its elements in place as it grows, so the pointers collected in `pops` stay
  // valid; a vector could move them.
  std::deque<PopRecord> records;
  std::vector<const PopRecord*> pops;
  for (const char* id : {"none", "few", "slow", "fast", "best", "noMedian", "tieA", "tieB"})
    pops.push_back(&records.emplace_back(PopFields{.POP = id}, arena));
  const QualityFigures f = QualityFigures::Parse(
      "#quality 1\n"
      "few,4,100,1\n"  // under the minimum of attempts
      "slow,50,80,40\n"
      "fast,50,80,12\n"
      "best,9,99,60\n"
      "noMedian,50,80,\n"
      "tieA,20,50,30\n"
      "tieB,20,50,30\n");
  std::vector<std::string> order;
  for (const PopRecord* p : f.Rank(pops)) order.emplace_back(p->POP());
  // 99 beats 80, and among the three at 80 the medians give 12, 40, none. The ties at 50 keep
  // their order, and "none" and "few" follow unranked, as given.
  EXPECT_EQ(order, (std::vector<std::string>{"best", "fast", "slow", "noMedian", "tieA", "tieB", "none", "few"}));
}

TEST(QualityFiguresTest, TheRowTextGivesTheRateTheCallsAndTheMedian) {
  struct Case {
    PopQuality quality;
    const char* text;
  } cases[] = {
      {{40, 87.5, 12.0}, "87.5% of 40 calls connected, in 12 s (median)"},
      {{1, 100, 30.4}, "100.0% of 1 call connected, in 30 s (median)"},
      {{7, 0, std::nullopt}, "0.0% of 7 calls connected"},
  };
  // The formats round: a median of 30.4 is shown as 30 s.
  for (const Case& c : cases) EXPECT_EQ(QualityFiguresText(c.quality), c.text);
}

}  // namespace
}  // namespace corvane
