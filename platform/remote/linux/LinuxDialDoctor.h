#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/remote/linux/SerialLines.h"

namespace corvane {

// What real dialling on this machine needs, checked one by one.
struct DialCheck {
  std::string name;    // "kernel PPP", "/dev/ppp", "pppd", ...
  bool ok = false;
  bool required = true;  // false: needed only for some entries (tunnels)
  std::string detail;    // what was found, or what to do about it
};

// Who dials: the user, the groups of this login (what the kernel checks)
// and the groups the group file lists the user in (which a login takes only
// when it starts).
struct DialUser {
  uid_t uid = 0;
  std::string name;
  std::vector<gid_t> sessionGroups;  // the effective group included
  std::vector<gid_t> listedGroups;

  static DialUser Current();
};

// Where the checks look; the defaults are the machine's own files.
struct DialCheckPaths {
  std::filesystem::path procDevices = "/proc/devices";
  std::filesystem::path sysModules = "/sys/module";
  std::filesystem::path devPpp = "/dev/ppp";
  std::filesystem::path pppOptions = "/etc/ppp/options";
  std::vector<std::filesystem::path> pluginDirs = {"/usr/lib/pppd", "/usr/lib/x86_64-linux-gnu/pppd",
                                                   "/usr/lib/aarch64-linux-gnu/pppd"};
  // At their installed places (ReadPppProgramDir), never looked up on PATH.
  std::filesystem::path pppd = "/usr/sbin/pppd";
  std::filesystem::path pptp = "/usr/sbin/pptp";
  std::filesystem::path peersDir = "/etc/ppp/peers";
  std::filesystem::path pptpSocketDir = "/var/run/pptp";  // the pptp call manager's sockets
  std::optional<DialUser> user;                           // unset: DialUser::Current()
};

// Kernel PPP, /dev/ppp, pppd, its mode (setuid root) and the user's right
// to run it (group "dip"), the password plugin, pppd's own options, the
// peers files of "corvane-ctl linux install", the lock folder, the pptp
// client with its right to a GRE socket and its socket folder (tunnels
// only), and each serial line's permissions (a line's StatusDevice= too,
// not required). Each failed check names its
// cause and how to mend it, and no advice is one that another check found
// done: pppd that this user may not run is put down to pppd's group only
// when this login lacks that group (to a login older than the membership
// when the group file lists the user), and "auth" in pppd's options only
// when the peers file does not say "noauth" (pppd takes root-only options
// from a peers file).
std::vector<DialCheck> RunDialChecks(const std::vector<SerialLine>& lines, const DialCheckPaths& paths = {});

}  // namespace corvane
