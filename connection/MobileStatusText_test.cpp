/*
 * Checks the status texts against a table of modem statuses, covering roaming, missing names and
 * an unknown signal.
 */
#include "connection/MobileStatusText.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MobileStatusText, TheNetworkLineAndTheSignal) {
  auto status = [](const char* op, const char* tech, bool roaming, std::optional<int> dbm, int bars) {
    RasMobileStatus s;
    s.operatorName = op;
    s.technology = tech;
    s.roaming = roaming;
    s.signalDbm = dbm;
    s.signalBars = bars;
    return s;
  };
  // The fourth case reports 2 bars without a strength and expects -1; the last reports 9 bars and
  // expects the limit, 4.
  const struct {
    RasMobileStatus status;
    MobileStatusLines shown;
  } cases[] = {
      {status("Telco", "LTE", false, -73, 3), {"Telco · LTE", 3, "-73 dBm"}},
      {status("Telco", "", true, -51, 4), {"Roaming on Telco", 4, "-51 dBm"}},
      {status("", "UMTS", true, -113, 0), {"Roaming · UMTS", 0, "-113 dBm"}},
      {status("", "", false, std::nullopt, 2), {"", -1, ""}},  // the modem does not know the signal
      {status("Telco", "GSM", false, -60, 9), {"Telco · GSM", 4, "-60 dBm"}},
  };
  // Prints the expected network line on failure, which tells the cases apart.
  for (const auto& c : cases) EXPECT_EQ(MobileStatusText(c.status), c.shown) << c.shown.network;
}

}  // namespace
}  // namespace corvane
