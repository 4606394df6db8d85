/*
 * Runs PrepareRasEntries against a ConnectionWorld, then reads back what it left there: the stored
 * entries, the dialing location, the messages and the diagnostics. The fixture's Prepare builds a
 * call and keeps it, so that its savedLocation and notice can be checked afterwards. Table tests
 * whose rows would disturb one another build a new world per row. Where the telephony calls
 * themselves matter, ScriptedTelephony takes the place of the world's service in a rebuilt
 * context. A call to Entry also sets entryResult, so that result must be read after it.
 */
#include "connection/PrepareRasEntries.h"

#include <gtest/gtest.h>

#include "connection/ConnectionTestWorld.h"
#include "platform/system/IpAddress.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

using connection_testing::ConnectionWorld;
using connection_testing::EarlierLocation;

IpAddress Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return IpAddress{{a, b, c, d}}; }

// Answers every telephony call with a configured code and logs the calls.
class ScriptedTelephony final : public TelephonyService {
 public:
  // Writes the handle and the count even when the configured result is a failure, so a caller has
  // to go by the return value.
  std::int32_t Initialize(std::uintptr_t, TapiAppHandle& app, std::uint32_t& count) override {
    log.push_back("Initialize");
    app = 7;
    count = 1;
    return initialize;
  }
  // Leaves no trace in the log, and neither do GetDeviceCaps and EditDeviceConfig.
  // PrepareRasEntries takes the version from the device record and does not negotiate one.
  std::int32_t NegotiateVersion(TapiAppHandle, std::uint32_t, std::uint32_t, std::uint32_t,
                                std::uint32_t&) override {
    return 0;
  }
  std::int32_t GetDeviceCaps(TapiAppHandle, std::uint32_t, std::uint32_t, std::uint32_t, std::string&) override {
    return 0;
  }
  // The version is logged in hexadecimal and the other numbers in decimal: version 0x20000 for
  // device 0 gives "OpenLine 0 20000 2 16".
  std::int32_t OpenLine(TapiAppHandle, std::uint32_t device, std::uint32_t version, std::uint32_t,
                        std::uintptr_t, std::uint32_t privileges, std::uint32_t media,
                        TapiLineHandle& line) override {
    log.push_back(Format("OpenLine %u %x %u %u", device, version, privileges, media));
    line = 9;
    return openLine;
  }
  // Logs the total size the caller wrote into the block beforehand, which shows that the block was
  // prepared before the request. The block itself is left as it came.
  std::int32_t GetDeviceConfig(std::uint32_t device, std::string& config, std::string_view deviceClass) override {
    log.push_back(Format("GetDeviceConfig %u %u %s", device, varblock::Get(config, varblock::kTotalSize),
                         std::string(deviceClass).c_str()));
    return getConfig;
  }
  std::int32_t EditDeviceConfig(std::uint32_t, std::string_view, std::string_view, std::string&) override {
    return -1;
  }
  std::int32_t CloseLine(TapiLineHandle) override {
    log.push_back("CloseLine");
    return 0;
  }
  std::int32_t Shutdown(TapiAppHandle) override {
    log.push_back("Shutdown");
    return 0;
  }
  // Results to return, 0 for success. Set them before the call under test.
  std::int32_t initialize = 0, openLine = 0, getConfig = 0;
  std::vector<std::string> log;
};

class PrepareRasEntriesTest : public ::testing::Test {
 protected:
  // Replaces the previous call, so a second Prepare starts with a new savedLocation. To prepare
  // the same call again, pass *call to PrepareRasEntries directly.
  int Prepare(const PopRecord& pop, std::string dialString = "5551234") {
    call = std::make_unique<ConnectionCall>(w.MakeCall(pop, std::move(dialString)));
    return PrepareRasEntries(*call);
  }
  // Declared before call, so that it is destroyed after the call made from it.
  ConnectionWorld w;
  std::unique_ptr<ConnectionCall> call;
};

