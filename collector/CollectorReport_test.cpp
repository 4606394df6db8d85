/*
 * Feeds hand-made records to both report formats and looks for exact pieces of the output, so
 * column widths and wording are fixed by these tests as well as the numbers.
 */
#include "collector/CollectorReport.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

StoredRecord Rec(const char* pop, const char* error, const char* seconds) {
  StoredRecord r;
  r.received = "2026-12-18 10:00:00";
  r.fields[12] = pop;
  r.fields[29] = error;
  r.fields[19] = seconds;
  r.fields[36] = "US";
  r.fields[38] = "Boston";
  return r;
}

TEST(CollectorReportTest, CountsAttemptsFailuresAndTheMedian) {
  std::vector<StoredRecord> records = {Rec("US1001", "0", "10"), Rec("US1001", "0", "30"), Rec("US1002", "676", ""),
                                       Rec("US1001", "-103", "4"), Rec("US1003", "0", "20"), Rec("US1002", "676", "")};
  const std::string text = FormatCollectorReport(records);
  EXPECT_NE(text.find("6 records received\n"), std::string::npos) << text;
  // US1001 has three records, two with code 0 and one with -103, hence 3, 2 and 1.
  EXPECT_NE(text.find("  US1001        3         2          1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  US1002        2         0          2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  -103    1\n  676     2\n"), std::string::npos) << text;
  // Connected calls only: 10, 20, 30 (the cancelled call's 4 s do not count).
  EXPECT_NE(text.find("median connection time: 20 s over 3 connected calls\n"), std::string::npos) << text;

  // Drops the second 676 failure, and the next line drops the 20 s call of US1003. Two connected
  // calls remain, and for an even count the median is the mean: (10 + 30) / 2 = 20.
  records.pop_back();
  records.erase(records.begin() + 4);  // 10 and 30
  EXPECT_NE(CollectorReportJson(records).find("\"medianConnectionSeconds\": 20}"), std::string::npos);
  records = {Rec("US1002", "678", "")};
  EXPECT_NE(FormatCollectorReport(records).find("none (no connected call)"), std::string::npos);
  EXPECT_NE(CollectorReportJson(records).find("\"medianConnectionSeconds\": null"), std::string::npos);
  // Compared as a whole: without records nothing may follow the count line.
  EXPECT_EQ(FormatCollectorReport({}), "0 records received\n");
}

}  // namespace
}  // namespace corvane
