/*
 * Runs the checks against folders made for each test, with a made-up user, and looks at both the
 * verdict and the advice. Most cases fill in DialCheckPaths, call RunDialChecks and pick results
 * by name through Find. A path that is not set keeps its default and so reads the real machine,
 * which is why the tests look only at chosen lines. The pppd cases need root and a group dip.
 */
#include "platform/remote/linux/LinuxDialDoctor.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/remote/linux/PppdPeers.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Returns a reference into the caller's list, so that list must outlive it. A missing name throws,
// which fails the test instead of reading past the end.
const DialCheck& Find(const std::vector<DialCheck>& checks, const std::string& name) {
  auto it = std::find_if(checks.begin(), checks.end(), [&](const DialCheck& c) { return c.name == name; });
  if (it == checks.end()) throw std::runtime_error("no check " + name);
  return *it;
}

TEST(LinuxDialDoctor, MachineWithoutPppSaysWhatIsMissing) {
  corvane::testing::TempDir dir;
  DialCheckPaths paths;
  // The list has no ppp entry and the module folder does not exist, so both ways to find kernel
  // support fail.
  paths.procDevices = dir.Write("proc/devices", "Character devices:\n  1 mem\n  4 tty\n");
  paths.sysModules = dir / "sys/module";
  paths.devPpp = dir / "dev/ppp";
  paths.pppOptions = dir.Write("etc/ppp/options", "# defaults\nasyncmap 0\nauth\n");
  paths.pluginDirs = {dir / "lib/pppd"};
  paths.pppd = dir / "sbin/pppd";
  paths.pptp = dir / "sbin/pptp";
  // The user is in none of the groups the files here are expected to have, so access falls to the
  // bits for others.
  paths.user = DialUser{4242, "dialer", {4242}, {4242}};
  const auto ttyPath = dir.Write("dev/ttyUSB0", "");
  ::chmod(ttyPath.c_str(), 0660);
  auto checks = RunDialChecks({{"ttyUSB0", ttyPath}}, paths);

  EXPECT_FALSE(Find(checks, "kernel PPP").ok);
  EXPECT_NE(Find(checks, "kernel PPP").detail.find("lacks PPP"), std::string::npos);
  EXPECT_FALSE(Find(checks, "/dev/ppp").ok);
  EXPECT_FALSE(Find(checks, "pppd").ok);
  // The path is part of the expected text, since the advice has to say where pppd was looked for.
  EXPECT_NE(Find(checks, "pppd").detail.find("no pppd at " + paths.pppd.string() + ": \"sudo apt-get install ppp\""),
            std::string::npos);
  EXPECT_FALSE(Find(checks, "passwordfd plugin").ok);
  EXPECT_FALSE(Find(checks, "pptp").required) << "tunnels only";
  EXPECT_FALSE(Find(checks, "peers file").ok);
  EXPECT_NE(Find(checks, "peers file").detail.find("sudo corvane-ctl linux install"), std::string::npos);
  EXPECT_FALSE(Find(checks, "tunnel peers file").ok);
  EXPECT_FALSE(Find(checks, "tunnel peers file").required);
  EXPECT_FALSE(Find(checks, "pppd options").ok) << "\"auth\" without the peers file's noauth";
  EXPECT_FALSE(Find(checks, "line ttyUSB0").ok);
  // The file's group depends on who runs the test, so the expected advice is built from stat. Mode
  // 0660 gives others nothing and the group both rights, which leads to the adduser advice.
  struct stat tty {};
  ASSERT_EQ(::stat(ttyPath.c_str(), &tty), 0);
  const std::string ttyGroup = ::getgrgid(tty.st_gid)->gr_name;
  EXPECT_NE(Find(checks, "line ttyUSB0")
                .detail.find("may be opened by group " + ttyGroup + ": \"sudo adduser dialer " + ttyGroup +
                             "\", then log in again"),
            std::string::npos)
      << Find(checks, "line ttyUSB0").detail;

  // A mobile line's status port is checked as a line, but the call does not need it.
  SerialLine mobile{"Stick", ttyPath};
  mobile.kind = "mobile";
  // This device is never made, so the failure must be "does not exist" together with the note on
  // what the call loses.
  mobile.statusDevice = dir / "dev/ttyUSB2";
  checks = RunDialChecks({mobile}, paths);
  const DialCheck& status = Find(checks, "status port Stick");
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.required);
  EXPECT_NE(status.detail.find("does not exist (the network status is then read only before the dial)"),
            std::string::npos)
      << status.detail;
}

