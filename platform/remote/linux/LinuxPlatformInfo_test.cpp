/*
 * Checks the version facts against injected system names, so the expected values do not depend on
 * the machine, and then once against the real system.
 */
#include "platform/remote/linux/LinuxPlatformInfo.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(LinuxPlatformInfo, TheVersionIsTheRunningSystemsNameAndRelease) {
  LinuxPlatformInfo fixed(850, 1252, [] { return LinuxPlatformInfo::SystemName{"Linux", "6.1.0-18-amd64"}; });
  std::optional<PlatformVersion> v = fixed.Version();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->platformId, kPlatformIdNamed);
  EXPECT_EQ(v->systemName, "Linux 6.1.0-18-amd64");
  // The build number ends at the hyphen: "0-18-amd64" gives 0, and the 18 is not used.
  EXPECT_EQ((std::array<std::uint32_t, 3>{v->major, v->minor, v->build}), (std::array<std::uint32_t, 3>{6, 1, 0}));
  EXPECT_EQ(fixed.OemCodePage(), 850u) << "the code pages stay the device's";

  LinuxPlatformInfo failing(850, 1252, [] { return std::optional<LinuxPlatformInfo::SystemName>(); });
  EXPECT_FALSE(failing.Version()) << "a failed query is reported as one";

  // With no query given, RunningSystem is used; the release differs by machine, so just the "Linux
  // " prefix is compared.
  LinuxPlatformInfo running(850, 1252);
  ASSERT_TRUE(running.Version());
  EXPECT_EQ(running.Version()->systemName.rfind("Linux ", 0), 0u) << running.Version()->systemName;
}

}  // namespace
}  // namespace corvane
