#include "platform/remote/linux/SerialLines.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(SerialLines, ListsLinksThenTtysThenConfiguredLinesEachOnce) {
  corvane::testing::TempDir dir;
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "ttyS0", "null"}) std::ofstream(dev / n).put('x');
  std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial" / "by-id" / "usb-Acme_Modem_42-if00");
  dir.Write("device/Windows/linux.ini",
            "[Line 2]\nDevice=/dev/ttyS1\n"
            "[Line 1]\nName=Office modem\nDevice=" + (dev / "ttyS0").string() + "\n"
            "[Line 3]\nName=Relative\nDevice=ttyS2\n"
            "[Line 4]\nName=Twice\nDevice=" + (dev / "ttyACM0").string() + "\n");

  auto lines = FindSerialLines(DeviceRoot(dir / "device"), dev);
  std::vector<SerialLine> want{
      {"usb-Acme_Modem_42-if00", dev / "serial" / "by-id" / "usb-Acme_Modem_42-if00"},
      {"ttyACM0", dev / "ttyACM0"},
      {"ttyUSB2", dev / "ttyUSB2"},
      {"ttyUSB10", dev / "ttyUSB10"},
      {"Office modem", dev / "ttyS0"},
      {"/dev/ttyS1", "/dev/ttyS1"},
  };
  EXPECT_EQ(lines, want);
}

TEST(SerialLines, NothingWithoutDevicesOrFile) {
  corvane::testing::TempDir dir;
  EXPECT_TRUE(FindSerialLines(DeviceRoot(dir / "device"), dir / "nodev").empty());
}

}  // namespace
}  // namespace corvane
