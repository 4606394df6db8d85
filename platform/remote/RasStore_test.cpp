#include "platform/remote/RasStore.h"
#include "platform/system/FakeProtectedData.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const ProcessIdentity kMe{100, "me"};
const ProcessIdentity kOther{200, "other"};

RasEntry Modem(const std::string& number) {
  RasEntry e;
  e.deviceType = kRasDeviceTypeModem;
  e.deviceName = "COM1";
  e.localPhoneNumber = number;
  return e;
}

// What one process stores, another process's store of the same hive sees;
// the password only through protection.
TEST(RasStore, EntriesAndDialParamsAreSharedThroughTheHive) {
  auto hive = MakeMemoryRegistryHive();
  FakeProtectedData protect;
  NoProtectedData none;
  RasStore mine(*hive, protect, kMe, [](const ProcessIdentity&) { return true; });
  RasStore agents(*hive, none, kOther, [](const ProcessIdentity&) { return true; });

  ASSERT_EQ(mine.SetEntryProperties("Office", Modem("5551234"), kRasEntrySize, ""), 0u);
  RasDialParams p;
  p.entryName = "Office";
  p.userName = "ann";
  p.password = "secret";
  ASSERT_EQ(mine.SetDialParams(p, true), 0u);

  EXPECT_EQ(agents.EntryNames(), std::vector<std::string>{"Office"});
  RasEntry read;
  ASSERT_TRUE(agents.ReadEntry("Office", read));
  EXPECT_EQ(read.localPhoneNumber, "5551234");
  RasDialParams stored;
  bool hasPassword = false;
  ASSERT_EQ(agents.GetDialParams("Office", stored, hasPassword), 0u);
  EXPECT_EQ(stored.userName, "ann");
  EXPECT_TRUE(stored.password.empty());
  EXPECT_TRUE(hasPassword);
  EXPECT_EQ(agents.StoredPassword("Office"), std::nullopt) << "without the key, no password";
  EXPECT_EQ(mine.StoredPassword("Office"), "secret");
  EXPECT_NE(hive->QueryValue("Comm\\RasBook\\Office\\DialParams", "Password")->data, "secret");

  EXPECT_EQ(agents.SetDialParams(p, true), kRasErrCannotWritePhonebook) << "never kept in the clear";
  EXPECT_EQ(mine.SetEntryProperties("a\\b", Modem("1"), kRasEntrySize, ""), kRasErrCannotWritePhonebook);
  EXPECT_EQ(mine.DeleteEntry("Office"), 0u);
  EXPECT_EQ(agents.GetDialParams("Office", stored, hasPassword), kRasErrCannotFindPhonebookEntry);
}

// A dead owner's connection goes, and the tunnel over it with it; dropping a
// link disconnects its tunnels; removing a link removes them.
TEST(RasStore, ConnectionsOfEndedOwnersAndTheirTunnelsArePruned) {
  auto hive = MakeMemoryRegistryHive();
  NoProtectedData none;
  bool otherAlive = true;
  RasStore store(*hive, none, kMe, [&](const ProcessIdentity&) { return otherAlive; });

  const RasConnHandle link = AddConnectionRecord(*hive, kOther, "Office", kRasDeviceTypeModem, "COM1", 0);
  const RasConnHandle tunnel = AddConnectionRecord(*hive, kMe, "Vpn", kRasDeviceTypeVpn, "PPTP", link);
  const RasConnHandle mine = AddConnectionRecord(*hive, kMe, "Home", kRasDeviceTypeModem, "COM2", 0);
  EXPECT_EQ(store.LiveHandles(), (std::vector<RasConnHandle>{link, tunnel, mine}));

  EXPECT_EQ(store.DropConnection(link), 0u);
  RasConnStatus status;
  ASSERT_EQ(store.GetConnectStatus(tunnel, status), 0u);
  EXPECT_EQ(status.state, kRascsDisconnected);
  EXPECT_EQ(status.error, kRasErrRemoteDisconnection);

  otherAlive = false;
  EXPECT_EQ(store.LiveHandles(), std::vector<RasConnHandle>{mine});
  EXPECT_FALSE(hive->OpenKey(RasConnectionKey(tunnel), false)) << "pruned from the hive";

  const RasConnHandle vpn = AddConnectionRecord(*hive, kMe, "Vpn", kRasDeviceTypeVpn, "PPTP", mine);
  store.RemoveConnectionAndTunnels(mine);
  EXPECT_TRUE(store.Connections().empty());
  EXPECT_EQ(store.GetConnectStatus(vpn, status), kRasErrNoConnection);
}

// A killed owner's call whose pppd still carries the link stays listed
// while that very pppd runs (its start time too: ids are reused).
TEST(RasStore, AnEndedOwnersCallStaysWhileItsLinkProcessRuns) {
  auto hive = MakeMemoryRegistryHive();
  NoProtectedData none;
  const ProcessIdentity pppd{300, "pppd"};
  bool pppdAlive = true;
  RasStore store(*hive, none, kMe, [&](const ProcessIdentity& p) { return p.pid == pppd.pid && pppdAlive; });
  const RasConnHandle orphan = AddConnectionRecord(*hive, kOther, "Office", kRasDeviceTypeModem, "COM1", 0);
  hive->SetValue(RasConnectionKey(orphan), "PppdPid", RegValue::Dword(pppd.pid));
  hive->SetValue(RasConnectionKey(orphan), "PppdStart", RegValue::String(pppd.startToken));
  AddConnectionRecord(*hive, kOther, "Home", kRasDeviceTypeModem, "COM2", 0);  // no link process: pruned
  EXPECT_EQ(store.LiveHandles(), std::vector<RasConnHandle>{orphan});
  pppdAlive = false;
  EXPECT_TRUE(store.LiveHandles().empty());
  EXPECT_FALSE(hive->OpenKey(RasConnectionKey(orphan), false));
}

}  // namespace
}  // namespace corvane
