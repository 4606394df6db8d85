#include "platform/remote/backend/RemoteBackend.h"

#include <gtest/gtest.h>

#include "platform/remote/LineDialingLocation.h"
#include "platform/window/ManualScheduler.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(RemoteBackend, DeviceIniChoosesTheBackend) {
  struct Case {
    const char* ini;  // nullptr: no file
    DeviceKind want;
  } cases[] = {
      {nullptr, DeviceKind::Emulator},
      {"[Device]\nKind=linux\n", DeviceKind::Linux},
      {"; provisioned\r\n[device]\r\n kind = LINUX \r\n", DeviceKind::Linux},
      {"[Device]\nKind=handheld\n", DeviceKind::Emulator},
      {"[Other]\nKind=linux\n", DeviceKind::Emulator},
  };
  for (const Case& c : cases) {
    corvane::testing::TempDir dir;
    if (c.ini) dir.Write("Windows/device.ini", c.ini);
    EXPECT_EQ(ReadDeviceKind(DeviceRoot(dir.path())), c.want) << (c.ini ? c.ini : "no file");
  }
}

TEST(RemoteBackend, WrittenKindIsReadBackAndPicksTheServices) {
  corvane::testing::TempDir dir;
  DeviceRoot root(dir.path());
  auto hive = MakeMemoryRegistryHive();
  SodiumProtectedData protect(dir / "keys");
  ManualScheduler scheduler;
  {
    RemoteBackend emulated(root, *hive, protect, scheduler);
    EXPECT_EQ(emulated.Kind(), DeviceKind::Emulator);
    EXPECT_EQ(&emulated.Telephony(), &emulated.Emulated()->Telephony());
    EXPECT_EQ(emulated.LinuxLines(), nullptr);
    EXPECT_EQ(emulated.Info().Version()->major, 4u) << "the emulator keeps its configured version";
    EXPECT_EQ(emulated.Info().Version()->platformId, kPlatformIdHandheld);
  }
  ASSERT_TRUE(WriteDeviceKind(root, DeviceKind::Linux));
  EXPECT_EQ(ReadDeviceKind(root), DeviceKind::Linux);
  RemoteBackend linux(root, *hive, protect, scheduler);
  EXPECT_EQ(linux.Kind(), DeviceKind::Linux);
  EXPECT_EQ(&linux.Telephony(), linux.LinuxLines());
  EXPECT_EQ(&linux.RemoteAccess(), linux.LinuxRemote());
  EXPECT_EQ(linux.Emulated(), nullptr);
  ASSERT_TRUE(linux.Info().Version());
  EXPECT_EQ(linux.Info().Version()->systemName.rfind("Linux ", 0), 0u) << "the running system, not the emulator's";
  ASSERT_TRUE(WriteDeviceKind(root, DeviceKind::Emulator));
  EXPECT_EQ(ReadDeviceKind(root), DeviceKind::Emulator);
}

TEST(RemoteBackend, ADeviceWithoutADialingLocationGetsTheDefaultOne) {
  corvane::testing::TempDir dir;
  DeviceRoot root(dir.path());
  SodiumProtectedData protect(dir / "keys");
  ManualScheduler scheduler;
  auto bare = MakeMemoryRegistryHive();
  { RemoteBackend backend(root, *bare, protect, scheduler); }
  EXPECT_EQ(bare->QueryValue(kDialingLocationsKey, kDialingLocationValue), DefaultDialingLocationValue());

  auto own = MakeMemoryRegistryHive();
  const RegValue users = RegValue::MultiString({"Hotel", "9g", "9g", "9g", "617", "*70,", "1"});
  ASSERT_TRUE(own->SetValue(kDialingLocationsKey, kDialingLocationValue, users));
  { RemoteBackend backend(root, *own, protect, scheduler); }
  EXPECT_EQ(own->QueryValue(kDialingLocationsKey, kDialingLocationValue), users) << "a user's location stays";
}

}  // namespace
}  // namespace corvane
