// Runs the built corvane-ctl's Linux dialing words against a device root in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/remote/linux/SerialPort.h"
#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "platform/system/TextFormat.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "tools/LinuxDialCommands.h"

namespace corvane {
namespace {

using testing::ProgramRun;

// Every run gets its device and its settings folder inside `dir`, so the user's own are left
// alone. Successive calls with the same `dir` share one device: what one run stores, the next one
// reads.
ProgramRun Ctl(const testing::TempDir& dir, std::vector<std::string> args) {
  return testing::RunCtl(dir.path(), std::move(args),
                         {{"CORVANE_ROOT", (dir / "device").string()}, {"XDG_CONFIG_HOME", (dir / "config").string()}});
}

// The PATH that Debian's login gives an ordinary user (ENV_PATH): no /usr/sbin.
constexpr const char* kLoginPath = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";

// Both runs see the same linux.ini. Only device.ini changes between them, so the difference in
// output comes from Kind=linux alone.
TEST(LinuxDialCommands, TapiLinesOnALinuxDeviceListsSerialLines) {
  testing::TempDir dir;
  // A plain empty file stands for the port; listing a configured line has to work although this is
  // no terminal.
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
  // The section gives only Name and Device, so this is the configuration reported for a line that
  // sets no speed of its own.
  EXPECT_NE(run.out.find("\"config\": \"115200,8N1,hardware\""), std::string::npos);
}

// No device.ini is written here, since "probe" has to work on a device of any kind.
TEST(LinuxDialCommands, TapiProbeReportsEachLine) {
  testing::TempDir dir;
  // A regular file cannot be opened as a serial line. It must still be reported, with the reason
  // in "answer" and null for whatever was not learned.
  const auto plain = dir.Write("dev/notatty", "");
  const std::string ini = "[Line 0]\nName=Not a modem\nDevice=" + plain.string() + "\n";
  dir.Write("device/Windows/linux.ini", ini);
  // With --write given, the unchanged linux.ini checked below shows that a line without a modem
  // gets nothing written. The short timeout bounds the wait on a line.
  ProgramRun run = Ctl(dir, {"tapi", "probe", "--timeout-ms", "100", "--write"});
  // A line that holds no modem is a result and not a failure, so the status stays 0.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("{\"name\": \"Not a modem\", \"device\": \"" + plain.string() +
                         "\", \"modem\": false, \"answer\": \"cannot open\", \"speed\": null, \"init\": null, "
                         "\"identity\": null, \"model\": null, \"capabilities\": [], \"kind\": null, "
                         "\"added\": null}"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(dir.Read("device/Windows/linux.ini"), ini);
  // Usage errors give status 2: a timeout that is no number, an option without its value, a flag
  // or an option given twice, and a word the verb does not take.
  for (std::vector<std::string> words : {std::vector<std::string>{"--timeout-ms", "soon"},
                                         {"--total-ms"},
                                         {"--write", "--write"},
                                         {"--timeout-ms", "1", "--timeout-ms", "2"},
                                         {"--json"}}) {
    // The verb goes in front of the case's words, so words[2] in the message below is the first
    // word of the case.
    words.insert(words.begin(), {"tapi", "probe"});
    EXPECT_EQ(Ctl(dir, words).status, 2) << words[2];
  }
  EXPECT_EQ(Ctl(dir, {"tapi", "probe", "--help"}).status, 0);
}

// Modems found on the machine's serial lines (links to the fake modems'
// terminals in a folder standing for /dev) get sections of their own.
TEST(LinuxDialCommands, TapiProbeWriteAddsSectionsForNewModemsOnly) {
  testing::TempDir dir;
  // The test doubles are built beside the folder of the programs: for <build>/bin this gives
  // <build>/tests/testdoubles.
  const auto doubles = testing::BuildBinDir().parent_path() / "tests" / "testdoubles";
  ASSERT_TRUE(std::filesystem::exists(doubles / "fake_modem")) << "the fake modem is not built in " << doubles;
  const std::string fake = (doubles / "fake_modem").string();
  using corvane::testing::FakeModemProcess;
  // Each fake modem plays one outcome: two new modems of different kinds, one that linux.ini
  // already names, one that never answers, one that answers like a login prompt, and one whose
  // line is locked.
  FakeModemProcess mobile({"--ati", "Quux LTE", "--gmm", "LTE 7", "--gcap", "+GCAP: +CGSM,+DS,+ES"}, dir / "mobile.log",
                          fake);
  FakeModemProcess landline({"--gcap", "+GCAP: +MS,+DS"}, dir / "landline.log", fake);
  FakeModemProcess configured({}, dir / "configured.log", fake);
  FakeModemProcess silent({"--init-reply", "silence"}, dir / "silent.log", fake);
  FakeModemProcess prompt({"--init-reply", "login:"}, dir / "prompt.log", fake);
  FakeModemProcess locked({}, dir / "locked.log", fake);
  // The links below point at these paths, so the test stops here if one is empty.
  for (auto* m : {&mobile, &landline, &configured, &silent, &prompt, &locked}) ASSERT_FALSE(m->Path().empty());
  const auto dev = dir / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  std::filesystem::create_symlink(mobile.Path(), dev / "ttyUSB0");
  // The mobile modem can be reached by two names, as ttyUSB0 and through by-id. It has to count as
  // one line under its by-id name; a second section for ttyUSB0 would break the exact comparison
  // of linux.ini below.
  std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial" / "by-id" / "usb-Quux_LTE_7-if02");
  std::filesystem::create_symlink(landline.Path(), dev / "ttyS0");
  std::filesystem::create_symlink(silent.Path(), dev / "ttyACM0");
  std::filesystem::create_symlink(prompt.Path(), dev / "ttyUSB1");
  std::filesystem::create_symlink(locked.Path(), dev / "ttyUSB2");
  // TapiProbe takes the folder standing for /sys as an argument, and ttyS0 gets its type file
  // there. The USB and ACM names have none and are reported all the same.
  dir.Write("sys/class/tty/ttyS0/type", "4\n");
  std::filesystem::create_directories(dir / "lock");
  // The lock file holds the process id in ten columns and a newline, so 4321 is written after six
  // spaces. The parent's id is used because it belongs to a running process other than this one,
  // which makes the line count as held by somebody else.
  dir.Write("lock/" + SerialPort::LockFileFor(locked.Path(), "").filename().string(),
            Format("%10d\n", static_cast<int>(::getppid())));
  // The file is awkward on purpose: its lines end in CRLF, the last one has no line end, and the
  // only line section is number 4. New sections must be numbered from 5 although 0 to 3 are free.
  const std::string before = "[Line 4]\r\nName=Desk\r\nDevice=" + configured.Path() + "\r\n[Ppp]\r\nLcpEchoInterval=30";
  dir.Write("device/Windows/linux.ini", before);
  // TapiProbe is called in this process because the folders for /dev, /sys and the locks are
  // passed to it directly.
  const DeviceRoot root(dir / "device");

  ProbeOptions options;
  options.portMs = 300;
  options.answerMs = 100;
  options.lockDir = dir / "lock";
  std::string json, error;
  // The status is 0 although the silent, prompting and locked lines turned out not to be usable
  // modems.
  ASSERT_EQ(ctl::TapiProbe(root, options, true, dev, dir / "sys", json, error), 0) << error;
  const std::string byId = (dev / "serial" / "by-id" / "usb-Quux_LTE_7-if02").string();
  // Each text is searched for on its own, so the order of the lines in the report is not checked.
  // "added" names the new section for the two new modems and is null for Desk, which answers as a
  // modem but is configured already.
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
  // The old text must survive byte for byte, CRLF included. Of the two newlines after it, the
  // first ends the unfinished last line and the second leaves a blank line before the section.
  // Kind and Model are written for the mobile modem only; ttyS0, reported as kind "modem" with a
  // null model, gets neither.
  EXPECT_EQ(written, before + "\n\n[Line 5]\nName=usb-Quux_LTE_7-if02\nDevice=" + byId +
                         "\nSpeed=115200\nInit=AT&F&C1&D2\nKind=mobile\nModel=LTE 7\n"
                         "\n[Line 6]\nName=ttyS0\nDevice=" +
                         (dev / "ttyS0").string() + "\nSpeed=115200\nInit=AT&F&C1&D2\n");
  EXPECT_TRUE(testing::FileLines(dir / "locked.log").empty()) << "nothing sent to a line another process holds";

  // The same modems again: nothing added, nothing changed.
  ASSERT_EQ(ctl::TapiProbe(root, options, true, dev, dir / "sys", json, error), 0) << error;
  // The first run's sections now name both devices, so neither modem is new any more. Without this
  // check a repeated probe could pile up duplicate sections.
  EXPECT_EQ(json.find("\"added\": \"Line"), std::string::npos) << json;
  EXPECT_EQ(dir.Read("device/Windows/linux.ini"), written);
  // The lines the dialer lists now carry what was found.
  std::vector<SerialLine> listed = FindSerialLines(root, dev);
  // The next line reads listed[0], so an empty list has to stop the test here.
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], (SerialLine{"usb-Quux_LTE_7-if02", byId, 115200, "AT&F&C1&D2", "mobile", "LTE 7"}));
}

