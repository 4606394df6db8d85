#include "connection/RedialPlan.h"

#include <deque>

#include <gtest/gtest.h>

#include "phonebook/QualityFigures.h"
#include "phonebook/TextArena.h"

namespace corvane {
namespace {

class RedialPlanTest : public ::testing::Test {
 protected:
  const PopRecord& Add(const char* id, const char* city, const char* area, const char* country = "US",
                       const char* media = "MODEM") {
    return book.emplace_back(PopFields{.POP = id, .COUNTRY = country, .REGION = "MA", .CITY = city,
                                       .AREA_CODE = area, .MEDIA = media}, arena);
  }
  static std::vector<std::string> Dialled(RedialPlan plan) {
    std::vector<std::string> ids{std::string(plan.Current()->POP())};
    while (plan.HasNext()) {
      plan.Next();
      ids.emplace_back(plan.Current()->POP());
    }
    return ids;
  }

  TextArena arena;
  std::vector<PopRecord> book;
};

TEST_F(RedialPlanTest, SelectedFirstThenRankedNeighboursThenAgainFromTheTop) {
  book.reserve(8);
  const PopRecord& a = Add("A", "Boston", "617");
  const PopRecord& b = Add("B", "Boston", "617");
  Add("C", "Boston", "617");
  Add("D", "Cambridge", "617");      // same area code
  Add("E", "Worcester", "508");      // neither
  Add("F", "Boston", "617", "CA");   // another country
  Add("G", "Boston", "617", "US", "ISDN");
  Add("H", "Boston", "");            // same city, no area code
  const QualityFigures figures = QualityFigures::Parse("#quality 1\nD,40,90,20\nC,40,70,20\nE,40,99,1\n");

  RedialPlan plan({&b, &a}, &book, &figures, 6);
  EXPECT_EQ(plan.Attempts(), 7);
  EXPECT_EQ(Dialled(plan), (std::vector<std::string>{"B", "A", "D", "C", "H", "B", "A"}));

  // Without figures only the selected ones, over and over.
  const QualityFigures none;
  EXPECT_EQ(Dialled(RedialPlan({&a}, &book, &none, 2)), (std::vector<std::string>{"A", "A", "A"}));
  EXPECT_EQ(Dialled(RedialPlan({&a, &b}, nullptr, &figures, 2)), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(RedialPlan({&a}, &book, &none, -3).Attempts(), 1);
}

TEST_F(RedialPlanTest, ARestartDialsTheCurrentAccessPointFirst) {
  book.reserve(2);
  const PopRecord& a = Add("A", "Boston", "617");
  const PopRecord& b = Add("B", "Boston", "617");
  RedialPlan plan({&a, &b}, &book, nullptr, 2);
  plan.Next();
  plan.Next();
  EXPECT_FALSE(plan.HasNext());
  plan.Restart();
  EXPECT_EQ(plan.Attempt(), 0);
  EXPECT_EQ(Dialled(plan), (std::vector<std::string>{"A", "B", "A"}));
}

TEST(RedialPlanErrors, LineAndDeviceErrorsAreRedialledRefusedLoginsNever) {
  for (std::uint32_t e : {676u, 678u, 679u, 680u, 633u, 692u, 638u}) EXPECT_TRUE(RedialPlan::IsRedialable(e)) << e;
  // A modem that refuses the number for now (blacklisted 900, delayed 901)
  // would refuse the next attempt too.
  for (std::uint32_t e : {0u, 5u, 691u, 649u, 631u, 623u, 629u, 800u, 900u, 901u})
    EXPECT_FALSE(RedialPlan::IsRedialable(e)) << e;
}

}  // namespace
}  // namespace corvane
