/*
 * Checks plan ids, the choice of an operator's internet APNs and the records a plan book builds
 * from plans, all from values written out here, without a provider file.
 */
#include "mobile/MobilePlan.h"

#include "mobile/MobilePlanBook.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MobilePlan, TheIdIsTheNetworkAndTheApnCutToWholeCharacters) {
  // In the third case "310410:" takes 7 of the 32 characters, which leaves 25 of the APN's 30. In
  // the fourth the accented letter is character 32 but ends at byte 33, so a cut by bytes would
  // split it.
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
  // Two networks, so that the ids below show that the first one is used.
  op.networks = {{"262", "01"}, {"262", "06"}};
  // "internetless" guards against a plain substring search, which would take it for "internet";
  // "web.one" covers the unstated usage.
  op.apns = {{.apn = "internet.one", .usage = "internet"},
             {.apn = "mms.one", .usage = "mms"},
             {.apn = "web.one"},
             {.apn = "wap.one", .usage = "wap"},
             {.apn = "phone.one", .usage = "mms-internet-hipri"},
             {.apn = "internetless.one", .usage = "mms-internetless"}};
  std::vector<MobilePlan> plans = PlansOf(country, op);
  // Ends the test on a wrong count, because the lines below index into the vector.
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(MobilePlanId(plans[0]), "26201:internet.one");
  EXPECT_EQ(MobilePlanId(plans[1]), "26201:web.one");
  EXPECT_EQ(MobilePlanId(plans[2]), "26201:phone.one");
  EXPECT_EQ(plans[1].countryCode, "de");
  EXPECT_EQ(plans[1].operatorName, "Netz One");
}

TEST(MobilePlanBook, EachPlanIsAnAccessPointReadFromThePhonebook) {
  MobilePlanBook book;
  // Plain ASCII, so its first 32 bytes are also its first 32 characters, and substr gives the
  // expected cut.
  const std::string longName = "Operator with a name longer than thirty-two characters";
  book.Assign({MobilePlan{"de", "Netz One", "26201", {.apn = "internet.one"}, false},
               MobilePlan{"de", longName, "26202", {.apn = "web"}, true}});
  ASSERT_EQ(book.Pops().size(), 2u);
  const PopRecord& first = book.Pops()[0];
  EXPECT_EQ(first.POP(), "26201:internet.one");
  EXPECT_EQ(first.COUNTRY(), "DE");
  EXPECT_EQ(first.REGION(), "Netz One");
  EXPECT_EQ(first.CITY(), "Netz One");
  EXPECT_EQ(first.PHONE_NUMBER(), "*99#");
  EXPECT_EQ(first.AREA_CODE(), "");
  EXPECT_EQ(first.MEDIA(), "MOBILE");
  EXPECT_EQ(first.fromPhonebook(), 1);
  EXPECT_EQ(book.Pops()[1].CITY(), longName.substr(0, 32));
  EXPECT_EQ(book.PlanOf(&book.Pops()[1])->apn.apn, "web");
  EXPECT_EQ(book.FindApn("web"), &book.Pops()[1]);
  // A copy has the same content at another address, which shows that PlanOf goes by position in
  // the book.
  const PopRecord stranger = first;
  EXPECT_EQ(book.PlanOf(&stranger), nullptr);
  EXPECT_EQ(book.FindApn("mms"), nullptr);
}

}  // namespace
}  // namespace corvane