TEST(LinuxDialCommands, RasDoctorExplainsWhatIsMissing) {
  // The test expects both the kernel and the /dev/ppp entries to be reported as lacking, so either
  // one being present on the machine rules it out.
  if (std::filesystem::exists("/dev/ppp") || std::filesystem::exists("/sys/module/ppp_generic"))
    GTEST_SKIP() << "this machine has PPP";
  testing::TempDir dir;
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  ProgramRun run = Ctl(dir, {"ras", "doctor"});
  // Status 1 means that something is still needed: the details go to standard output and the
  // summary to standard error. Words the verb does not know give 2 instead, as the last check
  // shows.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("MISSING kernel PPP: the kernel lacks PPP support"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MISSING /dev/ppp"), std::string::npos);
  EXPECT_NE(run.err.find("missing for real dialling"), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "--help"}).status, 0);
  EXPECT_EQ(Ctl(dir, {"ras", "doctor", "now"}).status, 2);
}

TEST(LinuxDialCommands, RasDoctorFindsPppdWhereLinuxIniSaysWithTheLoginsPath) {
  testing::TempDir dir;
  dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
  dir.Write("sbin/pppd", "#!/bin/sh\n");
  // owner_all sets the mode to 0700, which makes the script executable for its owner.
  std::filesystem::permissions(dir / "sbin/pppd", std::filesystem::perms::owner_all);
  dir.Write("device/Windows/linux.ini", "[Ppp]\nProgramDir=" + (dir / "sbin").string() + "\n");
  // The PATH given here does not contain this sbin folder, so only ProgramDir in linux.ini can
  // lead to this pppd.
  ProgramRun run = testing::RunCtl(dir.path(), {"ras", "doctor"},
                                   {{"CORVANE_ROOT", (dir / "device").string()}, {"PATH", kLoginPath}});
  // The exit status is not checked, because it also depends on whether the machine running the
  // test has PPP.
  EXPECT_NE(run.out.find("ok      pppd: runs as " + (dir / "sbin/pppd").string() + "\n"), std::string::npos) << run.out;
}

