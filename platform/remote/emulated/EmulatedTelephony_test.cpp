#include "platform/remote/emulated/EmulatedTelephony.h"

#include <gtest/gtest.h>

#include "platform/remote/FakeDeviceConfigEditor.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

EmulatorConfig TwoLines() {
  std::vector<std::string> warnings;
  EmulatorConfig cfg = EmulatorConfig::Parse(
      "[Line 0]\nName=Voice only\nMediaModes=4\n"
      "[Line 1]\nName=" + std::string(150, 'M') + "\nConfig=57600,8N1\nVersion=0x00010004\n",
      "emulator.ini", warnings);
  EXPECT_TRUE(warnings.empty());
  return cfg;
}

class EmulatedTelephonyTest : public ::testing::Test {
 protected:
  EmulatorConfig config_ = TwoLines();
  std::unique_ptr<RegistryHive> hive_ = MakeMemoryRegistryHive();
  FakeDeviceConfigEditor editor_;
  EmulatedTelephony tapi_{config_, *hive_, &editor_};
};

TEST_F(EmulatedTelephonyTest, CapabilitiesReportTheNeededSizeUntilTheBlockIsLargeEnough) {
  TapiAppHandle app = 0;
  std::uint32_t count = 0;
  ASSERT_EQ(tapi_.Initialize(0, app, count), 0);
  EXPECT_EQ(count, 2u);
  std::uint32_t version = 0;
  EXPECT_EQ(tapi_.NegotiateVersion(app, 1, kTapiVersion1_3, kTapiVersion2_0, version), 0);
  EXPECT_EQ(version, 0x00010004u);

  std::string caps = varblock::Make(linecaps::kFixedSize);
  ASSERT_EQ(tapi_.GetDeviceCaps(app, 1, version, 0, caps), 0);
  const std::uint32_t needed = varblock::Get(caps, varblock::kNeededSize);
  EXPECT_EQ(needed, linecaps::kFixedSize + 2 * 151);
  EXPECT_EQ(varblock::Get(caps, linecaps::kLineNameSize), 0u);
  EXPECT_EQ(varblock::Get(caps, linecaps::kMediaModes), 16u);

  caps = varblock::Make(needed);
  ASSERT_EQ(tapi_.GetDeviceCaps(app, 1, version, 0, caps), 0);
  std::uint32_t size = varblock::Get(caps, linecaps::kLineNameSize);
  std::uint32_t offset = varblock::Get(caps, linecaps::kLineNameOffset);
  ASSERT_EQ(size, 2u * 151);
  EXPECT_EQ(Utf16LeBytesToUtf8(caps.substr(offset, size - 2)), std::string(150, 'M'));

  std::string tiny = varblock::Make(100);
  EXPECT_EQ(tapi_.GetDeviceCaps(app, 1, version, 0, tiny), kLineErrStructureTooSmall);
  EXPECT_EQ(tapi_.Shutdown(app), 0);
}

