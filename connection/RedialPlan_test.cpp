/*
 * Checks the dialling order and the redial decision with small hand-made phonebooks and figures
 * parsed from text. The order tests walk a plan with Next while HasNext holds and compare the POP
 * ids met on the way. The error tests feed error numbers to IsRedialable and Redials and look only
 * at the answer. A plan holds pointers into the phonebook vector, so a vector here must not grow
 * once a record's address has been taken.
 */
#include "connection/RedialPlan.h"

#include <deque>

#include <gtest/gtest.h>

#include "mobile/MobilePlanBook.h"
#include "phonebook/QualityFigures.h"
#include "phonebook/TextArena.h"
#include "platform/remote/RasErrors.h"

namespace corvane {
namespace {

class RedialPlanTest : public ::testing::Test {
 protected:
  // Returns a reference into book, which stays good only while the vector does not reallocate;
  // tests that keep it reserve room first.
  const PopRecord& Add(const char* id, const char* city, const char* area, const char* country = "US",
                       const char* media = "MODEM") {
    return book.emplace_back(PopFields{.POP = id, .COUNTRY = country, .REGION = "MA", .CITY = city,
                                       .AREA_CODE = area, .MEDIA = media}, arena);
  }
  // Takes the plan by value, so the walk moves a copy and the caller's plan keeps its position.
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
  // D's 90 beats C's 70, and H, which has no figures, comes after both. E's 99 does not count,
  // because E shares neither city nor area code with B, the first point.
  const QualityFigures figures = QualityFigures::Parse("#quality 1\nD,40,90,20\nC,40,70,20\nE,40,99,1\n");

  RedialPlan plan({&b, &a}, &book, &figures, 6);
  EXPECT_EQ(plan.Attempts(), 7);
  // The order holds five points, so attempts six and seven wrap round to B and A.
  EXPECT_EQ(Dialled(plan), (std::vector<std::string>{"B", "A", "D", "C", "H", "B", "A"}));

