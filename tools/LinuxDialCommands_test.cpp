// Runs the built corvane-ctl's Linux dialing words against a device root in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/remote/linux/SerialPort.h"
#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "platform/system/TextFormat.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "tools/LinuxDialCommands.h"

namespace corvane {
namespace {

using testing::ProgramRun;

ProgramRun Ctl(const testing::TempDir& dir, std::vector<std::string> args) {
  return testing::RunCtl(dir.path(), std::move(args),
                         {{"CORVANE_ROOT", (dir / "device").string()}, {"XDG_CONFIG_HOME", (dir / "config").string()}});
}

TEST(LinuxDialCommands, TapiLinesOnALinuxDeviceListsSerialLines) {
  testing::TempDir dir;
  const auto tty = dir.Write("dev/ttyS4", "");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Desk modem\nDevice=" + tty.string() + "\n");
  ProgramRun emulated = Ctl(dir, {"tapi", "lines"});
  ASSERT_EQ(emulated.status, 0);
  EXPECT_EQ(emulated.out.find("Desk modem"), std::string::npos) << "without device.ini the emulator's lines";

  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  ProgramRun run = Ctl(dir, {"tapi", "lines"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"index\": "), std::string::npos);
  EXPECT_NE(run.out.find("\"name\": \"Desk modem\", \"device\": \"" + tty.string() + "\", \"mediaModes\": 16"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"config\": \"115200,8N1,hardware\""), std::string::npos);
}

TEST(LinuxDialCommands, TapiProbeReportsEachLine) {
  testing::TempDir dir;
  const auto plain = dir.Write("dev/notatty", "");
  const std::string ini = "[Line 0]\nName=Not a modem\nDevice=" + plain.string() + "\n";
  dir.Write("device/Windows/linux.ini", ini);
  ProgramRun run = Ctl(dir, {"tapi", "probe", "--timeout-ms", "100", "--write"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"name\": \"Not a modem\", \"device\": \"" + plain.string() +
                         "\", \"modem\": false, \"answer\": \"cannot open\", \"speed\": null, \"init\": null, "
                         "\"identity\": null, \"model\": null, \"capabilities\": [], \"kind\": null, "
                         "\"added\": null}"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(dir.Read("device/Windows/linux.ini"), ini);
  for (std::vector<std::string> words : {std::vector<std::string>{"--timeout-ms", "soon"},
                                         {"--total-ms"},
                                         {"--write", "--write"},
                                         {"--timeout-ms", "1", "--timeout-ms", "2"},
                                         {"--json"}}) {
    words.insert(words.begin(), {"tapi", "probe"});
    EXPECT_EQ(Ctl(dir, words).status, 2) << words[2];
  }
  EXPECT_EQ(Ctl(dir, {"tapi", "probe", "--help"}).status, 0);
}

// Modems found on the machine's serial lines (links to the fake modems'
// terminals in a folder standing for /dev) get sections of their own.
TEST(LinuxDialCommands, TapiProbeWriteAddsSectionsForNewModemsOnly) {
  testing::TempDir dir;
  const auto doubles = testing::BuildBinDir().parent_path() / "tests" / "testdoubles";
  ASSERT_TRUE(std::filesystem::exists(doubles / "fake_modem")) << "the fake modem is not built in " << doubles;
  const std::string fake = (doubles / "fake_modem").string();
  using corvane::testing::FakeModemProcess;
  FakeModemProcess mobile({"--ati", "Quux LTE", "--gmm", "LTE 7", "--gcap", "+GCAP: +CGSM,+DS,+ES"}, dir / "mobile.log",
                          fake);
  FakeModemProcess landline({"--gcap", "+GCAP: +MS,+DS"}, dir / "landline.log", fake);
  FakeModemProcess configured({}, dir / "configured.log", fake);
  FakeModemProcess silent({"--init-reply", "silence"}, dir / "silent.log", fake);
  FakeModemProcess prompt({"--init-reply", "login:"}, dir / "prompt.log", fake);
  FakeModemProcess locked({}, dir / "locked.log", fake);
  for (auto* m : {&mobile, &landline, &configured, &silent, &prompt, &locked}) ASSERT_FALSE(m->Path().empty());
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  std::filesystem::create_symlink(mobile.Path(), dev / "ttyUSB0");
  std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial" / "by-id" / "usb-Quux_LTE_7-if02");
  std::filesystem::create_symlink(landline.Path(), dev / "ttyS0");
  std::filesystem::create_symlink(silent.Path(), dev / "ttyACM0");
  std::filesystem::create_symlink(prompt.Path(), dev / "ttyUSB1");
  std::filesystem::create_symlink(locked.Path(), dev / "ttyUSB2");
  dir.Write("sys/class/tty/ttyS0/type", "4\n");
  std::filesystem::create_directories(dir / "lock");
  dir.Write("lock/" + SerialPort::LockFileFor(locked.Path(), "").filename().string(),
            Format("%10d\n", static_cast<int>(::getppid())));
  const std::string before = "[Line 4]\r\nName=Desk\r\nDevice=" + configured.Path() + "\r\n[Ppp]\r\nLcpEchoInterval=30";
  dir.Write("device/Windows/linux.ini", before);
  const DeviceRoot root(dir / "device");

  ProbeOptions options;
  options.portMs = 300;
  options.answerMs = 100;
  options.lockDir = dir / "lock";
  std::string json, error;
  ASSERT_EQ(ctl::TapiProbe(root, options, true, dev, dir / "sys", json, error), 0) << error;
  const std::string byId = (dev / "serial" / "by-id" / "usb-Quux_LTE_7-if02").string();
  for (const std::string& want : {
           "{\"name\": \"usb-Quux_LTE_7-if02\", \"device\": \"" + byId +
               "\", \"modem\": true, \"answer\": \"OK\", \"speed\": 115200, \"init\": \"AT&F&C1&D2\", "
               "\"identity\": \"Quux LTE\", \"model\": \"LTE 7\", \"capabilities\": [\"+CGSM\", \"+DS\", \"+ES\"], "
               "\"kind\": \"mobile\", \"added\": \"Line 5\"}",
           std::string("{\"name\": \"ttyACM0\", \"device\": \"") + (dev / "ttyACM0").string() +
               "\", \"modem\": false, \"answer\": \"silent\", \"speed\": null,",
           std::string("\"name\": \"ttyUSB1\", \"device\": \"") + (dev / "ttyUSB1").string() +
               "\", \"modem\": false, \"answer\": \"unexpected answer\"",
           std::string("\"name\": \"ttyUSB2\", \"device\": \"") + (dev / "ttyUSB2").string() +
               "\", \"modem\": false, \"answer\": \"in use\"",
           "\"name\": \"Desk\", \"device\": \"" + configured.Path() +
               "\", \"modem\": true, \"answer\": \"OK\", \"speed\": 115200, \"init\": \"AT&F&C1&D2\", "
               "\"identity\": null, \"model\": null, \"capabilities\": [], \"kind\": \"modem\", \"added\": null}",
           std::string("\"name\": \"ttyS0\", \"device\": \"") + (dev / "ttyS0").string() +
               "\", \"modem\": true, \"answer\": \"OK\", \"speed\": 115200, \"init\": \"AT&F&C1&D2\", "
               "\"identity\": null, \"model\": null, \"capabilities\": [\"+MS\", \"+DS\"], \"kind\": \"modem\", "
               "\"added\": \"Line 6\"}",
       }) {
    EXPECT_NE(json.find(want), std::string::npos) << want << "\n" << json;
  }
  const std::string written = dir.Read("device/Windows/linux.ini");
  EXPECT_EQ(written, before + "\n\n[Line 5]\nName=usb-Quux_LTE_7-if02\nDevice=" + byId +
                         "\nSpeed=115200\nInit=AT&F&C1&D2\nKind=mobile\nModel=LTE 7\n"
                         "\n[Line 6]\nName=ttyS0\nDevice=" +
                         (dev / "ttyS0").string() + "\nSpeed=115200\nInit=AT&F&C1&D2\n");
  EXPECT_TRUE(testing::FileLines(dir / "locked.log").empty()) << "nothing sent to a line another process holds";

  // The same modems again: nothing added, nothing changed.
  ASSERT_EQ(ctl::TapiProbe(root, options, true, dev, dir / "sys", json, error), 0) << error;
  EXPECT_EQ(json.find("\"added\": \"Line"), std::string::npos) << json;
  EXPECT_EQ(dir.Read("device/Windows/linux.ini"), written);
  // The lines the dialer lists now carry what was found.
  std::vector<SerialLine> listed = FindSerialLines(root, dev);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], (SerialLine{"usb-Quux_LTE_7-if02", byId, 115200, "AT&F&C1&D2", "mobile", "LTE 7"}));
}

TEST(LinuxDialCommands, RasDoctorExplainsWhatIsMissing) {
  if (std::filesystem::exists("/dev/ppp") || std::filesystem::exists("/sys/module/ppp_generic"))
    GTEST_SKIP() << "this machine has PPP";
  testing::TempDir dir;
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  ProgramRun run = Ctl(dir, {"ras", "doctor"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("MISSING kernel PPP: the kernel lacks PPP support"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MISSING /dev/ppp"), std::string::npos);
  EXPECT_NE(run.err.find("missing for real dialling"), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "--help"}).status, 0);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "now"}).status, 2);
}