// Debian's pppd is root's, group dip, mode 4754: whether this user may run it
// depends on the login's groups, and the advice names the one cause there is.
TEST(LinuxDialDoctor, PppdAndItsGroupNameTheRealCauseAndNeverAdviseWhatIsDone) {
  const group* dip = ::getgrnam("dip");
  ASSERT_NE(dip, nullptr) << "Debian's base system has group dip";
  const gid_t dipGid = dip->gr_gid;
  // Each case pairs a mode and the user's two group lists with the verdict and a piece of the
  // advice for the pppd line and the group line.
  struct Case {
    const char* name;
    mode_t mode;  // 0: no pppd
    std::vector<gid_t> session;
    std::vector<gid_t> listed;
    bool pppdOk;
    bool groupOk;
    const char* pppdSays;
    const char* groupSays;
  } cases[] = {
      {"in group dip", 04754, {4242, dipGid}, {4242, dipGid}, true, true, "runs as ", "the user is in group dip"},
      {"added to dip after this login",
       04754,
       {4242},
       {4242, dipGid},
       false,
       false,
       "may be run only by group dip: the user is in group dip since after this login started: log in again",
       "log in again"},
      {"not in dip",
       04754,
       {4242},
       {4242},
       false,
       false,
       "may be run only by group dip: \"sudo adduser dialer dip\", then log in again",
       "the user is not in group dip, which Debian's pppd requires: \"sudo adduser dialer dip\""},
      {"pppd for every user", 04755, {4242}, {4242}, true, true, "runs as ", "not needed: "},
      {"no pppd",
       0,
       {4242, dipGid},
       {4242, dipGid},
       false,
       true,
       "\"sudo apt-get install ppp\"",
       "the user is in group dip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    corvane::testing::TempDir dir;
    DialCheckPaths paths;
    paths.pppd = dir / "usr/sbin/pppd";
    paths.peersDir = dir / "peers";
    paths.user = DialUser{4242, "dialer", c.session, c.listed};
    // Mode 0 leaves the file out; the group check then falls back to dip.
    if (c.mode != 0) {
      dir.Write("usr/sbin/pppd", "#!/bin/sh\n");
      // The owner has to be set before the mode, because changing the owner of an executable can
      // clear its setuid bit.
      ASSERT_EQ(::chown(paths.pppd.c_str(), 0, dipGid), 0) << "the tests run as root";
      ASSERT_EQ(::chmod(paths.pppd.c_str(), c.mode), 0);
    }
    auto checks = RunDialChecks({}, paths);
    const DialCheck& pppd = Find(checks, "pppd");
    const DialCheck& group = Find(checks, "group dip");
    EXPECT_EQ(pppd.ok, c.pppdOk) << pppd.detail;
    EXPECT_EQ(group.ok, c.groupOk) << group.detail;
    EXPECT_NE(pppd.detail.find(c.pppdSays), std::string::npos) << pppd.detail;
    EXPECT_NE(group.detail.find(c.groupSays), std::string::npos) << group.detail;
    // Goes through every line, not just the two above: once a check has found something done, no
    // other line may advise doing it.
    for (const DialCheck& line : checks) {
      if (group.ok) {
        EXPECT_EQ(line.detail.find("adduser dialer dip"), std::string::npos) << line.name;
      }
      if (pppd.ok) {
        // The closing quote is part of the search, so the pptp-linux and "--reinstall ppp" advice
        // on other lines does not match.
        EXPECT_EQ(line.detail.find("apt-get install ppp\""), std::string::npos) << line.name;
      }
    }
  }
}

TEST(LinuxDialDoctor, AuthInPppdsOptionsIsACauseOnlyWithoutThePeersFilesNoauth) {
  corvane::testing::TempDir dir;
  DialCheckPaths paths;
  paths.pppOptions = dir.Write("etc/ppp/options", "lock\nauth\ncrtscts\n");
  paths.peersDir = dir / "etc/ppp/peers";
  paths.user = DialUser{4242, "dialer", {4242}, {4242}};
  // Kept as a copy, because the list Find looks into is a temporary that ends with this statement.
  const DialCheck before = Find(RunDialChecks({}, paths), "pppd options");
  EXPECT_FALSE(before.ok);
  EXPECT_NE(before.detail.find("no peers file says \"noauth\""), std::string::npos) << before.detail;
  // The install writes below the same folder that peersDir points into, so the second run finds
  // "noauth" there while the options file still says "auth".
  ASSERT_EQ(InstallPppdPeers(dir / "etc/ppp", "").error, "");
  const DialCheck after = Find(RunDialChecks({}, paths), "pppd options");
  EXPECT_TRUE(after.ok) << after.detail;
  // The advice must not tell the user to comment out "auth".
  EXPECT_EQ(after.detail.find("comment"), std::string::npos) << "the distribution's file stays as it is";
}

TEST(LinuxDialDoctor, PresentPiecesPass) {
  corvane::testing::TempDir dir;
  // No user is set, so this test checks the access rights of the process that runs it.
  DialCheckPaths paths;
  paths.procDevices = dir.Write("proc/devices", "Character devices:\n108 ppp\n");
  // "auth" stands here only in a comment, which must not count as the option.
  paths.pppOptions = dir.Write("etc/ppp/options", "# auth\nlock\n");
  // An empty file is enough, as the check asks only whether the plugin exists.
  dir.Write("lib/pppd/2.4.9/passwordfd.so", "");
  paths.pluginDirs = {dir / "lib/pppd"};
  paths.pppd = "/bin/sh";  // any program this user may run
  paths.peersDir = dir / "etc/ppp/peers";
  // The address given to the install must come back in the tunnel line's detail.
  ASSERT_EQ(InstallPppdPeers(dir / "etc/ppp", "192.0.2.7").error, "");
  auto checks = RunDialChecks({}, paths);
  EXPECT_TRUE(Find(checks, "peers file").ok);
  EXPECT_NE(Find(checks, "tunnel peers file").detail.find("tunnels to 192.0.2.7"), std::string::npos);
  EXPECT_TRUE(Find(checks, "kernel PPP").ok);
  EXPECT_TRUE(Find(checks, "pppd").ok);
  EXPECT_TRUE(Find(checks, "passwordfd plugin").ok);
  EXPECT_TRUE(Find(checks, "pppd options").ok);
  // For root the options check passes even without the file, so this half can be tested only as
  // another user.
  if (::geteuid() != 0) {
    std::filesystem::remove(paths.pppOptions);
    checks = RunDialChecks({}, paths);
    EXPECT_FALSE(Find(checks, "pppd options").ok) << "pppd refuses a caller who is not root without it";
    EXPECT_NE(Find(checks, "pppd options").detail.find("--reinstall ppp"), std::string::npos);
  }
  // An empty list of lines must itself be reported as a failure.
  EXPECT_FALSE(Find(checks, "serial lines").ok);
}

}  // namespace
}  // namespace corvane
