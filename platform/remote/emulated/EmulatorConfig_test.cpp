/*
 * Checks how the text of emulator.ini becomes an EmulatorConfig. Some tests go through Load with a
 * temporary directory as the device root, the others hand text straight to Parse and inspect the
 * warnings it collects. Each looks at the fields that were set as well as at those that must keep
 * their defaults, since a value that is absent or refused leaves the field as it was. The number
 * and VPN lookups are exercised on the same parsed objects.
 */
#include "platform/remote/emulated/EmulatorConfig.h"

#include <gtest/gtest.h>

#include "platform/remote/TelephonyService.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(EmulatorConfig, WithoutAFileTheHandheldHasOneModemAndAcceptsEverything) {
  testing::TempDir dir;
  EmulatorConfig cfg = EmulatorConfig::Load(DeviceRoot(dir.path()));
  ASSERT_EQ(cfg.lines.size(), 1u);
  EXPECT_EQ(cfg.lines[0].name, "Hayes Compatible on COM1:");
  EXPECT_EQ(cfg.lines[0].mediaModes, 16u);
  EXPECT_EQ(cfg.lines[0].version, 0x00020000u);
  EXPECT_FALSE(cfg.accounts);
  EXPECT_EQ(cfg.RuleFor("5551234"), nullptr);
  EXPECT_EQ(cfg.VpnResultFor("10.0.0.1"), 0u);
  EXPECT_EQ(cfg.stepMs, 400u);
  EXPECT_EQ(cfg.dialMs, 2000u);
  EXPECT_EQ(cfg.authMs, 800u);
  EXPECT_EQ(cfg.version.platformId, 3u);
  EXPECT_EQ(cfg.oemCodePage, 437u);
  EXPECT_EQ(cfg.ansiCodePage, 1252u);
}

TEST(EmulatorConfig, ReadsEverySectionOfTheFile) {
  testing::TempDir dir;
  // The device path \Windows\emulator.ini maps to Windows/emulator.ini below the root.
  dir.Write("Windows/emulator.ini",
            "; comment\r\n[Line 1]\r\nName=Second\r\n[Line 0]\r\nName=First\r\nConfig= a=b \r\n"
            "[Timing]\r\nStepMs=5\r\n[Number 1234]\r\nResult=676\r\n[Number 34]\r\nDropAfter=7\r\n"
            "[Accounts]\r\nann smith = pass word\r\n[Vpn]\r\nResult=678\r\n[Vpn 10.0.0.1]\r\nResult=connect\r\n"
            "[Version]\r\nMajor=5\r\nMinor=1\r\nBuild=42\r\nServicePack=SP 2\r\n[Locale]\r\nOemCodePage=850\r\n");
  EmulatorConfig cfg = EmulatorConfig::Load(DeviceRoot(dir.path()));
  ASSERT_EQ(cfg.lines.size(), 2u);
  EXPECT_EQ(cfg.lines[0].name, "First");
  // The line is cut at its first equals sign and the blanks around the value go, so "Config= a=b "
  // yields "a=b".
  EXPECT_EQ(cfg.lines[0].config, "a=b");
  EXPECT_EQ(cfg.lines[1].name, "Second");
  EXPECT_EQ(cfg.stepMs, 5u);
  // The longest matching ending wins; other characters of the number are ignored.
  ASSERT_NE(cfg.RuleFor("+1 (555) 1234"), nullptr);
  // The digits are 15551234, which end in both 1234 and 34; the four-digit rule wins and gives
  // 676.
  EXPECT_EQ(cfg.RuleFor("+1 (555) 1234")->result, 676u);
  // That rule has no FailAt, so FailState has to derive the state from the result.
  EXPECT_EQ(cfg.RuleFor("+1 (555) 1234")->FailState(), 2u);
  // 9934 ends in 34 but not in 1234, so the shorter rule applies.
  EXPECT_EQ(cfg.RuleFor("9934")->dropAfterSeconds, 7u);
  // A number shorter than a rule's digits does not match it, even though 3 begins the rule 34.
  EXPECT_EQ(cfg.RuleFor("3"), nullptr);
  EXPECT_EQ(cfg.accounts->at("ann smith"), "pass word");
  EXPECT_EQ(cfg.VpnResultFor("10.0.0.1"), 0u);
  EXPECT_EQ(cfg.VpnResultFor("10.0.0.2"), 678u);
  EXPECT_EQ(cfg.version.major, 5u);
  EXPECT_EQ(cfg.version.build, 42u);
  EXPECT_EQ(cfg.version.servicePack, "SP 2");
  EXPECT_EQ(cfg.oemCodePage, 850u);
  // [Locale] set only the OEM code page; the ANSI one keeps its default.
  EXPECT_EQ(cfg.ansiCodePage, 1252u);
}