TEST(LinuxDialCommands, LinuxInstallWritesThePeersFilesOfThePolicy) {
  testing::TempDir dir;
  ProgramRun run = Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + (dir / "ppp/peers/corvane").string()), std::string::npos) << run.out;
  EXPECT_NE(dir.Read("ppp/peers/corvane").find("plugin passwordfd.so"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane-tunnel")) << "no device, no tunnel";

  ASSERT_EQ(Ctl(dir, {"reg", "set", "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn", "Enabled", "yes"}).status, 0);
  ASSERT_EQ(Ctl(dir, {"reg", "set", "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn", "ServerIp", "169.254.0.1"})
                .status,
            0);
  run = Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("the tunnel to 169.254.0.1"), std::string::npos) << run.out;
  // The client as found on PATH when it is there.
  EXPECT_NE(dir.Read("ppp/peers/corvane-tunnel").find("pptp 169.254.0.1 --nolaunchpppd\"\n"), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string(), "--pptp", "/x;reboot"}).status, 2);

  ASSERT_EQ(Ctl(dir, {"reg", "set", "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn", "ServerIp", "a;reboot"})
                .status,
            0);
  EXPECT_EQ(Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string()}).status, 1);
  EXPECT_EQ(Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp/options").string()}).status, 1);
  EXPECT_EQ(Ctl(dir, {"linux", "remove"}).status, 2);
  EXPECT_EQ(Ctl(dir, {"linux", "install", "--help"}).status, 0);
}

