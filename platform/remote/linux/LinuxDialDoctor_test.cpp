#include "platform/remote/linux/LinuxDialDoctor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/remote/linux/PppdPeers.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

const DialCheck& Find(const std::vector<DialCheck>& checks, const std::string& name) {
  auto it = std::find_if(checks.begin(), checks.end(), [&](const DialCheck& c) { return c.name == name; });
  if (it == checks.end()) throw std::runtime_error("no check " + name);
  return *it;
}

TEST(LinuxDialDoctor, MachineWithoutPppSaysWhatIsMissing) {
  corvane::testing::TempDir dir;
  DialCheckPaths paths;
  paths.procDevices = dir.Write("proc/devices", "Character devices:\n  1 mem\n  4 tty\n");
  paths.sysModules = dir / "sys/module";
  paths.devPpp = dir / "dev/ppp";
  paths.pppOptions = dir.Write("etc/ppp/options", "# defaults\nasyncmap 0\nauth\n");
  paths.pluginDirs = {dir / "lib/pppd"};
  paths.pppdProgram = "corvane-no-such-pppd";
  paths.pptpProgram = "corvane-no-such-pptp";
  paths.sbinDirs = {dir / "sbin"};
  const auto ttyPath = dir.Write("dev/ttyUSB0", "");
  ::chmod(ttyPath.c_str(), 0);
  auto checks = RunDialChecks({{"ttyUSB0", ttyPath}}, paths);

  EXPECT_FALSE(Find(checks, "kernel PPP").ok);
  EXPECT_NE(Find(checks, "kernel PPP").detail.find("lacks PPP"), std::string::npos);
  EXPECT_FALSE(Find(checks, "/dev/ppp").ok);
  EXPECT_FALSE(Find(checks, "pppd").ok);
  EXPECT_NE(Find(checks, "pppd").detail.find("apt-get install ppp"), std::string::npos);
  EXPECT_FALSE(Find(checks, "passwordfd plugin").ok);
  EXPECT_FALSE(Find(checks, "pptp").required) << "tunnels only";
  EXPECT_FALSE(Find(checks, "peers file").ok);
  EXPECT_NE(Find(checks, "peers file").detail.find("sudo corvane-ctl linux install"), std::string::npos);
  EXPECT_FALSE(Find(checks, "tunnel peers file").ok);
  EXPECT_FALSE(Find(checks, "tunnel peers file").required);
  // The distribution's "auth" is no fault: the peers file's noauth holds.
  EXPECT_TRUE(Find(checks, "pppd options").ok);
  EXPECT_EQ(Find(checks, "pppd options").detail.find("comment"), std::string::npos);
  if (::geteuid() != 0) {
    EXPECT_FALSE(Find(checks, "line ttyUSB0").ok);
    EXPECT_NE(Find(checks, "line ttyUSB0").detail.find("dialout"), std::string::npos);
  }
}

TEST(LinuxDialDoctor, PresentPiecesPass) {
  corvane::testing::TempDir dir;
  DialCheckPaths paths;
  paths.procDevices = dir.Write("proc/devices", "Character devices:\n108 ppp\n");
  paths.pppOptions = dir.Write("etc/ppp/options", "# auth\nlock\n");
  dir.Write("lib/pppd/2.4.9/passwordfd.so", "");
  paths.pluginDirs = {dir / "lib/pppd"};
  paths.pppdProgram = "/bin/sh";  // any program this user may run
  paths.peersDir = dir / "etc/ppp/peers";
  ASSERT_EQ(InstallPppdPeers(dir / "etc/ppp", "192.0.2.7").error, "");
  auto checks = RunDialChecks({}, paths);
  EXPECT_TRUE(Find(checks, "peers file").ok);
  EXPECT_NE(Find(checks, "tunnel peers file").detail.find("tunnels to 192.0.2.7"), std::string::npos);
  EXPECT_TRUE(Find(checks, "kernel PPP").ok);
  EXPECT_TRUE(Find(checks, "pppd").ok);
  EXPECT_TRUE(Find(checks, "passwordfd plugin").ok);
  EXPECT_TRUE(Find(checks, "pppd options").ok);
  if (::geteuid() != 0) {
    std::filesystem::remove(paths.pppOptions);
    checks = RunDialChecks({}, paths);
    EXPECT_FALSE(Find(checks, "pppd options").ok) << "pppd refuses a caller who is not root without it";
    EXPECT_NE(Find(checks, "pppd options").detail.find("--reinstall ppp"), std::string::npos);
  }
  EXPECT_FALSE(Find(checks, "serial lines").ok);
}

}  // namespace
}  // namespace corvane