  // Without figures only the selected ones, over and over.
  const QualityFigures none;
  EXPECT_EQ(Dialled(RedialPlan({&a}, &book, &none, 2)), (std::vector<std::string>{"A", "A", "A"}));
  EXPECT_EQ(Dialled(RedialPlan({&a, &b}, nullptr, &figures, 2)), (std::vector<std::string>{"A", "B", "A"}));
  // The negative count is raised to 0, leaving the first attempt alone.
  EXPECT_EQ(RedialPlan({&a}, &book, &none, -3).Attempts(), 1);
}

TEST_F(RedialPlanTest, ARestartDialsTheCurrentAccessPointFirst) {
  book.reserve(2);
  const PopRecord& a = Add("A", "Boston", "617");
  const PopRecord& b = Add("B", "Boston", "617");
  RedialPlan plan({&a, &b}, &book, nullptr, 2);
  // Two steps over two points bring the position from A to B and back to A, and use up the three
  // attempts.
  plan.Next();
  plan.Next();
  EXPECT_FALSE(plan.HasNext());
  plan.Restart();
  EXPECT_EQ(plan.Attempt(), 0);
  EXPECT_EQ(Dialled(plan), (std::vector<std::string>{"A", "B", "A"}));
}

// 629, 691 and 5 in the second list are redialled on a mobile plan, so this pins down the table
// for other media alone.
TEST(RedialPlanErrors, LineAndDeviceErrorsAreRedialledRefusedLoginsNever) {
  for (std::uint32_t e : {676u, 678u, 679u, 680u, 633u, 692u, 638u}) EXPECT_TRUE(RedialPlan::IsRedialable(e)) << e;
  // A modem that refuses the number for now (blacklisted 900, delayed 901)
  // would refuse the next attempt too.
  for (std::uint32_t e : {0u, 5u, 691u, 649u, 631u, 623u, 629u, 800u, 900u, 901u})
    EXPECT_FALSE(RedialPlan::IsRedialable(e)) << e;
}

// A mobile plan as MobilePlanBook makes it: the operator's name as region and
// city, no area code, "*99#", MEDIA "MOBILE".
const PopRecord& AddPlan(std::vector<PopRecord>& book, TextArena& arena, const char* id, const char* op,
                         const char* country = "ES") {
  // AREA_CODE is left unset, so plans can be matched as neighbours only through region and city.
  return book.emplace_back(PopFields{.POP = id,
                                     .COUNTRY = country,
                                     .REGION = op,
                                     .CITY = op,
                                     .PHONE_NUMBER = kMobileDialNumber,
                                     .MEDIA = MobilePlanBook::kMobileMedia,
                                     .fromPhonebook = 1},
                           arena);
}

TEST(RedialPlanMobile, TheOperatorsOtherApnsRankedByTheirFiguresAndNoOtherOperator) {
  TextArena arena;
  std::vector<PopRecord> book;
  // Room for all seven records, so that the reference chosen stays valid while the others are
  // added.
  book.reserve(7);
  const PopRecord& chosen = AddPlan(book, arena, "21407:movistar.es", "Telefónica Móviles");
  AddPlan(book, arena, "21407:internet.movistar", "Telefónica Móviles");  // 2 of 9: ranked last of the ranked
  AddPlan(book, arena, "21407:wap.movistar.es", "Telefónica Móviles");    // 3 calls: too few to rank
  AddPlan(book, arena, "21407:telefonica.es", "Telefónica Móviles");      // 9 of 10: first
  AddPlan(book, arena, "21401:airtelnet.es", "Vodafone España");          // another operator, better figures
  AddPlan(book, arena, "21407:movistar.pt", "Telefónica Móviles", "PT");  // another country
  // Region, city and country equal the chosen plan's, so only the MEDIA comparison keeps this
  // record out, despite its figure of 99.
  book.emplace_back(PopFields{.POP = "ES0001",
                              .COUNTRY = "ES",
                              .REGION = "Telefónica Móviles",
                              .CITY = "Telefónica Móviles",
                              .MEDIA = "MODEM"},
                    arena);  // a phonebook access point of that name
  const QualityFigures figures = QualityFigures::Parse(
      "#quality 1\n21407:internet.movistar,9,22.2,30\n21407:wap.movistar.es,3,100,5\n"
      "21407:telefonica.es,10,90,12\n21401:airtelnet.es,50,99,4\n21407:movistar.pt,50,99,4\nES0001,50,99,4\n");
  const QualityFigures none;

  const struct {
    const char* name;
    const QualityFigures* figures;
    int redialAttempts;
    std::vector<std::string> dialled;
  } cases[] = {
      {"ranked, then too few calls, then from the top",
       &figures,
       4,
       {"21407:movistar.es", "21407:telefonica.es", "21407:internet.movistar", "21407:wap.movistar.es",
        "21407:movistar.es"}},
      {"no figures: the chosen plan again", &none, 2, {"21407:movistar.es", "21407:movistar.es", "21407:movistar.es"}},
      {"no redial", &figures, 0, {"21407:movistar.es"}},
  };
  for (const auto& c : cases) {
    // Attempts are one more than redialAttempts: 4 gives five dials over an order of four plans,
    // so the last returns to the chosen one.
    RedialPlan plan({&chosen}, &book, c.figures, c.redialAttempts);
    std::vector<std::string> dialled{std::string(plan.Current()->POP())};
    while (plan.HasNext()) {
      plan.Next();
      dialled.emplace_back(plan.Current()->POP());
    }
    EXPECT_EQ(dialled, c.dialled) << c.name;
  }
}

TEST(RedialPlanMobile, ANetworkSideFailureGoesToTheNextApnADeviceOrSimFailureNever) {
  TextArena arena;
  std::vector<PopRecord> book;
  book.reserve(2);
  AddPlan(book, arena, "26201:internet.telekom", "Telekom", "DE");
  book.emplace_back(PopFields{.POP = "US1001", .COUNTRY = "US", .MEDIA = "MODEM"}, arena);
  // With null figures each order holds its one selected record, so Redials answers by that
  // record's MEDIA alone.
  const RedialPlan mobile({&book[0]}, &book, nullptr, 3);
  const RedialPlan modem({&book[1]}, &book, nullptr, 3);
  const struct {
    const char* what;
    std::vector<std::uint32_t> errors;
    bool mobile, modem;
  } cases[] = {
      {"the dial: no carrier after ATD*99#, no answer, the dial timeout", {679, 678, 638}, true, true},
      {"the link's negotiation, the network's end of it, the APN's login", {718, 650, 721, 629, 691, 5}, true, false},
      {"a telephone line's: busy, no dial tone", {676, 680}, false, true},
      {"the device's", {630, 633, 651, 652, 660, 666, 692}, false, true},
      {"no such device, none, the user's own, the modem's refusals", {608, 0, 631, 900, 901}, false, false},
  };
  for (const auto& c : cases) {
    for (std::uint32_t e : c.errors) {
      EXPECT_EQ(mobile.Redials(e), c.mobile) << c.what << ": " << e;
      EXPECT_EQ(modem.Redials(e), c.modem) << c.what << ": " << e;
    }
  }
  // The SIM's and the registration's ends are every APN's: none is redialled.
  for (std::uint32_t e = kRasErrSimPinRequired; e <= kRasErrRoamingNotAllowed; ++e) {
    // Neither table lists these codes, so the mobile and the modem plan both refuse them.
    EXPECT_FALSE(mobile.Redials(e)) << e;
    EXPECT_FALSE(modem.Redials(e)) << e;
  }
}

}  // namespace
}  // namespace corvane
