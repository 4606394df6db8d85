/*
 * Checks how serial lines are gathered from a device folder and from linux.ini, and how new
 * sections are appended to that file. The tests build a throwaway tree with its own dev folder, a
 * sys folder where UART facts matter, and a device root whose Windows folder holds the ini. The
 * finders take these folders as arguments, so the lists don't depend on the ports of the machine
 * that runs the tests. Expected lists are compared whole, so order, names and empty fields count
 * as much as the devices.
 */
#include "platform/remote/linux/SerialLines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(SerialLines, ListsLinksThenTtysThenConfiguredLinesEachOnce) {
  corvane::testing::TempDir dir;
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  // Plain files will do, since lines are found by name. ttyUSB10 beside ttyUSB2 tells natural
  // order from text order, and ttyS0 and null must not be picked up by themselves.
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

TEST(SerialLines, ASectionOfAListedDeviceGivesItsModemFacts) {
  corvane::testing::TempDir dir;
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  std::ofstream(dev / "ttyUSB0").put('x');
  std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial" / "by-id" / "usb-Quux_LTE-if02");
  // The section names the target while the list holds the link, so the two match only once links
  // are resolved.
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=usb-Quux_LTE-if02\nDevice=" + (dev / "ttyUSB0").string() +
                                            "\nSpeed=57600\nInit=ATZ\nKind=mobile\nModel=LTE 7\n"
                                            "StatusDevice=/dev/ttyUSB2\n"
                                            "[Line 1]\nDevice=/dev/ttyS1\nSpeed=12345\nStatusDevice=ttyS2\n");
  std::vector<SerialLine> want{
      {"usb-Quux_LTE-if02", dev / "serial" / "by-id" / "usb-Quux_LTE-if02", 57600, "ATZ", "mobile", "LTE 7",
       "/dev/ttyUSB2"},
      {"/dev/ttyS1", "/dev/ttyS1"},  // a status port that is no absolute path is ignored
  };
  EXPECT_EQ(FindSerialLines(DeviceRoot(dir / "device"), dev), want);
}

// The ttyS* ports a probe tries besides the dialer's lines: those with a UART
// that are not the console, once.
TEST(SerialLines, ProbeLinesAddTtySPortsWithAUart) {
  corvane::testing::TempDir dir;
  const auto dev = dir / "dev";
  const auto sys = dir / "sys" / "class" / "tty";
  std::filesystem::create_directories(dev);
  // ttyS3 and ttySx get no type file. ttyS3 is still listed because a section names it, while
  // ttySx is left out.
  for (const char* n : {"ttyS10", "ttyS2", "ttyS0", "ttyS1", "ttyS3", "ttySx", "ttyUSB0"})
    std::ofstream(dev / n).put('x');
  dir.Write("sys/class/tty/ttyS0/type", "4\n");
  dir.Write("sys/class/tty/ttyS0/console", "Y\n");  // the console: never written to
  dir.Write("sys/class/tty/ttyS1/type", "0\n");     // no hardware behind it
  dir.Write("sys/class/tty/ttyS2/type", "4\n");
  dir.Write("sys/class/tty/ttyS2/console", "N\n");
  dir.Write("sys/class/tty/ttyS10/type", "16\n");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Desk\nDevice=" + (dev / "ttyS3").string() + "\n");
  // ttyS10 has no console file and passes, so only a "Y" there rules a port out.
  std::vector<SerialLine> want{
      {"ttyUSB0", dev / "ttyUSB0"},
      {"Desk", dev / "ttyS3"},
      {"ttyS2", dev / "ttyS2"},
      {"ttyS10", dev / "ttyS10"},
  };
  EXPECT_EQ(FindProbeLines(DeviceRoot(dir / "device"), dev, dir / "sys"), want);
}

TEST(SerialLines, AddedSectionsLeaveTheFileAsItWasAndAreReadBack) {
  corvane::testing::TempDir dir;
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  std::ofstream(dev / "ttyUSB0").put('x');
  std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial" / "by-id" / "usb-Acme-if00");
  const std::string before = "; the user's own\r\n[Ppp]\r\nLcpEchoInterval=30\r\n[Line 7]\r\nName=Old\r\nDevice=" +
                             (dev / "ttyUSB0").string() + "\r\n[line 9]\r\nName=No device\r\n[Other]\r\nx=1";
  const auto file = dir.Write("device/Windows/linux.ini", before);
  ::chmod(file.c_str(), 0640);
  const DeviceRoot root(dir / "device");

  // The last name holds a line break, and that entry is expected to get no section at all.
  std::vector<SerialLine> lines{
      {"usb-Acme-if00", dev / "serial" / "by-id" / "usb-Acme-if00", 115200, "AT&F&C1&D2", "", "Acme"},  // Line 7's
      {"ttyS0", "/dev/ttyS0", 57600, "ATZ", "mobile", "LTE\n[Line 1]\x01", "/dev/ttyUSB3"},
      {"ttyS4", "/dev/ttyS4"},
      {"bad\nname", "/dev/ttyS5"},
  };
  auto added = AddSerialLineSections(root, lines);
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, (std::vector<std::string>{"", "Line 10", "Line 11", ""}));
  EXPECT_EQ(
      dir.Read("device/Windows/linux.ini"),
      before +
          "\n\n[Line 10]\nName=ttyS0\nDevice=/dev/ttyS0\nSpeed=57600\nInit=ATZ\nKind=mobile\nModel=LTE?[Line 1]?\n"
          "StatusDevice=/dev/ttyUSB3\n\n[Line 11]\nName=ttyS4\nDevice=/dev/ttyS4\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const std::string written = dir.Read("device/Windows/linux.ini");
  EXPECT_EQ(AddSerialLineSections(root, lines), (std::vector<std::string>{"", "", "", ""})) << "nothing twice";
  EXPECT_EQ(dir.Read("device/Windows/linux.ini"), written);

  auto read = ReadConfiguredSerialLines(root);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1], (SerialLine{"ttyS0", "/dev/ttyS0", 57600, "ATZ", "mobile", "LTE?[Line 1]?", "/dev/ttyUSB3"}));
  EXPECT_EQ(read[2], (SerialLine{"ttyS4", "/dev/ttyS4"}));

  // A file that cannot be read is never replaced.
  std::filesystem::create_directories(dir / "blocked/Windows/linux.ini");
  // A directory stands where the file should be, which makes the read fail.
  EXPECT_FALSE(AddSerialLineSections(DeviceRoot(dir / "blocked"), {lines[2]}));

  // A device without a file gets one of its own.
  const DeviceRoot fresh(dir / "fresh");
  // Numbering starts at 0 when there is no section, and no blank line comes before the first one.
  EXPECT_EQ(AddSerialLineSections(fresh, {lines[2]}), (std::vector<std::string>{"Line 0"}));
  EXPECT_EQ(dir.Read("fresh/Windows/linux.ini"), "[Line 0]\nName=ttyS4\nDevice=/dev/ttyS4\n");
}

TEST(SerialLines, NothingWithoutDevicesOrFile) {
  corvane::testing::TempDir dir;
  // Neither the dev folder nor the ini exists, which gives an empty list and no error.
  EXPECT_TRUE(FindSerialLines(DeviceRoot(dir / "device"), dir / "nodev").empty());
}

}  // namespace
}  // namespace corvane