// The documented root step reads a user's device: whatever links the user
// placed there, nothing is made, changed or read through them, and a value
// of the device reaches root's terminal escaped.
TEST(LinuxDialCommands, LinuxInstallOnlyReadsTheDeviceAndFollowsNoLink) {
  testing::TempDir dir;
  const std::string ppp = (dir / "ppp").string();
  const auto outside = dir / "outside";
  std::filesystem::create_directories(outside);
  dir.Write("outside/empty", "");
  auto listing = [](const std::filesystem::path& folder) {
    std::map<std::string, std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      std::error_code ec;
      names[e.path().filename().string()] =
          e.is_symlink() ? "link" : std::to_string(std::filesystem::file_size(e.path(), ec));
    }
    return names;
  };

  // Both names of the hive linked out of the device.
  for (const char* target : {"made.hive", "empty"}) {
    SCOPED_TRACE(target);
    std::filesystem::remove_all(dir / "device");
    std::filesystem::create_directories(dir / "device");
    std::filesystem::create_symlink(outside / target, dir / "device/registry.hive");
    std::filesystem::create_symlink(outside / "made.lock", dir / "device/registry.hive.lock");
    const auto before = listing(outside);
    ProgramRun run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find("registry.hive is a symbolic link"), std::string::npos) << run.err;
    EXPECT_EQ(listing(outside), before) << "nothing made or rewritten through the links";
    EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane"));
  }
  // The server from the arguments: the device is not read at all.
  ProgramRun run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp, "--tunnel", "169.254.9.9"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.Read("ppp/peers/corvane-tunnel").find(" 169.254.9.9 --nolaunchpppd"), std::string::npos);
  run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp, "--no-tunnel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane-tunnel"));
  for (std::vector<std::string> words : {std::vector<std::string>{"--tunnel", "a;reboot"},
                                         {"--tunnel", "169.254.9.9", "--no-tunnel"},
                                         {"--no-tunnel", "--no-tunnel"},
                                         {"--tunnel"}}) {
    words.insert(words.begin(), {"linux", "install", "--ppp-dir", ppp});
    EXPECT_EQ(Ctl(dir, words).status, 2) << words[4];
  }

  // A real hive whose lock name is a link: read, and the link left alone.
  const std::string vpn = "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn";
  struct Case {
    const char* server;
    int status;
    const char* said;
  } cases[] = {
      {"a\x1b]0;owned\x07\nb", 1, "not a host name or address: \"a\\x1b]0;owned\\x07\\x0ab\"\n"},
      {"169.254.0.1", 0, "the tunnel to 169.254.0.1"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "device");
    ASSERT_EQ(Ctl(dir, {"reg", "set", vpn, "Enabled", "yes"}).status, 0);
    ASSERT_EQ(Ctl(dir, {"reg", "set", vpn, "ServerIp", c.server}).status, 0);
    std::filesystem::remove(dir / "device/registry.hive.lock");
    std::filesystem::create_symlink(outside / "made.lock", dir / "device/registry.hive.lock");
    const auto device = listing(dir / "device");
    const std::string hive = dir.Read("device/registry.hive");
    run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
    EXPECT_EQ(listing(dir / "device"), device);
    EXPECT_EQ(dir.Read("device/registry.hive"), hive);
    EXPECT_FALSE(std::filesystem::exists(outside / "made.lock"));
  }
}

