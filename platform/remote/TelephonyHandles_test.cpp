#include "platform/remote/TelephonyHandles.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane {
namespace {

TEST(TelephonyHandles, HandlesAreNeverZeroNorSharedAndShutdownClosesTheAppsLines) {
  TelephonyHandles h;
  const TapiAppHandle a = h.AddApp();
  const TapiAppHandle b = h.AddApp();
  const TapiLineHandle la = h.AddLine(a);
  const TapiLineHandle lb = h.AddLine(b);
  EXPECT_NE(a, 0u);
  EXPECT_EQ((std::set<std::uint32_t>{a, b, la, lb}).size(), 4u) << "one counter for both kinds";
  EXPECT_TRUE(h.HasApp(a));
  EXPECT_FALSE(h.HasApp(la)) << "a line is not an application";

  EXPECT_EQ(h.Shutdown(a), 0);
  EXPECT_FALSE(h.HasApp(a));
  EXPECT_EQ(h.CloseLine(la), kLineErrInvalLineHandle) << "closed with its application";
  EXPECT_EQ(h.Shutdown(a), kLineErrInvalAppHandle);
  EXPECT_EQ(h.CloseLine(lb), 0) << "another application's line stays open";
  EXPECT_EQ(h.CloseLine(lb), kLineErrInvalLineHandle);
  EXPECT_GT(h.AddApp(), lb) << "a handle is not given again";
}

}  // namespace
}  // namespace corvane