// One temporary folder is used throughout, so each step builds on the registry values and the
// peers files left by the steps before it.
TEST(LinuxDialCommands, LinuxInstallWritesThePeersFilesOfThePolicy) {
  testing::TempDir dir;
  ProgramRun run = Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + (dir / "ppp/peers/corvane").string()), std::string::npos) << run.out;
  EXPECT_NE(dir.Read("ppp/peers/corvane").find("plugin passwordfd.so"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane-tunnel")) << "no device, no tunnel";

  // The tunnel's policy lives in the device's registry: Enabled and ServerIp are stored by
  // separate runs, and the next install reads them.
  ASSERT_EQ(Ctl(dir, {"reg", "set", "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn", "Enabled", "yes"}).status, 0);
  ASSERT_EQ(Ctl(dir, {"reg", "set", "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn", "ServerIp", "169.254.0.1"})
                .status,
            0);
  run = Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("the tunnel to 169.254.0.1"), std::string::npos) << run.out;
  // The client as found on PATH when it is there.
  EXPECT_NE(dir.Read("ppp/peers/corvane-tunnel").find("pptp 169.254.0.1 --nolaunchpppd\"\n"), std::string::npos);
  // A value with a shell character is refused wherever it comes from, but the status tells the
  // source: 2 for an argument, and 1 below for the device's registry.
  EXPECT_EQ(Ctl(dir, {"linux", "install", "--ppp-dir", (dir / "ppp").string(), "--pptp", "/x;reboot"}).status, 2);

  // "reg set" stores the text as it is and succeeds; the host name is judged only when install
  // reads it.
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
  // Maps each name in a folder to "link" or to its size, without following links. Two equal
  // listings mean that no entry was made, removed, replaced by a link or resized. A rewrite of the
  // same length would not show, which is why the hive's bytes are compared separately below.
  auto listing = [](const std::filesystem::path& folder) {
    std::map<std::string, std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      // With an error code, file_size gives a value instead of throwing for an entry that has no
      // size, such as a folder.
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
    // Not even the file that needs no tunnel is written, so the refusal comes before the first
    // write.
    EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane"));
  }
  // The server from the arguments: the device is not read at all.
  ProgramRun run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp, "--tunnel", "169.254.9.9"});
  // The device still holds the links from the loop's last turn, which made install fail there;
  // success now shows that the device was left out.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.Read("ppp/peers/corvane-tunnel").find(" 169.254.9.9 --nolaunchpppd"), std::string::npos);
  run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp, "--no-tunnel"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The run before wrote this file, so --no-tunnel has to remove an existing one and not merely
  // skip writing it.
  EXPECT_FALSE(std::filesystem::exists(dir / "ppp/peers/corvane-tunnel"));
  for (std::vector<std::string> words : {std::vector<std::string>{"--tunnel", "a;reboot"},
                                         {"--tunnel", "169.254.9.9", "--no-tunnel"},
                                         {"--no-tunnel", "--no-tunnel"},
                                         {"--tunnel"}}) {
    words.insert(words.begin(), {"linux", "install", "--ppp-dir", ppp});
    // Four words were put in front, so words[4] is the first word of the case.
    EXPECT_EQ(Ctl(dir, words).status, 2) << words[4];
  }

  // A real hive whose lock name is a link: read, and the link left alone.
  const std::string vpn = "software\\Nomra\\NomraDialer\\raspref.ini\\Vpn";
  // The first server holds an escape sequence, a bell and a newline. They must come out as the
  // visible texts \x1b, \x07 and \x0a, the last directly followed by the "b" of the value, so that
  // a terminal acts on none of them.
  struct Case {
    const char* server;
    int status;
    const char* said;
  } cases[] = {
      {"a\x1b]0;owned\x07\nb", 1, "not a host name or address: \"a\\x1b]0;owned\\x07\\x0ab\"\n"},
      {"169.254.0.1", 0, "the tunnel to 169.254.0.1"},
  };
  for (const Case& c : cases) {
    // A fresh device for each case: the two "reg set" runs make a real hive, and only then is its
    // lock name replaced by a link.
    std::filesystem::remove_all(dir / "device");
    ASSERT_EQ(Ctl(dir, {"reg", "set", vpn, "Enabled", "yes"}).status, 0);
    ASSERT_EQ(Ctl(dir, {"reg", "set", vpn, "ServerIp", c.server}).status, 0);
    std::filesystem::remove(dir / "device/registry.hive.lock");
    // The link's target does not exist, so creating the lock file through it would leave made.lock
    // in the outside folder.
    std::filesystem::create_symlink(outside / "made.lock", dir / "device/registry.hive.lock");
    const auto device = listing(dir / "device");
    const std::string hive = dir.Read("device/registry.hive");
    run = Ctl(dir, {"linux", "install", "--ppp-dir", ppp});
    EXPECT_EQ(run.status, c.status) << run.err;
    // The refusal and the success message may go to different streams, so both are searched
    // together.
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
  // pppd where the device's linux.ini says, which the login's PATH lacks.
  dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Test modem\nDevice=" + modem.Path() +
                                            "\n[Ppp]\nProgramDir=" + (dir / "sbin").string() + "\n");
  ASSERT_EQ(Ctl(dir, {"ras", "new-entry", "Net", "--device", "Test modem", "--phone", "5550100"}).status, 0);
  // The sbin folder with pppd is made only afterwards, so this refusal rests on the words alone.
  EXPECT_EQ(Ctl(dir, {"ras", "dial", "Net", "--password", "secret"}).status, 2) << "never a password argument";

  std::filesystem::create_directories(dir / "sbin");
  std::filesystem::create_symlink(doubles / "fake_pppd", dir / "sbin" / "pppd");
  ProgramRun run = testing::RunCtl(dir.path(), {"ras", "dial", "Net", "--user", "u"},
                                   {{"CORVANE_ROOT", (dir / "device").string()},
                                    {"XDG_CONFIG_HOME", (dir / "config").string()},
                                    {"PATH", kLoginPath},
                                    {"FAKE_PPPD_RECORD", (dir / "pppd.record").string()}});

  ASSERT_EQ(run.status, 0) << run.err;
  // State 0 opens the sequence of notifications and 8192 with error 0 reports the finished
  // connection.
  EXPECT_NE(run.out.find("\"state\": 0, \"stateName\": \"RASCS_OpenPort\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"state\": 8192, \"stateName\": \"RASCS_Connected\", \"error\": 0}"), std::string::npos);
  EXPECT_NE(dir.Read("modem.log").find("AT ATDT5550100"), std::string::npos);
  // pppd must be handed the same terminal the modem was dialled on.
  EXPECT_NE(dir.Read("pppd.record").find("ARG " + modem.Path()), std::string::npos);
  EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n") << "the dial hangs up at its end";

  // The call is in the device's call log, with its modem dialogue and pppd's messages.
  const std::string call = Ctl(dir, {"log", "--call", "-1"}).out;
  // "(user)" marks a call ended by the dialer itself; a call ended by a signal is logged as
  // "(signal)", as a later test checks.
  for (const char* part : {"  Net   5550100  connected (user)  0s", "  > ATDT5550100\n",
                           "\n  pppd: Connect: ", "  -- pppd ended with exit status 5\n"})
    EXPECT_NE(call.find(part), std::string::npos) << part << " in:\n" << call;
  EXPECT_EQ(call.find("secret"), std::string::npos);
}

