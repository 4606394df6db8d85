/*
 * Checks the texts for RAS error codes and connection states at the edges of their tables. Codes
 * just outside 600 to 756 must fall back to the plain number, and states between the named ranges
 * must too. A walk over the whole error table looks for missing, repeated or malformed names.
 */
#include "connection/RasErrorNames.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

TEST(RasErrorText, NamesTheCodesOfTheTableAndNumbersTheRest) {
  struct Case {
    std::int32_t code;
    const char* text;
  } cases[] = {
      {600, "Ras Error 600 : UNKNOWN"},
      {601, "Ras Error 601 : ERROR_INVALID_PORT_HANDLE"},
      {676, "Ras Error 676 : ERROR_LINE_BUSY"},
      {691, "Ras Error 691 : ERROR_AUTHENTICATION_FAILURE"},
      {756, "Ras Error 756 : ERROR_POWER_OFF_CD"},
      {757, "Ras Dial Error 757"},
      {599, "Ras Dial Error 599"},
      {0, "Ras Dial Error 0"},
      {-1, "Ras Dial Error -1"},
  };
  for (const auto& c : cases) {
    std::string out = "previous text";
    EXPECT_EQ(RasErrorText(c.code, out), 1);
    EXPECT_EQ(out, c.text) << c.code;
  }
}

TEST(RasErrorText, EveryCodeOfTheTableHasADistinctName) {
  std::set<std::string> seen;
  // Both ends are included, which makes 157 codes. The set refuses a name it already holds, so a
  // doubled row shows up at its second code.
  for (std::uint32_t code = 600; code <= 756; ++code) {
    const char* name = RasErrorName(code);
    ASSERT_NE(name, nullptr) << code;
    EXPECT_TRUE(seen.insert(name).second) << code << " " << name;
    EXPECT_EQ(std::string(name).find(' '), std::string::npos) << code;
  }
  // Spot checks on the row boundaries catch a shifted table.
  EXPECT_STREQ(RasErrorName(629), "ERROR_REMOTE_DISCONNECTION");
  EXPECT_STREQ(RasErrorName(700), "ERROR_CMD_TOO_LONG");
  EXPECT_STREQ(RasErrorName(750), "ERROR_WRONG_MODULE");
}

TEST(RasStateName, NamesKnownStatesAndNumbersOthers) {
  // The named states lie in separate ranges, so 24, 4100 and 8194 are the first values after each.
  // The largest unsigned value prints as -1, because the fallback writes signed decimal.
  struct Case {
    std::uint32_t state;
    const char* name;
  } cases[] = {
      {0, "RASCS_OpenPort"},           {3, "RASCS_DeviceConnected"},
      {14, "RASCS_Authenticated"},     {23, "RASCS_SubEntryDisconnected"},
      {24, "24"},                      {4096, "RASCS_Interactive"},
      {4099, "RASCS_PasswordExpired"}, {4100, "4100"},
      {8192, "RASCS_Connected"},       {8193, "RASCS_Disconnected"},
      {8194, "8194"},                  {0xFFFFFFFFu, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(RasStateName(c.state), c.name) << c.state;
}

}  // namespace
}  // namespace corvane
