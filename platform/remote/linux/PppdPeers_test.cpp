/*
 * Checks that peer files and resolver scripts are installed into a folder passed in, and that the
 * [Ppp] settings of Windows/linux.ini are read with their fallbacks. The install test runs its
 * steps in one temporary folder: with a tunnel server, without one, then under a path that cannot
 * be a folder, so their order matters. The two table tests give each row a fresh device root.
 */
#include "platform/remote/linux/PppdPeers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(PppdPeers, InstallWritesThePrivilegedOptionsAndKeepsPppdsOwn) {
  corvane::testing::TempDir dir;
  // With options there beforehand, the install must report it as kept and leave its content as it
  // was.
  dir.Write("options", "lock\n");
  PeerInstall r = InstallPppdPeers(dir.path(), "192.0.2.7");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.done.size(), 5u);
  EXPECT_EQ(r.done[4], "kept " + (dir / "options").string());
  for (const char* script : {"ip-up.d/corvane-dns", "ip-down.d/corvane-dns"}) {
    struct stat sst{};
    ASSERT_EQ(::stat((dir / script).c_str(), &sst), 0) << script;
    EXPECT_EQ(sst.st_mode & 0777, 0755u) << script;
  }
  EXPECT_EQ(dir.Read("options"), "lock\n");
  const std::string dial = dir.Read("peers/corvane");
  for (const char* w : {"\nnoauth\n", "\nplugin passwordfd.so\n", "\nnolock\n", "\nreplacedefaultroute\n"})
    EXPECT_NE(dial.find(w), std::string::npos) << w;
  // The pty command belongs to the tunnel's peer file alone; here it would turn the plain call
  // into a tunnel.
  EXPECT_EQ(dial.find("pty"), std::string::npos);
  EXPECT_NE(dir.Read("peers/corvane-tunnel").find("\npty \"pptp 192.0.2.7 --nolaunchpppd\"\n"), std::string::npos);
  EXPECT_EQ(PeerTunnelServer(dir / "peers/corvane-tunnel"), "192.0.2.7");
  struct stat st{};
  ASSERT_EQ(::stat((dir / "peers/corvane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // A policy without a tunnel server leaves no tunnel behind; a missing
  // options file is made, since pppd needs one for a caller who is not root.
  std::filesystem::remove(dir / "options");
  // The first install left peers/corvane-tunnel in this folder, so this run must remove the old
  // file, not just skip writing one.
  r = InstallPppdPeers(dir.path(), "");
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "peers/corvane-tunnel"));
  EXPECT_TRUE(std::filesystem::exists(dir / "options"));
  EXPECT_EQ(PeerTunnelServer(dir / "peers/corvane-tunnel"), std::nullopt);
  EXPECT_EQ(PeerTunnelServer(dir / "peers/corvane"), std::nullopt);

  // options is a regular file by now, so no folder can be made beneath it and the install must
  // report an error.
  EXPECT_NE(InstallPppdPeers(dir / "options" / "not-a-folder", "").error, "");
}

TEST(PppdPeers, LcpEchoFromLinuxIni) {
  struct Case {
    const char* ini;
    LcpEcho want;
  } cases[] = {
      {"", {30, 4}},
      {"[Ppp]\nLcpEchoInterval=2\nLcpEchoFailure=3\n", {2, 3}},
      {"[ppp]\r\n lcpechointerval = 5 \r\n", {5, 4}},
      {"[Line 0]\nLcpEchoInterval=2\n[Ppp]\nLcpEchoFailure=0\n", {30, 4}},  // another section; out of range
      {"[Ppp]\nLcpEchoInterval=3601\nLcpEchoFailure=x\n", {30, 4}},
      {"[Ppp]\nLcpEchoInterval=-1\nLcpEchoFailure=100\n", {30, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    corvane::testing::TempDir dir;
    // An empty row writes no file at all, so it covers a missing linux.ini.
    if (*c.ini) dir.Write("Windows/linux.ini", c.ini);
    EXPECT_EQ(ReadLcpEcho(DeviceRoot(dir.path())), c.want);
  }
}

TEST(PppdPeers, ProgramDirFromLinuxIniElseUsrSbin) {
  struct Case {
    const char* ini;
    const char* want;
  } cases[] = {
      {"", "/usr/sbin"},
      {"[Ppp]\nProgramDir=/opt/ppp/sbin\n", "/opt/ppp/sbin"},
      {"[Ppp]\nProgramDir=sbin\n", "/usr/sbin"},  // a relative folder would depend on where the dialer runs
      {"[Line 0]\nProgramDir=/opt/x\n", "/usr/sbin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    corvane::testing::TempDir dir;
    if (*c.ini) dir.Write("Windows/linux.ini", c.ini);
    EXPECT_EQ(ReadPppProgramDir(DeviceRoot(dir.path())), c.want);
  }
}

}  // namespace
}  // namespace corvane
