#pragma once

#include <filesystem>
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

// Where the checks look; the defaults are the machine's own files.
struct DialCheckPaths {
  std::filesystem::path procDevices = "/proc/devices";
  std::filesystem::path sysModules = "/sys/module";
  std::filesystem::path devPpp = "/dev/ppp";
  std::filesystem::path pppOptions = "/etc/ppp/options";
  std::vector<std::filesystem::path> pluginDirs = {"/usr/lib/pppd", "/usr/lib/x86_64-linux-gnu/pppd",
                                                   "/usr/lib/aarch64-linux-gnu/pppd"};
  std::string pppdProgram = "pppd";
  std::string pptpProgram = "pptp";
  std::vector<std::filesystem::path> sbinDirs = {"/usr/sbin", "/sbin"};  // where an unrunnable pppd may lie
  std::filesystem::path peersDir = "/etc/ppp/peers";
  std::filesystem::path pptpSocketDir = "/var/run/pptp";  // the pptp call manager's sockets
};

// Kernel PPP, /dev/ppp, pppd, its mode (setuid root) and the user's right
// to run it (group "dip"), the password plugin, pppd's own options, the
// peers files of "corvane-ctl linux install", the lock folder, the pptp
// client with its right to a GRE socket and its socket folder (tunnels
// only), and each serial line's permissions. Each failed check says how to
// mend it.
std::vector<DialCheck> RunDialChecks(const std::vector<SerialLine>& lines, const DialCheckPaths& paths = {});

}  // namespace corvane
