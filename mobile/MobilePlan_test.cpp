#include "mobile/MobilePlan.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MobilePlan, TheIdIsTheNetworkAndTheApnCutToWholeCharacters) {
  struct Case {
    std::string_view mccmnc, apn, id;
  } cases[] = {
      {"26201", "internet.t-d1.de", "26201:internet.t-d1.de"},
      {"", "web", ":web"},
      {"310410", "a123456789b123456789c123456789", "310410:a123456789b123456789c1234"},
      // 31 ASCII characters, then a two-byte one that is kept whole.
      {"26201", "abcdefghijklmnopqrstuvwxy\xc3\xa9z", "26201:abcdefghijklmnopqrstuvwxy\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(MobilePlanId(c.mccmnc, c.apn), c.id) << c.apn;
}

TEST(MobilePlan, AnOperatorsPlansAreItsInternetApnsInTheFilesOrder) {
  MobileCountry country{"de", "Germany", {}};
  MobileOperator op;
  op.name = "Netz One";
  op.networks = {{"262", "01"}, {"262", "06"}};
  op.apns = {{.apn = "internet.one", .usage = "internet"},
             {.apn = "mms.one", .usage = "mms"},
             {.apn = "web.one"}};
  std::vector<MobilePlan> plans = PlansOf(country, op);
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(MobilePlanId(plans[0]), "26201:internet.one");
  EXPECT_EQ(MobilePlanId(plans[1]), "26201:web.one");
  EXPECT_EQ(plans[1].countryCode, "de");
  EXPECT_EQ(plans[1].operatorName, "Netz One");
}

}  // namespace
}  // namespace corvane
