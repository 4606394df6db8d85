/*
 * Pins the table of exit statuses and the line classifier to literal results, so that a changed
 * constant or row shows up here.
 */
#include "platform/remote/linux/PppdExitCodes.h"

#include <gtest/gtest.h>

#include "platform/remote/RasRecords.h"

namespace corvane {
namespace {

// The RAS errors are written as numbers, so the constants are checked too; 99 has no row and tests
// the fallback.
TEST(PppdExitCodes, StatusesBecomeRasErrors) {
  struct Case {
    int status;
    std::uint32_t error;
  } cases[] = {{19, 691}, {10, 718}, {15, 718}, {16, 629}, {12, 828}, {4, 711}, {7, 633}, {6, 633}, {99, 629}};
  for (const Case& c : cases) EXPECT_EQ(PppdExitToRasError(c.status), c.error) << c.status;
  int expected = 0;
  // Were status 7 missing, the row for 8 would be compared with 7 and fail.
  for (const auto& c : PppdExitCodes()) EXPECT_EQ(c.status, expected++) << "every status 0 to 21 in order";
  // Catches rows missing at the table's end, which the loop can't notice.
  EXPECT_EQ(expected, 22);
}

TEST(PppdExitCodes, ProgressLines) {
  struct Case {
    const char* line;
    PppdProgress want;
  } cases[] = {
      {"Connect: ppp0 <--> /dev/ttyUSB0", PppdProgress::LinkStarted},
      {"PAP authentication succeeded", PppdProgress::AuthSucceeded},
      {"CHAP authentication succeeded\r", PppdProgress::AuthSucceeded},
      {"CHAP authentication failed", PppdProgress::AuthFailed},
      {"local  IP address 10.64.64.64", PppdProgress::IpUp},
      {"remote IP address 10.112.112.112", PppdProgress::None},
      {"Using interface ppp0", PppdProgress::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyPppdLine(c.line), c.want) << c.line;
}

}  // namespace
}  // namespace corvane
