/*
 * Fills an in-memory record store with call attempts, renders the dashboard over it and checks the
 * HTML by searching for exact fragments. The fixture stores the same base records before each
 * test, and a test that needs mobile calls adds them afterwards. Filters go in as query text
 * through DashboardFilter, so parsing, selection and rendering are checked together. The expected
 * percentages and totals are worked out by hand from the stored records, so changing a record
 * means recalculating them.
 */
#include "collector/DashboardPage.h"

#include <gtest/gtest.h>

#include "collector/testsupport/MemoryRecordStore.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

QualityRecordFields Attempt(const std::string& pop, const std::string& country, const std::string& region,
                            const std::string& start, const std::string& error, const std::string& seconds) {
  // Gives each record a different first field, so two attempts alike in the other values, such as
  // the two 678 failures, are not equal records. It keeps counting across tests, so no check
  // should depend on a particular user number.
  static int serial = 0;
  QualityRecordFields f;
  f[0] = "user" + std::to_string(++serial);
  f[12] = pop;
  f[17] = start;
  f[19] = seconds;
  f[29] = error;
  f[36] = country;
  f[37] = region;
  f[38] = "City";
  return f;
}

class DashboardPageTest : public ::testing::Test {
 protected:
  // The dates are spread over 1, 20 and 21 November so that a date filter can separate the access
  // points. The ten records stored here are part of the totals the tests expect.
  void SetUp() override {
    std::vector<QualityRecordFields> records;
    // US2002: 3 of 4 failed, the worst; US1001: 1 of 4; DE5005: none.
    for (const char* error : {"678", "678", "691", "0"}) {
      records.push_back(Attempt("US2002", "US", "NY", "2026-11-20 08:10:00.00", error, "30"));
    }
    for (const char* error : {"0", "0", "0", "676"}) {
      records.push_back(Attempt("US1001", "US", "MA", "2026-11-21 09:10:00.00", error, "12"));
    }
    records.push_back(Attempt("DE5005", "DE", "BY", "2026-11-01 10:00:00.00", "0", "700"));
    records.push_back(Attempt("<script>x</script>", "US", "MA", "2026-11-21 09:20:00.00", "0", "5"));
    store_.Add(records, "/", "2026-12-01 00:00:00");
  }
  MemoryRecordStore store_;
};

TEST_F(DashboardPageTest, ShowsTheWorstAccessPointFirstWithErrorNamesAndCharts) {
  // value() throws when the store could not be read, so a failed read ends the test here instead
  // of passing an empty page on to the searches.
  const std::string page = RenderDashboardPage(store_, {}, readError).value();
  const std::size_t table = page.find("id=\"access-point-table\"");
  ASSERT_NE(table, std::string::npos);
  // Both searches start at the table, so an id that appears earlier on the page cannot decide the
  // order. US2002 with 75% failures must come before US1001 with 25%.
  const std::size_t worst = page.find("<td>US2002</td>", table), next = page.find("<td>US1001</td>", table);
  ASSERT_NE(worst, std::string::npos);
  EXPECT_LT(worst, next);
  EXPECT_NE(page.find("75.0%", worst), std::string::npos);
  EXPECT_NE(page.find("ERROR_NO_ANSWER"), std::string::npos);
  EXPECT_NE(page.find("ERROR_AUTHENTICATION_FAILURE"), std::string::npos);
  for (const char* chart : {"access-point-chart", "failure-chart", "connect-time-chart", "hour-chart"}) {
    EXPECT_NE(page.find(std::string("<svg id=\"") + chart + "\""), std::string::npos) << chart;
  }
  EXPECT_NE(page.find("600 s and more"), std::string::npos);  // DE5005's 700 s call
  // Text from the handheld is escaped everywhere.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
}

