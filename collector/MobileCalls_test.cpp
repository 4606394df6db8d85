/*
 * Checks which ids count as mobile plans, then how a mixed list of figures is divided, sorted and
 * split into its parts.
 */
#include "collector/MobileCalls.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The ids sit on both sides of the limits: a first colon at 4 or 7 is refused, at 5 or 6 accepted
// when only digits precede it. "US100:1" has its colon at 5 and fails on its letters.
TEST(MobileCallsTest, APlanIdIsDigitsOfANetworkOrNoneAColonAndAnApn) {
  const struct {
    const char* id;
    bool mobile;
  } cases[] = {
      {"26201:internet.telekom", true},
      {"310410:broadband", true},
      {":internet", true},
      {"21407:http://172.18.83.129", true},  // an APN as the database has one
      {"US1001", false},
      {"GB0007", false},
      {"", false},
      {":", false},
      {"26201:", false},
      {"2620:internet", false},
      {"1234567:x", false},
      {"2620a:x", false},
      {"abcde:x", false},
      {"26201internet", false},
      {"US100:1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMobilePlanId(c.id), c.mobile) << c.id;
}

TEST(MobileCallsTest, PlansByOperatorApartFromTheAccessPoints) {
  auto point = [](const char* id, const char* country, const char* region, const char* city, long long attempts) {
    return AccessPointFigures{.popId = id, .country = country, .region = region, .city = city, .attempts = attempts};
  };
  // The store's order: worst first.
  const std::vector<AccessPointFigures> points = {
      point("26201:web.vodafone.de", "DE", "Vodafone", "Vodafone", 1),
      point("US1001", "US", "MA", "Boston", 2),
      point("26201:internet.telekom", "DE", "Telekom", "Telekom", 3),
      point("21407:movistar.es", "ES", "Telefónica Móviles", "Telefónica Móviles", 4),
      point("26202:internet.v6.telekom", "DE", "Telekom", "Telekom", 5),
      point(":internet", "DE", "", "Nur Stadt", 6),
      point("26201:internet.v6.telekom", "DE", "Telekom", "Telekom", 7),
  };
  // Joining the fields with "|" lets one comparison check order and splitting together; an empty
  // mccmnc shows as "||".
  std::vector<std::string> got;
  for (const MobilePlanFigures& m : MobilePlansByOperator(points))
    got.push_back(m.figures.country + "|" + m.operatorName + "|" + m.mccmnc + "|" + m.apn);
  // The two Telekom plans of 26201 were given third and seventh and tie on all three sort keys, so
  // their order here rests on the stable sort.
  EXPECT_EQ(got, (std::vector<std::string>{"DE|Nur Stadt||internet",  // no region: the city names the operator
                                           "DE|Telekom|26201|internet.telekom", "DE|Telekom|26201|internet.v6.telekom",
                                           "DE|Telekom|26202|internet.v6.telekom", "DE|Vodafone|26201|web.vodafone.de",
                                           "ES|Telefónica Móviles|21407|movistar.es"}));
  // The function takes its list by value, so `points` itself stays complete.
  const std::vector<AccessPointFigures> rest = AccessPointsWithoutMobilePlans(points);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].popId, "US1001");
}

}  // namespace
}  // namespace corvane
