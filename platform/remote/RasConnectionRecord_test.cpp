/*
 * Checks on an in-memory hive how a new record gets its handle, past taken handles and across the
 * 32-bit wrap, and which values it starts with.
 */
#include "platform/remote/RasConnectionRecord.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

constexpr const char* kKey = kRasConnectionsKey;

TEST(RasConnectionRecordTest, HandlesSkipLiveRecordsWrapAndNeverAreZero) {
  auto hive = MakeMemoryRegistryHive();
  const ProcessIdentity owner{42, "start"};
  ASSERT_TRUE(hive->SetValue(kKey, "NextHandle", RegValue::Dword(0xFFFFFFFEu)));
  ASSERT_TRUE(hive->SetValue(RasConnectionKey(0xFFFFFFFEu), "Entry", RegValue::String("taken")));
  ASSERT_TRUE(hive->SetValue(RasConnectionKey(1), "Entry", RegValue::String("taken")));

  // With 0xFFFFFFFE taken, the search steps to 0xFFFFFFFF and stores 1, not 0, as the next handle
  // to try.
  EXPECT_EQ(AddConnectionRecord(*hive, owner, "Office", kRasDeviceTypeModem, "COM1", 0), 0xFFFFFFFFu);
  // This search starts at 1, finds it taken and settles on 2, which leaves 3 in NextHandle.
  EXPECT_EQ(AddConnectionRecord(*hive, owner, "Office", kRasDeviceTypeModem, "COM1", 0), 2u);
  EXPECT_EQ(hive->QueryValue(kKey, "NextHandle")->AsDword(), 3u);
}

TEST(RasConnectionRecordTest, RecordStartsOpeningThePortWithTheDeviceNameCut) {
  auto hive = MakeMemoryRegistryHive();
  // Longer than the 32 characters a record keeps of a device name, so the cut shows.
  const std::string longName(40, 'M');
  const RasConnHandle h = AddConnectionRecord(*hive, {7, "tok"}, "Tunnel", kRasDeviceTypeVpn, longName, 5);
  // The new hive has no NextHandle yet, so the first handle is 1.
  ASSERT_EQ(h, 1u);
  const std::string key = RasConnectionKey(h);
  EXPECT_EQ(key, std::string(kKey) + "\\1");
  EXPECT_EQ(hive->QueryValue(key, "Entry")->AsString(), "Tunnel");
  EXPECT_EQ(hive->QueryValue(key, "OwnerPid")->AsDword(), 7u);
  EXPECT_EQ(hive->QueryValue(key, "OwnerStart")->AsString(), "tok");
  EXPECT_EQ(hive->QueryValue(key, "State")->AsDword(), static_cast<std::uint32_t>(kRascsOpenPort));
  EXPECT_EQ(hive->QueryValue(key, "Error")->AsDword(), 0u);
  EXPECT_EQ(hive->QueryValue(key, "DeviceType")->AsString(), kRasDeviceTypeVpn);
  EXPECT_EQ(hive->QueryValue(key, "DeviceName")->AsString(), longName.substr(0, kRasMaxStatusDeviceName));
  EXPECT_EQ(hive->QueryValue(key, "Over")->AsDword(), 5u);
}

}  // namespace
}  // namespace corvane