TEST(EmulatorConfig, MobileLinesAndTheirNetwork) {
  std::vector<std::string> warnings;
  // The trailing numbers count the lines of the text; the warnings expected below depend on them,
  // so adding a line shifts them.
  EmulatorConfig cfg = EmulatorConfig::Parse(
      "[Line 0]\nName=Modem\nKind=modem\n"                                          // 1-3
      "[Line 1]\nName=LTE\nkind=Mobile\n"                                           // 4-6
      "[Line 2]\nName=Odd\nKind=satellite\n"                                        // 7-9
      "[Mobile]\n"                                                                  // 10
      "Pin=0042\nSim=PUK\nRegistration=Searching\nSearchMs=90000\n"                 // 11-14
      "Operator= Roam Mobile \nTechnology=umts\nSignal=99\nApn=internet.example\n"  // 15-18
      "Sim=maybe\nRegistration=lost\nTechnology=4G\nSignal=32\nColour=red\n",       // 19-23
      "emulator.ini", warnings);
  ASSERT_EQ(cfg.lines.size(), 3u);
  EXPECT_EQ(cfg.lines[0].kind, "");
  EXPECT_EQ(cfg.lines[1].kind, kLineKindMobile);
  EXPECT_EQ(cfg.lines[2].kind, "");
  const EmulatorConfig::Mobile& m = cfg.mobile;
  // The PIN is kept as text, so its leading zeros survive.
  EXPECT_EQ(m.pin, "0042");
  EXPECT_EQ(m.sim, EmulatorConfig::Mobile::Sim::Puk);
  EXPECT_EQ(m.registration, EmulatorConfig::Mobile::Registration::Searching);
  EXPECT_EQ(m.searchMs, 90000u);
  EXPECT_EQ(m.operatorName, "Roam Mobile");
  // The technology is matched in any letter case and stored in the upper-case spelling.
  EXPECT_EQ(m.technology, "UMTS");
  EXPECT_EQ(m.signal, 99u);
  EXPECT_EQ(m.apn, "internet.example");
  std::vector<std::string> lines;
  // Cuts each warning at its first colon followed by a blank, leaving "FILE:LINE", so the wording
  // of the reasons may change freely.
  for (const std::string& w : warnings) lines.push_back(w.substr(0, w.find(": ")));
  EXPECT_EQ(lines, (std::vector<std::string>{"emulator.ini:9", "emulator.ini:19", "emulator.ini:20", "emulator.ini:21",
                                             "emulator.ini:22", "emulator.ini:23"}));

  // Without the section: a SIM without PIN, at home, on a good LTE network that takes any APN.
  const EmulatorConfig::Mobile defaults = EmulatorConfig().mobile;
  EXPECT_EQ(defaults.pin, "");
  EXPECT_EQ(defaults.sim, EmulatorConfig::Mobile::Sim::Ready);
  EXPECT_EQ(defaults.registration, EmulatorConfig::Mobile::Registration::Home);
  EXPECT_EQ(defaults.technology, "LTE");
  EXPECT_EQ(defaults.signal, 20u);
  EXPECT_FALSE(defaults.apn);
}

TEST(EmulatorConfig, MalformedLinesAreReportedWithTheirLineAndIgnored) {
  std::vector<std::string> warnings;
  EmulatorConfig cfg = EmulatorConfig::Parse(
      "[Timing]\n"          // 1
      "StepMs=fast\n"       // 2
      "DialMs=10\n"         // 3
      "no equals sign\n"    // 4
      "[Number 12]\n"       // 5
      "Result=599\n"        // 6
      "FailAt=6\n"          // 7
      "Result=680\n"        // 8
      "[Bogus]\n"           // 9
      "Key=1\n"             // 10
      "[Line 3]\n"          // 11
      "Name=unreachable\n", // 12
      "emulator.ini", warnings);
  ASSERT_EQ(warnings.size(), 6u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(warnings[0].rfind("emulator.ini:2: ", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("emulator.ini:4: ", 0), 0u) << warnings[1];
  EXPECT_EQ(warnings[2].rfind("emulator.ini:6: ", 0), 0u) << warnings[2];
  EXPECT_EQ(warnings[3].rfind("emulator.ini:7: ", 0), 0u) << warnings[3];
  EXPECT_EQ(warnings[4].rfind("emulator.ini:9: ", 0), 0u) << warnings[4];
  EXPECT_NE(warnings[5].find("[Line 3]"), std::string::npos) << warnings[5];
  EXPECT_EQ(cfg.stepMs, 400u);
  EXPECT_EQ(cfg.dialMs, 10u);
  ASSERT_NE(cfg.RuleFor("12"), nullptr);
  EXPECT_EQ(cfg.RuleFor("12")->result, 680u);
  EXPECT_TRUE(cfg.lines.empty()) << "no line 0: the device has no reachable line";
}

}  // namespace
}  // namespace corvane
