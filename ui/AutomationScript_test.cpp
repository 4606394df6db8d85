#include "ui/AutomationScript.h"

#include <QCoreApplication>

namespace corvane::testing {
namespace {

// What a script's steps hold is released whether the script runs to its end
// or its guard goes away first.
TEST(AutomationScript, ReleasesItsStepsWhenDoneOrCancelled) {
  AutomationServer server;
  for (bool cancel : {true, false}) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    int checks = 0;
    {
      auto guard = RunScript(server, {ScriptStep({}, [token, &checks](const AutomationReply&) { ++checks; })});
      token.reset();
      if (!cancel) {
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(checks, 1);
        EXPECT_TRUE(watch.expired()) << "a finished script keeps its steps";
      }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, cancel ? 0 : 1);
    EXPECT_TRUE(watch.expired()) << (cancel ? "a cancelled" : "a finished") << " script keeps its steps";
  }
}

}  // namespace
}  // namespace corvane::testing