// A held call on the test modem and the pppd stand-in, started from the
// built corvane-ctl, with what a test needs to see it end.
class HeldLinuxCall {
 public:
  // Prepares the device and starts the fake modem, but dials nothing yet. `dir` is kept by
  // reference, so it must outlive this object: declare it first.
  explicit HeldLinuxCall(const testing::TempDir& dir, std::vector<std::string> modemOptions = {}) : dir_(dir) {
    const auto doubles = testing::BuildBinDir().parent_path() / "tests" / "testdoubles";
    modem_ = std::make_unique<corvane::testing::FakeModemProcess>(std::move(modemOptions), dir / "modem.log",
                                                                  (doubles / "fake_modem").string());
    dir.Write("device/Windows/device.ini", "[Device]\nKind=linux\n");
    dir.Write("device/Windows/linux.ini", "[Line 0]\nName=Test modem\nDevice=" + modem_->Path() +
                                              "\n[Ppp]\nProgramDir=" + (dir / "sbin").string() + "\n");
    std::filesystem::create_directories(dir / "sbin");
    std::filesystem::create_symlink(doubles / "fake_pppd", dir / "sbin" / "pppd");
  }
  testing::EnvChanges Env() const {
    return {{"CORVANE_ROOT", (dir_ / "device").string()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"PATH", kLoginPath},
            {"FAKE_PPPD_RECORD", (dir_ / "pppd.record").string()},
            {"FAKE_PPPD_LOCK", LockFile().string()}};
  }
  // Starts "ras dial Net --hold 60" and waits for its connected
  // notification, or with `untilDialled` only for the modem's dial command.
  bool Start(bool untilDialled = false) {
    if (Ctl(dir_, {"ras", "new-entry", "Net", "--device", "Test modem", "--phone", "5550100"}).status != 0)
      return false;
    // "--password -" takes the password from standard input, where "secret" and a newline are
    // supplied, so it never stands among the arguments.
    holder_ = testing::StartProgram(dir_.path(), "hold",
                                    {(testing::BuildBinDir() / "corvane-ctl").string(), "ras", "dial", "Net", "--user",
                                     "u", "--password", "-", "--hold", "60"},
                                    Env(), "secret\n");
    // The wait ends after 10 seconds at the latest, well within the 60 seconds of the hold, so the
    // call is still up when a test goes on.
    return corvane::testing::WaitUntil(
        [&] {
          if (untilDialled) return dir_.Read("modem.log").find("AT ATDT5550100") != std::string::npos;
          // The recorded process id is awaited as well, because PppdRuns would say false without
          // it.
          return dir_.Read("hold.out").find("\"state\": 8192") != std::string::npos && PppdPid() > 0;
        },
        {.boundMs = 10000});
  }
  pid_t HolderPid() const { return holder_.pid; }
  ProgramRun Finish() { return testing::FinishProgram(holder_); }
  pid_t PppdPid() const {
    for (const auto& l : corvane::testing::FileLines(dir_ / "pppd.record"))
      if (l.rfind("PID ", 0) == 0) return static_cast<pid_t>(std::atoi(l.c_str() + 4));
    return 0;
  }
  // Running, and no zombie waiting for a parent that was killed.
  bool PppdRuns() const {
    // Signal 0 sends nothing and only asks whether the process exists. The check for an id above 0
    // comes first because kill with 0 would address the caller's whole process group.
    if (PppdPid() <= 0 || ::kill(PppdPid(), 0) != 0) return false;
    std::ifstream in("/proc/" + std::to_string(PppdPid()) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The line looks like "4321 (pppd) S 1 ...". The name may itself contain spaces or brackets,
    // so the last ")" is searched for, and the state letter stands two places after it. If the
    // process went away in between, the line is empty and the answer is false.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  // The line's UUCP lock in the machine's lock folder.
  std::filesystem::path LockFile() const {
    // Cuts off "/dev/" and turns the remaining slashes into underscores: /dev/pts/7 becomes
    // LCK..pts_7. canonical throws when the terminal no longer exists, so the fake modem has to be
    // running still.
    std::string name = std::filesystem::canonical(modem_->Path()).string().substr(5);
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::path("/run/lock") / ("LCK.." + name);
  }

 private:
  const testing::TempDir& dir_;
  std::unique_ptr<corvane::testing::FakeModemProcess> modem_;
  // Filled by Start; HolderPid and Finish have a meaning only after it succeeded.
  testing::StartedProgram holder_;
};

TEST(LinuxDialCommands, ASignalToAHeldDialEndsTheCall) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TempDir dir;
    HeldLinuxCall call(dir);
    ASSERT_TRUE(call.Start()) << dir.Read("hold.err");
    // The lock must be seen now, or its absence after the hang-up would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(call.LockFile())) << "the dialer's lock, or pppd's when its options say lock";
    ::kill(call.HolderPid(), signal);
    ProgramRun run = call.Finish();
    EXPECT_EQ(run.status, -1) << "ended by the signal, after the hang-up: " << run.err;
    EXPECT_NE(run.err.find("the call was hung up on signal"), std::string::npos) << run.err;
    EXPECT_FALSE(call.PppdRuns()) << "pppd ended";
    EXPECT_FALSE(std::filesystem::exists(call.LockFile())) << "the line's lock removed";
    EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n");
    const std::string logged = Ctl(dir, {"log", "--call", "-1"}).out;
    EXPECT_NE(logged.find("  connected (signal)  "), std::string::npos) << logged;
    // pppd is ended with SIGTERM, number 15, whichever of the three signals reached the dialer.
    EXPECT_NE(logged.find("  pppd: Terminating on signal 15\n"), std::string::npos) << logged;
  }
}

