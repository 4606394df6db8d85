#include "platform/remote/linux/PppdResolver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "testing/TempDir.h"

namespace corvane {
namespace {

// The scripts as pppd runs them (its six arguments and PPP_IFACE), against a
// resolv.conf in a temporary folder and stand-ins for resolvconf, systemctl
// and resolvectl that note how they were called.
class ResolverScripts : public ::testing::Test {
 protected:
  // Neither sbin/resolvconf nor run/systemd/system exists yet, so the scripts fall through to
  // plain files whatever the machine itself has.
  void SetUp() override {
    paths_.resolvConf = dir_ / "etc/resolv.conf";
    paths_.pppResolvConf = dir_ / "etc/ppp/resolv.conf";
    paths_.resolvconf = dir_ / "sbin/resolvconf";
    paths_.systemdRunning = dir_ / "run/systemd/system";
    paths_.systemctl = (dir_ / "bin/systemctl").string();
    paths_.resolvectl = (dir_ / "bin/resolvectl").string();
    dir_.Write("etc/resolv.conf", kOld);
    // The up script writes etc/ppp/resolv.conf but does not make its folder, so a placeholder file
    // creates it.
    dir_.Write("etc/ppp/.keep", "");
    Tool("bin/resolvectl", "echo \"resolvectl $*\" >> " + (dir_ / "calls").string());
    Tool("bin/systemctl", "echo \"systemctl $*\" >> " + (dir_ / "calls").string());
  }
  void Tool(const std::string& name, const std::string& body) {
    const auto path = dir_.Write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
  }
  void WithResolvconf() {
    // cat adds the tool's input to the record, so the nameserver lines piped to "resolvconf -a"
    // can be checked as well.
    Tool("sbin/resolvconf",
         "echo \"resolvconf $*\" >> " + (dir_ / "calls").string() + "; cat >> " + (dir_ / "calls").string());
  }
  // The scripts test just that the path exists; the file serves to create the folder.
  void WithResolved() { dir_.Write("run/systemd/system/.keep", ""); }
  // Runs the up or down script for a call on ppp0 with `ipparam`; its exit status.
  int Run(bool up, const std::string& ipparam, const std::string& env = "") {
    const auto script = dir_.Write(up ? "up" : "down", up ? ResolverUpScript(paths_) : ResolverDownScript(paths_));
    // env -i drops the test's own environment, so DNS1 or USEPEERDNS are set only when env names
    // them. The five words before ipparam make it $6, and its single quotes keep text such as
    // ";reboot" from being run by this shell. env is not quoted, so its values must hold no
    // spaces.
    const std::string cmd = "env -i PATH=/usr/bin:/bin PPP_IFACE=ppp0 " + env + " /bin/sh " + script.string() +
                            " ppp0 /dev/ttyUSB0 115200 169.254.0.2 169.254.0.1 '" + ipparam + "' 2> /dev/null";
    const int status = std::system(cmd.c_str());
    // -1 tells a shell that did not exit normally from any exit status of the script.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Calls() { return std::filesystem::exists(dir_ / "calls") ? dir_.Read("calls") : ""; }

  // The nameserver line stands between two others, so the merge must take it out of the middle and
  // keep the rest in order.
  static constexpr const char* kOld = "search corp.example.com\nnameserver 10.9.9.9\noptions edns0\n";
  corvane::testing::TempDir dir_;
  ResolverPaths paths_;
};

TEST_F(ResolverScripts, PlainFilesTakeTheFixedServersForTheCallAndGiveTheOldOnesBack) {
  ASSERT_EQ(Run(true, "corvane-dns:192.0.2.53,198.51.100.53"), 0);
  EXPECT_EQ(dir_.Read("etc/resolv.conf"),
            "nameserver 192.0.2.53\nnameserver 198.51.100.53\nsearch corp.example.com\noptions edns0\n");
  // pppd's own file gets the call's servers alone, without the old search and options lines.
  EXPECT_EQ(dir_.Read("etc/ppp/resolv.conf"), "nameserver 192.0.2.53\nnameserver 198.51.100.53\n");
  ASSERT_EQ(Run(false, "corvane-dns:192.0.2.53,198.51.100.53"), 0);
  EXPECT_EQ(dir_.Read("etc/resolv.conf"), kOld);
  // The down script moves the backup back instead of copying it, so none is left over.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "etc/resolv.conf.corvane-backup.ppp0"));
  EXPECT_EQ(Calls(), "") << "no resolver service is asked";
}

TEST_F(ResolverScripts, LeavesWhatIsNotItsOwnAlone) {
  // The provider's servers in plain files are the ppp package's own script's;
  // another program's call, or a server that is not an address, changes nothing.
  for (const char* ipparam : {"corvane-dns:peer", "nm-pppd-service-1", "", "corvane-dns:1.2.3.4;reboot",
                              "corvane-dns:1.2.3.4,-x", "corvane-dns:"}) {
    SCOPED_TRACE(ipparam);
    // The exit status is not compared here because it differs by row: "corvane-dns:peer" exits
    // with 0 and a bad address with 1.
    Run(true, ipparam, "USEPEERDNS=1 DNS1=203.0.113.1");
    EXPECT_EQ(dir_.Read("etc/resolv.conf"), kOld);
    Run(false, ipparam);
    EXPECT_EQ(dir_.Read("etc/resolv.conf"), kOld);
  }
  EXPECT_NE(Run(true, "corvane-dns:1.2.3.4 5.6.7.8.."), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ResolverScripts, ResolvconfGetsTheServersUnderTheLinksNameAndDropsThemAtHangUp) {
  WithResolvconf();
  WithResolved();  // resolvconf comes first when both are there
  ASSERT_EQ(Run(true, "corvane-dns:192.0.2.53"), 0);
  ASSERT_EQ(Run(false, "corvane-dns:192.0.2.53"), 0);
  // The provider's are resolvconf's own ppp hook's.
  ASSERT_EQ(Run(true, "corvane-dns:peer", "USEPEERDNS=1 DNS1=203.0.113.1"), 0);
  ASSERT_EQ(Run(false, "corvane-dns:peer"), 0);
  // There is no systemctl line, since finding resolvconf ends the choice, and nothing from the
  // peer call at either end.
  EXPECT_EQ(Calls(), "resolvconf -a ppp0.corvane\nnameserver 192.0.2.53\nresolvconf -d ppp0.corvane\n");
  EXPECT_EQ(dir_.Read("etc/resolv.conf"), kOld);
}

TEST_F(ResolverScripts, SystemdResolvedGetsTheFixedAndTheProvidersServersForTheLink) {
  WithResolved();
  ASSERT_EQ(Run(true, "corvane-dns:192.0.2.53,198.51.100.53"), 0);
  ASSERT_EQ(Run(false, "corvane-dns:192.0.2.53,198.51.100.53"), 0);
  ASSERT_EQ(Run(true, "corvane-dns:peer", "USEPEERDNS=1 DNS1=203.0.113.1 DNS2=203.0.113.2"), 0);
  // The way is chosen anew on each run, so the three runs give three is-active lines, the one at
  // hang-up included.
  EXPECT_EQ(Calls(),
            "systemctl is-active --quiet systemd-resolved.service\n"
            "resolvectl dns ppp0 192.0.2.53 198.51.100.53\n"
            "resolvectl domain ppp0 ~.\n"
            "systemctl is-active --quiet systemd-resolved.service\n"
            "resolvectl revert ppp0\n"
            "systemctl is-active --quiet systemd-resolved.service\n"
            "resolvectl dns ppp0 203.0.113.1 203.0.113.2\n"
            "resolvectl domain ppp0 ~.\n");
  EXPECT_EQ(dir_.Read("etc/resolv.conf"), kOld);
}

TEST_F(ResolverScripts, AStoppedResolvedLeavesThePlainFiles) {
  WithResolved();
  // A non-zero status means not active. This version records nothing, so the empty Calls below
  // shows that resolvectl was not run.
  Tool("bin/systemctl", "exit 3");
  ASSERT_EQ(Run(true, "corvane-dns:192.0.2.53"), 0);
  EXPECT_EQ(dir_.Read("etc/resolv.conf"), "nameserver 192.0.2.53\nsearch corp.example.com\noptions edns0\n");
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace corvane
