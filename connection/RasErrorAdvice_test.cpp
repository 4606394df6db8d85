#include "connection/RasErrorAdvice.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/remote/RasErrors.h"

namespace corvane {
namespace {

// Each of a mobile line's own ends has a line of its own.
TEST(RasErrorAdvice, EveryMobileEndHasItsOwnLine) {
  std::set<std::string> lines;
  for (std::uint32_t code = kRasErrSimPinRequired; code <= kRasErrRoamingNotAllowed; ++code) {
    const char* advice = RasErrorAdvice(code);
    ASSERT_NE(advice, nullptr) << code;
    lines.insert(advice);
  }
  EXPECT_EQ(lines.size(), kRasErrRoamingNotAllowed - kRasErrSimPinRequired + 1);
  EXPECT_EQ(RasErrorAdvice(kRasOwnErrorLast + 1), nullptr);
}

}  // namespace
}  // namespace corvane