TEST_F(PrepareRasEntriesTest, FirstDialBuildsTheEntryFromTheTemplateAndTheLineDevice) {
  // The area code and the alternate offset are filled in because the entry must clear them. The
  // two frame sizes differ to show which template was used.
  w.policy.networkEntry.options = kRaseoRemoteDefaultGateway;
  w.policy.networkEntry.frameSize = 1500;
  w.policy.networkEntry.areaCode = "999";
  w.policy.networkEntry.alternateOffset = 12;
  w.policy.customerEntry.frameSize = 576;
  const RasEntry networkBefore = w.policy.networkEntry;

  // Spaces, the slash and the backslash are dropped, while commas and the star stay: the number
  // becomes "9,14085551234,*70".
  ASSERT_EQ(Prepare(w.ProviderPop(), "9, 1 408/555\\1234 ,*70"), 0);

  RasEntry e = w.Entry(kDialEntryName);
  ASSERT_EQ(w.entryResult, 0u);
  EXPECT_EQ(e.options, kRaseoRemoteDefaultGateway);
  EXPECT_EQ(e.frameSize, 1500u);
  EXPECT_EQ(e.localPhoneNumber, "9,14085551234,*70");
  EXPECT_EQ(e.areaCode, "");
  EXPECT_EQ(e.alternateOffset, 0u);
  EXPECT_EQ(e.deviceName, connection_testing::kLineName);
  EXPECT_EQ(e.deviceType, "modem");
  EXPECT_EQ(e.script, "");
  // The entry is a copy. A change to the template itself would leak into the next dial.
  EXPECT_EQ(w.policy.networkEntry, networkBefore);
  // The line's configuration goes with the entry, its string intact.
  EXPECT_EQ(varblock::ConfigString(w.StoredDeviceConfig(kDialEntryName)), "115200,8N1,hardware");
  // The location the dial needs is written; the earlier value is kept for the restore.
  EXPECT_NE(w.LocationValue(), EarlierLocation());
  // savedLocation holds raw registry bytes, so they are wrapped as a multi-string value before the
  // comparison.
  EXPECT_EQ((RegValue{RegType::MultiString, call->savedLocation.bytes}.AsMultiString()), EarlierLocation());
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_EQ(w.remote.GetEntryProperties(kVpnEntryName, nullptr, nullptr, nullptr, nullptr),
            kRasErrCannotFindPhonebookEntry);

  // A customer's own access point has fromPhonebook 0 and takes the customer template.
  ASSERT_EQ(Prepare(w.CustomerPop()), 0);
  EXPECT_EQ(w.Entry(kDialEntryName).frameSize, 576u);
}

TEST_F(PrepareRasEntriesTest, ANumberLongerThanNinetyNineCharactersIsCut) {
  // The cut comes before the filtering: the first 99 characters are 98 ones and the space, and the
  // space is then dropped. Filtering first would have let the 2 in as the 99th character.
  ASSERT_EQ(Prepare(w.ProviderPop(), std::string(98, '1') + " 23"), 0);
  EXPECT_EQ(w.Entry(kDialEntryName).localPhoneNumber, std::string(98, '1'));
}

TEST_F(PrepareRasEntriesTest, TheStoredDeviceConfigurationIsCarriedWithoutTelephony) {
  std::string block = varblock::Make(kDeviceConfigBlockSize);
  varblock::Set(block, varblock::kStringFormat, varblock::kStringFormatBinary);
  varblock::Set(block, varblock::kStringOffset, varblock::kConfigHeaderSize);
  varblock::Set(block, varblock::kStringSize, 14);
  block.replace(varblock::kConfigHeaderSize, 14, "57600,7E1,none");
  RasEntry existing;
  existing.deviceType = "modem";
  // Stores the front part of the 512-byte block, enough for the 14-character string, much as an
  // earlier dial would have left it.
  ASSERT_EQ(w.remote.SetEntryProperties(kDialEntryName, existing, kRasEntrySize, block.substr(0, 38)), 0u);

  ScriptedTelephony tapi;
  ConnectionContext ctx = w.context;
  // Differs from the world's context in the telephony service, so entries still land in w.
  ConnectionContext scripted{ctx.hive, ctx.remote, tapi, ctx.messages, ctx.customer, ctx.policy, ctx.user,
                             ctx.devices, ctx.run, ctx.macros, ctx.launcher, ctx.waitCursor, ctx.clock,
                             ctx.diagnostics, ctx.root, nullptr, 0};
  // The second round reads what the first one stored. It fails if the configuration is read after
  // the entry is deleted, or if the string is cut off when stored.
  for (int dial = 0; dial < 2; ++dial) {
    ConnectionCall c{scripted, &w.ProviderPop(), "5551234", {}};
    ASSERT_EQ(PrepareRasEntries(c), 0);
    EXPECT_EQ(varblock::ConfigString(w.StoredDeviceConfig(kDialEntryName)), "57600,7E1,none");
  }
  EXPECT_TRUE(tapi.log.empty());
}