TEST_F(EmulatedTelephonyTest, HandlesAndArgumentsAreChecked) {
  TapiAppHandle app = 0;
  std::uint32_t count = 0, version = 0;
  ASSERT_EQ(tapi_.Initialize(0, app, count), 0);
  std::string caps = varblock::Make(linecaps::kFixedSize);
  TapiLineHandle line = 0;
  EXPECT_EQ(tapi_.NegotiateVersion(app + 99, 0, kTapiVersion1_3, kTapiVersion2_0, version), kLineErrInvalAppHandle);
  EXPECT_EQ(tapi_.NegotiateVersion(app, 2, kTapiVersion1_3, kTapiVersion2_0, version), kLineErrBadDeviceId);
  EXPECT_EQ(tapi_.NegotiateVersion(app, 1, kTapiVersion2_0, kTapiVersion2_0, version), kLineErrIncompatibleApiVersion);
  EXPECT_EQ(tapi_.GetDeviceCaps(app, 1, kTapiVersion2_0, 0, caps), kLineErrIncompatibleApiVersion);
  EXPECT_EQ(tapi_.OpenLine(app, 0, kTapiVersion2_0, 0, 0, 2, kLineMediaModeDataModem, line), kLineErrInvalMediaMode);
  EXPECT_EQ(tapi_.OpenLine(app, 1, kTapiVersion1_3, 0, 0, 3, kLineMediaModeDataModem, line), kLineErrInvalPrivSelect);
  ASSERT_EQ(tapi_.OpenLine(app, 1, kTapiVersion1_3, 0, 0, 2, kLineMediaModeDataModem, line), 0);
  EXPECT_NE(line, 0u);
  EXPECT_EQ(tapi_.CloseLine(line), 0);
  EXPECT_EQ(tapi_.CloseLine(line), kLineErrInvalLineHandle);
  EXPECT_EQ(tapi_.Shutdown(app), 0);
  EXPECT_EQ(tapi_.Shutdown(app), kLineErrInvalAppHandle);
  EXPECT_EQ(tapi_.OpenLine(app, 1, kTapiVersion1_3, 0, 0, 2, kLineMediaModeDataModem, line), kLineErrInvalAppHandle);
}

TEST_F(EmulatedTelephonyTest, ConfigurationIsTheStoredOneElseTheDefaultAndEditsCanBeCancelled) {
  auto configOf = [&](std::uint32_t device) {
    std::string block = varblock::Make(512);
    EXPECT_EQ(tapi_.GetDeviceConfig(device, block, kDeviceClassDataModem), 0);
    EXPECT_EQ(varblock::Get(block, varblock::kStringOffset), varblock::kConfigHeaderSize);
    return varblock::ConfigString(block);
  };
  EXPECT_EQ(configOf(1), "57600,8N1");
  hive_->SetValue("Comm\\Tapi\\Line 1", "Config", RegValue::String("115200,8N1"));
  EXPECT_EQ(configOf(1), "115200,8N1");

  std::string block = varblock::Make(512);
  EXPECT_EQ(tapi_.GetDeviceConfig(1, block, "comm"), kLineErrInvalDeviceClass);
  std::string small = varblock::Make(30);
  ASSERT_EQ(tapi_.GetDeviceConfig(1, small, kDeviceClassDataModem), 0);
  EXPECT_EQ(varblock::Get(small, varblock::kNeededSize), 24u + 10u);
  EXPECT_EQ(varblock::Get(small, varblock::kStringSize), 0u);

  editor_.answer = "9600,7E1";
  ASSERT_EQ(tapi_.EditDeviceConfig(1, kDeviceClassDataModem, "115200,8N1", block), 0);
  EXPECT_EQ(editor_.lastCurrent, "115200,8N1");
  EXPECT_EQ(varblock::ConfigString(block), "9600,7E1");

  editor_.answer.reset();
  std::string untouched = varblock::Make(512);
  EXPECT_LT(tapi_.EditDeviceConfig(1, kDeviceClassDataModem, "115200,8N1", untouched), 0);
  EXPECT_EQ(untouched, varblock::Make(512));
  EmulatedTelephony withoutEditor(config_, *hive_);
  EXPECT_EQ(withoutEditor.EditDeviceConfig(1, kDeviceClassDataModem, "", block), kLineErrOperationFailed);
}

TEST(EmulatedTelephonyKind, AMobileLineSaysSoAndEveryOtherDeviceHasNoKind) {
  std::vector<std::string> warnings;
  EmulatorConfig config =
      EmulatorConfig::Parse("[Line 0]\nName=Modem\n[Line 1]\nName=LTE\nKind=mobile\n", "emulator.ini", warnings);
  auto hive = MakeMemoryRegistryHive();
  EmulatedTelephony tapi(config, *hive);
  EXPECT_EQ(tapi.LineKind(0), "");
  EXPECT_EQ(tapi.LineKind(1), kLineKindMobile);
  EXPECT_EQ(tapi.LineKind(2), "");
}

}  // namespace
}  // namespace corvane