TEST(LinuxDialCommands, ASignalWhileTheModemDialsEndsTheDial) {
  testing::TempDir dir;
  // The modem takes the dial command and never replies, which keeps the dialer waiting at that
  // step.
  HeldLinuxCall call(dir, {"--dial-reply", "silence"});
  // Waiting for the connected state would run into the time limit, so Start returns once the
  // modem's log shows the dial command.
  ASSERT_TRUE(call.Start(true)) << dir.Read("hold.err");
  ::kill(call.HolderPid(), SIGTERM);
  ProgramRun run = call.Finish();
  EXPECT_EQ(run.status, -1) << "ended by the signal, not after the dial timeout: " << run.err;
  EXPECT_FALSE(std::filesystem::exists(call.LockFile())) << "the line's lock removed";
  EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n");
  EXPECT_EQ(call.PppdPid(), 0) << "no pppd was started";
}

// A dialer killed outright leaves pppd carrying the link: the next process
// finds the call from pppd's identity, and its hang-up ends pppd and frees
// the line.
TEST(LinuxDialCommands, ALinkWhoseDialerWasKilledIsListedAndHungUp) {
  testing::TempDir dir;
  HeldLinuxCall call(dir);
  ASSERT_TRUE(call.Start()) << dir.Read("hold.err");
  ::kill(call.HolderPid(), SIGKILL);
  // Collects the killed dialer, so that it is gone before the next process looks for the call.
  // SIGKILL cannot be caught, so the dialer had no chance to hang up.
  call.Finish();
  ASSERT_TRUE(call.PppdRuns()) << "pppd outlives its dialer";

  ProgramRun listed = Ctl(dir, {"ras", "connections"});
  const std::size_t at = listed.out.find("\"handle\": ");
  ASSERT_NE(at, std::string::npos) << "the call is listed while its pppd runs: " << listed.out;
  EXPECT_NE(listed.out.find("\"state\": 8192"), std::string::npos) << listed.out;
  // The searched text is 10 characters long, so the number starts at `at` + 10; atoi stops at the
  // first character that is no digit.
  const std::string handle = std::to_string(std::atoi(listed.out.c_str() + at + 10));

  // The call's own environment is used, so this process has the same pppd folder and lock settings
  // as the dialer that was killed.
  ProgramRun hangup = testing::RunCtl(dir.path(), {"ras", "hangup", handle}, call.Env());
  EXPECT_EQ(hangup.status, 0) << hangup.err;
  EXPECT_FALSE(call.PppdRuns()) << "pppd ended";
  EXPECT_FALSE(std::filesystem::exists(call.LockFile())) << "the line's lock removed";
  EXPECT_EQ(Ctl(dir, {"ras", "connections"}).out, "[]\n");
}

}  // namespace
}  // namespace corvane
