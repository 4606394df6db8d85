/*
 * Runs the telephony service of serial lines without a real modem: lines are given as plain values
 * or read from an ini file in a temporary folder, and the registry is a hive in memory. One test
 * walks the calls in a client's order, from initialising through version and capabilities to
 * opening and closing a line. Others follow a line's configuration string from its defaults
 * through storing and editing, and check the kind each line reports.
 */
#include "platform/remote/linux/LinuxTelephony.h"

#include <gtest/gtest.h>

#include "platform/remote/FakeDeviceConfigEditor.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

class LinuxTelephonyTest : public ::testing::Test {
 protected:
  std::unique_ptr<RegistryHive> hive_ = MakeMemoryRegistryHive();
  FakeDeviceConfigEditor editor_;
  // The service holds a reference to the hive and a pointer to the editor, so both are declared
  // before it: they are built first and destroyed last.
  LinuxTelephony tapi_{{{"usb-Modem", "/dev/ttyUSB0"}, {"ttyACM0", "/dev/ttyACM0"}}, *hive_, &editor_};
};

TEST_F(LinuxTelephonyTest, EveryLineIsADataModemNamedAfterItsDevice) {
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  ASSERT_EQ(tapi_.Initialize(0, app, count), 0);
  EXPECT_EQ(count, 2u);
  std::uint32_t version = 0;
  EXPECT_EQ(tapi_.NegotiateVersion(app, 1, kTapiVersion1_3, kTapiVersion2_0, version), 0);
  EXPECT_EQ(version, kTapiVersion2_0);
  std::string caps = varblock::Make(linecaps::kFixedSize);
  ASSERT_EQ(tapi_.GetDeviceCaps(app, 1, version, 0, caps), 0);
  // The first block has room for the fixed part alone. The call succeeds all the same and reports
  // the size it needs, so the second call passes a block of that size and gets the name too.
  std::uint32_t needed = varblock::Get(caps, varblock::kNeededSize);
  ASSERT_GT(needed, linecaps::kFixedSize);
  caps = varblock::Make(needed);
  ASSERT_EQ(tapi_.GetDeviceCaps(app, 1, version, 0, caps), 0);
  EXPECT_EQ(varblock::Get(caps, linecaps::kMediaModes), kLineMediaModeDataModem);
  // The size counts the two bytes of the UTF-16 terminator, which are cut off before the
  // conversion.
  std::string name = caps.substr(varblock::Get(caps, linecaps::kLineNameOffset),
                                 varblock::Get(caps, linecaps::kLineNameSize) - 2);
  EXPECT_EQ(Utf16LeBytesToUtf8(name), "ttyACM0");
  TapiLineHandle line = 0;
  EXPECT_EQ(tapi_.OpenLine(app, 0, version, 0, 0, kLineCallPrivilegeMonitor, kLineMediaModeDataModem, line), 0);
  TapiLineHandle none = 0;
  // Two lines make 0 and 1 the valid indexes, so 2 is the first one refused.
  EXPECT_EQ(tapi_.OpenLine(app, 2, version, 0, 0, kLineCallPrivilegeMonitor, kLineMediaModeDataModem, none),
            kLineErrBadDeviceId);
  EXPECT_EQ(tapi_.CloseLine(line), 0);
  EXPECT_EQ(tapi_.Shutdown(app), 0);
}

TEST_F(LinuxTelephonyTest, ConfigurationIsTheStoredSettingsElseTheDefault) {
  std::string block = varblock::Make(512);
  ASSERT_EQ(tapi_.GetDeviceConfig(0, block, kDeviceClassDataModem), 0);
  EXPECT_EQ(varblock::ConfigString(block), "115200,8N1,hardware");
  ASSERT_TRUE(tapi_.StoreConfig("usb-Modem", "57600,8N1,software,AT&F"));
  block = varblock::Make(512);
  ASSERT_EQ(tapi_.GetDeviceConfig(0, block, kDeviceClassDataModem), 0);
  EXPECT_EQ(varblock::ConfigString(block), "57600,8N1,software,AT&F");
  EXPECT_EQ(tapi_.CurrentConfig(1), "115200,8N1,hardware") << "settings belong to their own line";
  EXPECT_EQ(tapi_.GetDeviceConfig(0, block, "comm"), kLineErrInvalDeviceClass);
}

TEST(LinuxTelephony, ALineWithItsOwnSpeedAndInitStartsFromThem) {
  auto hive = MakeMemoryRegistryHive();
  // Speed 0 means that the line has none of its own: ttyS1 gets the default 115200 and keeps its
  // init string.
  LinuxTelephony tapi({{"ttyS0", "/dev/ttyS0", 57600, "AT&F&C1&D2", "mobile"}, {"ttyS1", "/dev/ttyS1", 0, "ATZ"}},
                      *hive);
  EXPECT_EQ(tapi.CurrentConfig(0), "57600,8N1,hardware,AT&F&C1&D2");
  EXPECT_EQ(tapi.CurrentConfig(1), "115200,8N1,hardware,ATZ");
  ASSERT_TRUE(tapi.StoreConfig("ttyS0", "9600,8N1,none"));
  EXPECT_EQ(tapi.CurrentConfigFor("ttyS0"), "9600,8N1,none") << "a stored configuration wins";
}

// The kind comes from each line's own Kind= of linux.ini.
TEST(LinuxTelephony, ALineIsMobileWhenItsSectionSaysSo) {
  corvane::testing::TempDir dir;
  const DeviceRoot root(dir.path());
  dir.Write("Windows/linux.ini",
            "[Line 0]\nDevice=/dev/ttyUSB2\nKind=mobile\n"
            "[Line 1]\nDevice=/dev/ttyS0\n"
            "[Line 2]\nDevice=/dev/ttyACM0\nKind=Mobile\n"
            "[Line 3]\nDevice=/dev/ttyS1\nKind=landline\n");
  auto hive = MakeMemoryRegistryHive();
  LinuxTelephony tapi(ReadConfiguredSerialLines(root), *hive);
  ASSERT_EQ(tapi.Lines().size(), 4u);
  // "Mobile" counts like "mobile", while "landline" and a missing entry both give an empty kind.
  const std::string expected[] = {kLineKindMobile, "", kLineKindMobile, ""};
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(tapi.LineKind(i), expected[i]) << tapi.Lines()[i].name;
  EXPECT_EQ(tapi.LineKind(4), "") << "no such line";
}

TEST_F(LinuxTelephonyTest, EditGoesThroughTheDialogAndIsNormalised) {
  // The blanks around the commas show that the answer is rewritten in the normal form and not
  // handed back as typed.
  editor_.answer = "9600 , 8N1 , none , ATZ";
  std::string out = varblock::Make(512);
  ASSERT_EQ(tapi_.EditDeviceConfig(1, kDeviceClassDataModem, "garbage", out), 0);
  EXPECT_EQ(editor_.lastCurrent, "115200,8N1,hardware") << "the dialog starts from well-formed settings";
  EXPECT_EQ(varblock::ConfigString(out), "9600,8N1,none,ATZ");
  // An editor without an answer plays the cancelled dialog.
  editor_.answer.reset();
  EXPECT_EQ(tapi_.EditDeviceConfig(1, kDeviceClassDataModem, "", out), kLineErrOperationFailed);
}

}  // namespace
}  // namespace corvane
