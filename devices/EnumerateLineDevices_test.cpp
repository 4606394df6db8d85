/*
 * Runs the enumeration against scripted telephony services and checks the resulting list, the
 * return code, the messages shown and the number of shutdowns. FakeTelephony supplies the lines
 * and failures and records what was asked of it, while RecordingMessageBox catches the messages.
 * Summary reduces a list to index and name, so that expectations stay short. Two cases go further:
 * one puts a forwarding layer over the fake to script kinds, the other uses the emulated service
 * built from configuration text. Each case makes its own services and list, so none depends on
 * another.
 */
#include "devices/EnumerateLineDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/remote/FakeTelephony.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/emulated/EmulatedTelephony.h"
#include "platform/system/Utf8.h"
#include "platform/window/RecordingMessageBox.h"
#include "testing/ForwardingTelephony.h"

namespace corvane {
namespace {

struct Listed {
  std::int32_t index;
  std::string name;
  bool operator==(const Listed&) const = default;
};

// Also checks type and version on the way; as these are EXPECTs, a mismatch is reported without
// cutting the summary short. The version expected is the upper end of the range that the
// enumeration offers when it negotiates.
std::vector<Listed> Summary(const LineDeviceList& list) {
  std::vector<Listed> out;
  for (const auto& d : list) {
    EXPECT_EQ(d->type, "MODEM");
    EXPECT_EQ(d->version, kTapiVersion2_0);
    out.push_back({d->deviceIndex, d->name});
  }
  return out;
}

TEST(EnumerateLineDevices, KeepsDataModemsWithTheirOwnIndexesAndNames) {
  FakeTelephony tapi;
  // Two x's give way to two two-byte characters, so the name has 300 characters in 302 bytes.
  // Clipped by characters it keeps 255 of them in 257 bytes, which a cut at 255 bytes would not
  // give.
  std::string longName(300, 'x');
  longName.replace(0, 2, "\xc3\xa9\xc3\xa9");  // multi-byte characters count as one each
  tapi.lines = {{"Hayes Compatible on COM1:"},
                {"Voice line", 4},
                {""},
                {longName}};
  RecordingMessageBox boxes;
  LineDeviceList list;
  list.push_back(std::make_unique<LineDevice>(9, 0, "stale", "MODEM"));

  EXPECT_EQ(EnumerateLineDevices(list, tapi, boxes), 0);

  std::vector<Listed> expected = {{0, "Hayes Compatible on COM1:"},
                                  {2, "Line 2"},
                                  {3, std::string(FirstChars(longName, 255))}};
  EXPECT_EQ(Summary(list), expected);
  EXPECT_EQ(CharCount(list[2]->name), 255u);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(tapi.shutdowns, 1);
}

TEST(EnumerateLineDevices, RetriesWithTheNeededSize) {
  FakeTelephony tapi;
  // The extra bytes bring the full block to 600: 236 fixed, 10 for the five UTF-16 units of
  // "Modem" and 354 more. The first request with 236 bytes learns that 600 are needed, and the
  // second one fits and ends the loop.
  tapi.lines = {{"Modem", kLineMediaModeDataModem, false, 600 - linecaps::kFixedSize - 10}};
  RecordingMessageBox boxes;
  LineDeviceList list;
  EXPECT_EQ(EnumerateLineDevices(list, tapi, boxes), 0);
  EXPECT_EQ(tapi.capsSizes, (std::vector<std::uint32_t>{236, 600}));
  EXPECT_EQ(Summary(list), (std::vector<Listed>{{0, "Modem"}}));
}

TEST(EnumerateLineDevices, NoServiceGivesAnEmptyListAndNoMessage) {
  FakeTelephony tapi;
  tapi.initResult = kLineErrNoDevice;
  tapi.lines = {{"Modem"}};
  RecordingMessageBox boxes;
  LineDeviceList list;
  list.push_back(std::make_unique<LineDevice>(0, 0, "old", "MODEM"));
  EXPECT_EQ(EnumerateLineDevices(list, tapi, boxes), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(boxes.shown.empty());
  // Initialize failed, so there is no handle to give back.
  EXPECT_EQ(tapi.shutdowns, 0);
}

// The first case fails in the device query. In the second the needed size exceeds the
// enumeration's 16 MiB limit, so the block is refused without an attempt to allocate it. "Never"
// stands behind the broken line to show that the loop stops there, and the service must still be
// shut down once.
TEST(EnumerateLineDevices, FailuresStopWithAMessageAndKeepEarlierDevices) {
  struct Case {
    FakeLine broken;
    const char* message;
  } cases[] = {
      {{"Broken", kLineMediaModeDataModem, true}, "ERROR: Could not get device properties"},
      {{"Huge", kLineMediaModeDataModem, false, 0xF0000000u}, "ERROR: Allocation failed for Line Devices"},
  };
  for (const auto& c : cases) {
    FakeTelephony tapi;
    tapi.lines = {{"First"}, c.broken, {"Never"}};
    RecordingMessageBox boxes;
    LineDeviceList list;
    EXPECT_EQ(EnumerateLineDevices(list, tapi, boxes), 1);
    EXPECT_EQ(Summary(list), (std::vector<Listed>{{0, "First"}}));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(tapi.shutdowns, 1);
  }
}

TEST(EnumerateLineDevices, ReEnumerationDropsDevicesThatDisappeared) {
  FakeTelephony tapi;
  tapi.lines = {{"A"}, {"B"}};
  RecordingMessageBox boxes;
  LineDeviceList list;
  EnumerateLineDevices(list, tapi, boxes);
  tapi.lines = {{"B"}};
  EnumerateLineDevices(list, tapi, boxes);
  EXPECT_EQ(Summary(list), (std::vector<Listed>{{0, "B"}}));
}

// Each device's kind is the service's answer; one it does not know is none.
TEST(EnumerateLineDevices, TakesEachDevicesKind) {
  // Answers LineKind from `kinds` and leaves the rest to the wrapped fake. The vector is indexed
  // by device number, so the voice line needs an entry too, although it is never listed; a missing
  // entry would make at() throw.
  struct KindedTelephony final : testing::ForwardingTelephony {
    using ForwardingTelephony::ForwardingTelephony;
    std::string LineKind(std::uint32_t device) override { return kinds.at(device); }
    std::vector<std::string> kinds;
  };
  FakeTelephony tapi;
  tapi.lines = {{"Stick"}, {"Modem"}, {"Voice", 4}, {"Phone"}, {"Other"}};
  KindedTelephony kinded(tapi);
  kinded.kinds = {"mobile", "", "mobile", "MOBILE", "satellite"};
  RecordingMessageBox boxes;
  LineDeviceList list;
  ASSERT_EQ(EnumerateLineDevices(list, kinded, boxes), 0);
  std::vector<std::pair<std::string, std::string>> kinds;
  for (const auto& d : list) kinds.push_back({d->name, d->kind});
  EXPECT_EQ(kinds, (std::vector<std::pair<std::string, std::string>>{
                       {"Stick", "mobile"}, {"Modem", ""}, {"Phone", "mobile"}, {"Other", ""}}));
  EXPECT_TRUE(list[0]->IsMobile());
  EXPECT_FALSE(list[1]->IsMobile());
}

TEST(EnumerateLineDevices, ListsTheEmulatedHandheldsDataModemLines) {
  auto hive = MakeMemoryRegistryHive();
  std::vector<std::string> warnings;
  EmulatorConfig cfg = EmulatorConfig::Parse("[Line 0]\nName=Modem A\n[Line 1]\nMediaModes=2\n[Line 2]\nName=\n",
                                             "emulator.ini", warnings);
  EmulatedTelephony tapi(cfg, *hive);
  RecordingMessageBox boxes;
  LineDeviceList list;
  ASSERT_EQ(EnumerateLineDevices(list, tapi, boxes), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, "Modem A");
  EXPECT_EQ(list[1]->deviceIndex, 2);
  EXPECT_EQ(list[1]->name, "Line 2");
  EXPECT_EQ(list[1]->version, kTapiVersion2_0);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace corvane