TEST(LinuxDialCommands, RasDialOnALinuxDeviceDialsTheLineForReal) {
  const auto doubles = testing::BuildBinDir().parent_path() / "tests" / "testdoubles";
  ASSERT_TRUE(std::filesystem::exists(doubles / "fake_modem") && std::filesystem::exists(doubles / "fake_pppd"))
      << "the test doubles of platform_remote_linux_tests are not built in " << doubles;
  testing::TempDir dir;
  corvane::testing::FakeModemProcess modem({}, dir / "modem.log", (doubles / "fake_modem").string());
  ASSERT_FALSE(modem.Path().empty());
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Test modem\nDevice=" + modem.Path() + "\n");
  ASSERT_EQ(Ctl(dir, {"ras", "new-entry", "Net", "--device", "Test modem", "--phone", "5550100"}).status, 0);
  EXPECT_EQ(Ctl(dir, {"ras", "dial", "Net", "--password", "secret"}).status, 2) << "never a password argument";

  std::filesystem::create_directories(dir / "bin");
  std::filesystem::create_symlink(doubles / "fake_pppd", dir / "bin" / "pppd");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
  setenv("FAKE_PPPD_RECORD", (dir / "pppd.record").c_str(), 1);
  ProgramRun run = Ctl(dir, {"ras", "dial", "Net", "--user", "u"});
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("FAKE_PPPD_RECORD");

  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"state\": 0, \"stateName\": \"RASCS_OpenPort\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"state\": 8192, \"stateName\": \"RASCS_Connected\", \"error\": 0}"), std::string::npos);
  EXPECT_NE(dir.Read("modem.log").find("AT ATDT5550100"), std::string::npos);
  EXPECT_NE(dir.Read("pppd.record").find("ARG " + modem.Path()), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n") << "the dial hangs up at its end";
}

}  // namespace
}  // namespace corvane
