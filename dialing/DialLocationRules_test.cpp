/*
 * Checks when a dialing location takes over a country or area code and when it keeps its own. One
 * test compares an empty with a set country code, the other runs the follow rule with ordinary and
 * all-city numbers.
 */
#include "dialing/DialLocationRules.h"

#include <gtest/gtest.h>

#include "dialing/DialingTestWorld.h"

namespace corvane {
namespace {

TEST(DialLocationRulesTest, CountryIsFilledOnlyWhenMissing) {
  dialing_testing::DialingWorld world;
  const PopRecord& pop = world.Pop({"CA", "Toronto", "416", "1"});

  DialLocation empty;
  // A new location already holds "US", as the last case of the next test relies on, so the code
  // has to be cleared first.
  empty.fromCountryCode.clear();
  DialLocation adopted = empty;
  EXPECT_TRUE(EnsureLocationCountry(empty));
  EXPECT_EQ(empty.fromCountryCode, "US");
  EXPECT_TRUE(AdoptCountryOfPop(adopted, pop));
  EXPECT_EQ(adopted.fromCountryCode, "CA");
  // Adopting takes the country alone; the access point's 416 is not copied.
  EXPECT_EQ(adopted.fromAreaCode, "");

  DialLocation set;
  set.fromCountryCode = "JP";
  EXPECT_FALSE(EnsureLocationCountry(set));
  EXPECT_FALSE(AdoptCountryOfPop(set, pop));
  EXPECT_EQ(set.fromCountryCode, "JP");
}

TEST(DialLocationRulesTest, SameLocationFollowsTheAccessPoint) {
  dialing_testing::DialingWorld world;
  struct Case {
    bool follow;
    int allCity;
    bool applied;
    const char* country;
    const char* area;
  } cases[] = {
      {true, 0, true, "CA", "416"},
      {true, 1, true, "CA", "212"},  // an all-city number keeps the area code
      {false, 0, false, "US", "212"},
  };
  for (const Case& c : cases) {
    DialLocation location;
    // 212 differs from the access point's 416, so the result shows which of the two was kept.
    location.fromAreaCode = "212";
    location.follow = c.follow;
    EXPECT_EQ(FollowSelectedPop(location, world.Pop({"CA", "Toronto", "416", "1", c.allCity})),
              c.applied);
    EXPECT_EQ(location.fromCountryCode, c.country);
    EXPECT_EQ(location.fromAreaCode, c.area);
  }
}

}  // namespace
}  // namespace corvane