TEST_F(DashboardPageTest, MobileCallsByOperatorAndApnInASectionOfTheirOwn) {
  // Without a mobile call in the store, no section for them.
  EXPECT_EQ(RenderDashboardPage(store_, {}, readError).value().find("mobile-plans"), std::string::npos);

  // The operator's name serves as both region and city, and the number has an empty area code
  // before the slash. A failed call has no connection time, so only calls with error "0" carry 9
  // seconds.
  auto plan = [](const char* id, const char* country, const char* op, const char* error) {
    QualityRecordFields f = Attempt(id, country, op, "2026-11-22 10:00:00.00", error, error[0] == '0' ? "9" : "");
    f[38] = op;
    f[33] = "/*99#";
    return f;
  };
  store_.Add({plan("26201:internet.telekom", "DE", "Telekom Deutschland", "0"),
              plan("26201:internet.telekom", "DE", "Telekom Deutschland", "679"),
              plan("21407:movistar.es", "ES", "Telefónica <Móviles>", "0")},
             "/", "2026-12-01 00:00:00");
  const std::string page = RenderDashboardPage(store_, {}, readError).value();
  const std::size_t points = page.find("id=\"access-point-table\""), mobile = page.find("id=\"mobile-plan-table\"");
  ASSERT_NE(points, std::string::npos);
  ASSERT_NE(mobile, std::string::npos) << page;
  // The slice ends where the mobile table begins, so it relies on the access point table coming
  // first on the page.
  EXPECT_EQ(page.substr(points, mobile - points).find("26201:"), std::string::npos);
  EXPECT_NE(page.find("<svg id=\"mobile-plan-chart\""), std::string::npos);
  // The id is split at its colon into two cells. One failure in two attempts gives 50.0%, and the
  // 9 s comes from the one call that connected.
  EXPECT_NE(
      page.find("<tr><td>Telekom Deutschland</td><td>26201</td><td>internet.telekom</td><td>DE</td>"
                "<td class=\"n\">2</td><td class=\"n\">1</td><td class=\"n\">50.0%</td><td class=\"n\">9 s</td></tr>",
                mobile),
      std::string::npos)
      << page.substr(mobile);
  EXPECT_NE(page.find("<td>Telefónica &lt;Móviles&gt;</td><td>21407</td><td>movistar.es</td>", mobile),
            std::string::npos);
  // Three mobile calls but two different ids, so two plans.
  EXPECT_NE(page.find("<div><b>2</b>mobile plans</div>"), std::string::npos);
  // Ten records from the fixture plus the three mobile calls.
  EXPECT_NE(page.find("<div><b>13</b>attempts</div>"), std::string::npos);  // every call counts in the summary

  // The store still holds mobile calls, so the section stays and says that none match, unlike the
  // first check, where it is left out.
  const std::string us = RenderDashboardPage(store_, DashboardFilter("country=US"), readError).value();
  EXPECT_NE(us.find("No mobile calls match the filter."), std::string::npos);
  const std::string es = RenderDashboardPage(store_, DashboardFilter("country=ES"), readError).value();
  EXPECT_NE(es.find("<td>movistar.es</td>"), std::string::npos);
  EXPECT_EQ(es.find("internet.telekom"), std::string::npos);
  // Spain has only a mobile call, so here the access point table is the one left empty.
  EXPECT_NE(es.find("No attempts on an access point match the filter."), std::string::npos) << es;
  EXPECT_EQ(readError, "");
}

TEST_F(DashboardPageTest, FiltersByCountryRegionAndDate) {
  // Both date bounds are inclusive: from=2026-11-21 keeps US1001's calls of that day, and
  // to=2026-11-20 keeps US2002's calls at 08:10 on the 20th.
  struct Case {
    const char* query;
    std::vector<const char*> shown, hidden;
  } cases[] = {
      {"country=DE", {"DE5005"}, {"US2002", "US1001"}},
      {"country=US&region=MA", {"US1001"}, {"US2002", "DE5005"}},
      {"from=2026-11-21&to=2026-11-30", {"US1001"}, {"US2002", "DE5005"}},
      {"to=2026-11-20", {"US2002", "DE5005"}, {"US1001"}},
      {"from=not-a-date", {"US2002", "US1001", "DE5005"}, {}},
  };
  for (const auto& c : cases) {
    const std::string page = RenderDashboardPage(store_, DashboardFilter(c.query), readError).value();
    for (const char* pop : c.shown) EXPECT_NE(page.find(std::string("<td>") + pop + "</td>"), std::string::npos) << c.query << " " << pop;
    for (const char* pop : c.hidden) EXPECT_EQ(page.find(std::string("<td>") + pop + "</td>"), std::string::npos) << c.query << " " << pop;
  }
  // Covers both spellings of a blank, "+" and "%20", and a key the filter does not know, which
  // must not disturb the others.
  const QualityFilter f = DashboardFilter("country=United+States&region=New%20York&from=2026-11-01&x=1");
  EXPECT_EQ(f.country, "United States");
  EXPECT_EQ(f.region, "New York");
  EXPECT_EQ(f.fromDate, "2026-11-01");
  // The chosen filter is shown back in the form, escaped.
  const std::string page = RenderDashboardPage(store_, DashboardFilter("country=%22%3E%3Cb%3E"), readError).value();
  // The query decodes to a quote, a closing bracket and a tag, which unescaped would end the
  // attribute and start an element.
  EXPECT_EQ(page.find("\"><b>"), std::string::npos);
  EXPECT_NE(page.find("No attempts match the filter."), std::string::npos);
}

}  // namespace
}  // namespace corvane