// The three codes are handed to ScriptedTelephony, and calls is the exact log expected, in order.
struct DeviceFailureCase {
  const char* name;
  int deviceIndex;
  std::int32_t initialize, openLine, getConfig;
  const char* message;
  std::vector<std::string> calls;
};

// The rows fail one step later each time, and the log shows the cleanup: a refused line needs just
// Shutdown, an open one CloseLine first. The device is read before the location is written and the
// old entry deleted, which is why both stay untouched. Line error codes appear as signed decimals,
// so 0x80000002 reads -2147483646.
TEST_F(PrepareRasEntriesTest, DeviceFailuresShowTheirMessageAndLeaveTheLocationAlone) {
  const DeviceFailureCase cases[] = {
      {"no such device", 0, 0, 0, 0, "Can not get device information - Other Modem", {}},
      {"device without index", -1, 0, 0, 0, "Can not get device information - Hayes Compatible on COM1:", {}},
      {"telephony unavailable", 0, -5, 0, 0, "Can not get line information : -5", {"Initialize"}},
      {"line refused", 0, 0, kLineErrBadDeviceId, 0, "Can not open line : -2147483646",
       {"Initialize", "OpenLine 0 20000 2 16", "Shutdown"}},
      {"configuration unreadable", 0, 0, 0, kLineErrOperationFailed,
       "Can not get device configuration infomration : -2147483576",
       {"Initialize", "OpenLine 0 20000 2 16", "GetDeviceConfig 0 512 comm/datamodem", "CloseLine", "Shutdown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An entry stored by an earlier row would supply the configuration and bypass telephony, so
    // nothing may carry over.
    ConnectionWorld world;
    if (std::string(c.name) == "no such device") world.user.device = "Other Modem";
    world.devices[0]->deviceIndex = c.deviceIndex;
    ScriptedTelephony tapi;
    tapi.initialize = c.initialize;
    tapi.openLine = c.openLine;
    tapi.getConfig = c.getConfig;
    ConnectionContext& ctx = world.context;
    ConnectionContext scripted{ctx.hive, ctx.remote, tapi, ctx.messages, ctx.customer, ctx.policy, ctx.user,
                               ctx.devices, ctx.run, ctx.macros, ctx.launcher, ctx.waitCursor, ctx.clock,
                               ctx.diagnostics, ctx.root, nullptr, 0};
    ConnectionCall callOfCase{scripted, &world.ProviderPop(), "5551234", {}};
    EXPECT_EQ(PrepareRasEntries(callOfCase), 1);
    EXPECT_EQ(world.messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(tapi.log, c.calls);
    EXPECT_EQ(world.LocationValue(), EarlierLocation());
    // An empty saved location means there is nothing to restore.
    EXPECT_EQ(callOfCase.savedLocation.Size(), 0u);
    // Called for the entryResult it sets; the returned entry is not needed.
    world.Entry(kDialEntryName);
    EXPECT_EQ(world.entryResult, kRasErrCannotFindPhonebookEntry);
  }
}

TEST_F(PrepareRasEntriesTest, ARefusedEntryReturnsThePlatformCodeWithTheLocationSavedForTheRestore) {
  // The name is too long for the platform to store. The listed device is renamed as well, so that
  // the device lookup still succeeds and the failure comes from SetEntryProperties, after the
  // location has been written.
  w.user.device = std::string(130, 'x');
  w.devices[0]->name = w.user.device;
  EXPECT_EQ(Prepare(w.ProviderPop()), static_cast<int>(kRasErrInvalidSize));
  EXPECT_EQ((RegValue{RegType::MultiString, call->savedLocation.bytes}.AsMultiString()), EarlierLocation());
}

TEST_F(PrepareRasEntriesTest, ASecondPreparationOfTheCallKeepsTheUsersLocationForTheRestore) {
  ASSERT_EQ(Prepare(w.ProviderPop()), 0);
  const std::vector<std::string> written = w.LocationValue();
  ASSERT_NE(written, EarlierLocation());
  // Uses the same call on purpose. Without the restore at the start of the second preparation,
  // savedLocation would end up holding the value in written.
  ASSERT_EQ(PrepareRasEntries(*call), 0);
  EXPECT_EQ(w.LocationValue(), written);
  EXPECT_EQ((RegValue{RegType::MultiString, call->savedLocation.bytes}.AsMultiString()), EarlierLocation());
}

// random is the number the run's generator returns, and {} is an address the entry leaves unset.
struct DnsCase {
  const char* name;
  int staticDns;
  const char* dnsIp;
  std::vector<std::string> servers;
  std::uint32_t random;
  IpAddress primary, secondary;
  bool specific;
};

TEST_F(PrepareRasEntriesTest, NameServers) {
  const std::vector<std::string> three{"10.1.1.1", "10.2.2.2", "10.3.3.3"};
  // The pick is random modulo the list size: 5 % 3 is 2, so the next server wraps to index 0, and
  // 4 % 3 is 1, followed by index 2. With one server both indexes are 0. An unreadable primary
  // ends the work before the secondary is tried, whereas an unreadable secondary leaves the
  // primary and the option in place. 257 kept in one byte is 1.
  const DnsCase cases[] = {
      {"own address, the server after the pick wraps", 1, "1.2.3.4", three, 5, Ip(1, 2, 3, 4), Ip(10, 1, 1, 1), true},
      {"picked primary, next secondary", 1, "", three, 4, Ip(10, 2, 2, 2), Ip(10, 3, 3, 3), true},
      {"one server is both", 1, "", {"10.9.9.9"}, 77, Ip(10, 9, 9, 9), Ip(10, 9, 9, 9), true},
      {"no address, no list", 1, "", {}, 0, {}, {}, false},
      {"a host name sets neither", 1, "dns.example.net", {"10.9.9.9"}, 0, {}, {}, false},
      {"each number in one byte", 1, "257.1.2.3x", {"junk"}, 0, Ip(1, 1, 2, 3), {}, true},
      {"static DNS off", 0, "1.2.3.4", three, 0, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectionWorld world;
    // An option already in the template shows that the name-server flag is added to it and does
    // not replace it.
    world.policy.networkEntry.options = kRaseoIpHeaderCompression;
    world.customer.dnsServers = c.servers;
    world.nextRandom = c.random;
    ConnectionCall callOfCase = world.MakeCall(
        world.Pop({.POP = "D", .CITY = "X", .STATIC_DNS = c.staticDns, .DNS_IP = c.dnsIp, .fromPhonebook = 1}),
        "555");
    ASSERT_EQ(PrepareRasEntries(callOfCase), 0);
    RasEntry e = world.Entry(kDialEntryName);
    EXPECT_EQ(e.dnsAddr, c.primary);
    EXPECT_EQ(e.dnsAltAddr, c.secondary);
    EXPECT_EQ(e.options, kRaseoIpHeaderCompression | (c.specific ? kRaseoSpecificNameServers : 0));
  }
}

// A script that is not a plain file name is not used, and the call's notice
// and the diagnostics say so.
TEST_F(PrepareRasEntriesTest, ScriptOnlyForModemAccessPointsAndOnlyAPlainFileName) {
  // The media check comes before the file name check, so a bad name on an ISDN access point is
  // ignored without a notice.
  const struct {
    const char* script;
    const char* media;
    const char* expected;
    bool refused;
  } cases[] = {
      {"login.scp", "ISDN", "", false},
      {"login.scp", "modem", "\\Program Files\\Nomra\\login.scp", false},
      {"login.scp", "MODEM", "\\Program Files\\Nomra\\login.scp", false},
      {"", "MODEM", "", false},
      {"..\\..\\Windows\\evil.scp", "MODEM", "", true},
      {"sub/login.scp", "MODEM", "", true},
      {"sub\\login.scp", "ISDN", "", false},  // no script for ISDN anyway
      {"..", "MODEM", "", true},
      {".", "MODEM", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " " + c.media);
    // The world is shared by the rows and its diagnostic lines add up, while the notice starts
    // anew with each call.
    w.diagnostics.lines.clear();
    ASSERT_EQ(Prepare(w.Pop({.POP = "S", .SCRIPT = c.script, .MEDIA = c.media, .fromPhonebook = 1})), 0);
    EXPECT_EQ(w.Entry(kDialEntryName).script, c.expected);
    const std::string notice =
        c.refused ? Format("Script \"%s\" not used: it must be a file of \\Program Files\\Nomra\\", c.script) : "";
    EXPECT_EQ(call->notice, notice);
    EXPECT_EQ(w.diagnostics.lines, c.refused ? std::vector<std::string>{notice} : std::vector<std::string>{});
  }
}

TEST_F(PrepareRasEntriesTest, TheTunnelEntryIsRebuiltOnTheFirstDialOfARunOnly) {
  w.policy.vpnEnabled = true;
  ASSERT_EQ(Prepare(w.ProviderPop()), 0);
  RasEntry vpn = w.Entry(kVpnEntryName);
  ASSERT_EQ(w.entryResult, 0u);
  EXPECT_EQ(vpn.localPhoneNumber, "10.0.0.1");
  EXPECT_EQ(vpn.deviceName, "");
  EXPECT_EQ(vpn.deviceType, "");
  // The device fields are cleared in the policy's own template, not in a copy; the world fills the
  // name with "leftover" beforehand.
  EXPECT_EQ(w.policy.vpnEntry.deviceName, "");
  EXPECT_FALSE(w.run.vpnEntryPending);

  // With the entry gone, a rebuild on the second dial would be visible. The pending flag is
  // already false, so none happens.
  ASSERT_EQ(w.remote.DeleteEntry(kVpnEntryName), 0u);
  ASSERT_EQ(Prepare(w.ProviderPop()), 0);
  w.Entry(kVpnEntryName);
  EXPECT_EQ(w.entryResult, kRasErrCannotFindPhonebookEntry);
}

TEST_F(PrepareRasEntriesTest, UseExistingEntryKeepsAnExistingTunnelEntry) {
  w.policy.vpnEnabled = true;
  w.user.useExistingVpnEntry = true;
  RasEntry own;
  own.localPhoneNumber = "172.16.0.9";
  ASSERT_EQ(w.remote.SetEntryProperties(kVpnEntryName, own, kRasEntrySize, {}), 0u);
  ASSERT_EQ(Prepare(w.ProviderPop()), 0);
  EXPECT_EQ(w.Entry(kVpnEntryName).localPhoneNumber, "172.16.0.9");
  // The existing entry ends the preparation before the template is cleared. The pending flag has
  // been reset by then, so the choice is made once per run.
  EXPECT_EQ(w.policy.vpnEntry.deviceName, "leftover");
  EXPECT_FALSE(w.run.vpnEntryPending);
}

// The preference alone does not skip the build: the probe for the entry must succeed too, and here
// it fails.
TEST_F(PrepareRasEntriesTest, UseExistingEntryWithoutAnEntryBuildsIt) {
  w.policy.vpnEnabled = true;
  w.user.useExistingVpnEntry = true;
  ASSERT_EQ(Prepare(w.ProviderPop()), 0);
  EXPECT_EQ(w.Entry(kVpnEntryName).localPhoneNumber, "10.0.0.1");
}

}  // namespace
}  // namespace corvane
