#include "app/EndingSignalNotifier.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <vector>

#include "testing/WaitUntil.h"

namespace corvane {
namespace {

struct sigaction Handling(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now;
}

// Each signal reaches the callback on the event loop, not in the handler;
// the earlier handling comes back with the object's end.
TEST(EndingSignalNotifier, EachSignalReachesTheEventLoopAndTheEarlierHandlingComesBack) {
  std::vector<int> seen;
  {
    EndingSignalNotifier notifier([&](int signal) { seen.push_back(signal); });
    ASSERT_TRUE(notifier.Installed());
    EndingSignalNotifier second([](int) {});
    EXPECT_FALSE(second.Installed());  // one at a time
    for (int signal : EndingSignalNotifier::kSignals) {
      const std::size_t before = seen.size();
      ASSERT_EQ(::raise(signal), 0);
      EXPECT_EQ(seen.size(), before) << "handled inside the signal handler";
      ASSERT_TRUE(testing::WaitUntil([&] { return seen.size() > before; },
                                     {0, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50); }}));
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
  for (int signal : EndingSignalNotifier::kSignals) EXPECT_EQ(Handling(signal).sa_handler, SIG_DFL) << signal;
}

}  // namespace
}  // namespace corvane
