#include "platform/remote/linux/LinuxDialDoctor.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <system_error>

#include "platform/remote/linux/LinuxRemoteAccess.h"
#include "platform/remote/linux/PppdOptions.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/TextFiles.h"

namespace corvane {
namespace {

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

bool InGroup(const char* name) {
  if (::geteuid() == 0) return true;
  const group* g = ::getgrnam(name);
  if (!g) return false;
  if (::getegid() == g->gr_gid) return true;
  gid_t groups[256];
  int n = ::getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == g->gr_gid) return true;
  return false;
}

DialCheck Named(std::string name, bool required = true) {
  DialCheck c;
  c.name = std::move(name);
  c.required = required;
  return c;
}

std::string UserName() {
  const passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "$USER";
}

}  // namespace

std::vector<DialCheck> RunDialChecks(const std::vector<SerialLine>& lines, const DialCheckPaths& paths) {
  std::vector<DialCheck> out;
  const std::string user = UserName();

  {
    DialCheck c = Named("kernel PPP");
    std::string devices;
    ReadFileBytes(paths.procDevices, devices);
    bool listed = devices.find(" ppp\n") != std::string::npos;
    c.ok = listed || Exists(paths.sysModules / "ppp_generic");
    c.detail = c.ok ? "the kernel has PPP support"
                    : "the kernel lacks PPP support: load it with \"modprobe ppp_generic\" (and ppp_async for "
                      "serial lines), or use a kernel built with CONFIG_PPP";
    out.push_back(c);
  }
  {
    DialCheck c = Named("/dev/ppp");
    struct stat st{};
    c.ok = ::stat(paths.devPpp.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    c.detail = c.ok ? paths.devPpp.string() + " is there"
                    : "no " + paths.devPpp.string() + ": it appears with the kernel's PPP support "
                      "(or \"mknod /dev/ppp c 108 0\")";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pppd");
    std::filesystem::path found = LinuxRemoteAccess::FindProgram(paths.pppdProgram);
    bool present = !found.empty();
    if (!present)
      for (const auto& d : paths.sbinDirs) present = present || Exists(d / paths.pppdProgram);
    c.ok = !found.empty();
    c.detail = c.ok        ? "runs as " + found.string()
               : present ? "pppd is installed but this user may not run it: add the user to group dip "
                           "(\"sudo adduser " + user + " dip\", then log in again)"
                         : "pppd is not installed: \"sudo apt-get install ppp\"";
    out.push_back(c);
  }
  {
    // Debian's pppd is setuid root: what lets it take a user's call.
    DialCheck c = Named("pppd mode");
    std::filesystem::path found = LinuxRemoteAccess::FindProgram(paths.pppdProgram);
    struct stat st{};
    const bool setuidRoot = !found.empty() && ::stat(found.c_str(), &st) == 0 && st.st_uid == 0 && (st.st_mode & S_ISUID);
    c.ok = ::geteuid() == 0 || setuidRoot;
    c.detail = setuidRoot ? found.string() + " is setuid root"
               : c.ok     ? "dialling as root"
               : found.empty()
                   ? "no runnable pppd to check"
                   : found.string() + " is not setuid root, so it refuses a user's call: \"sudo chmod u+s " +
                         found.string() + "\" (Debian's package installs it so, for group dip)";
    out.push_back(c);
  }
  {
    DialCheck c = Named("group dip");
    c.ok = InGroup("dip");
    c.detail = c.ok ? "the user may run pppd"
                    : "the user is not in group dip, which Debian's pppd requires: \"sudo adduser " + user + " dip\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("passwordfd plugin");
    std::error_code ec;
    for (const auto& dir : paths.pluginDirs) {
      for (const auto& version : std::filesystem::directory_iterator(dir, ec)) {
        if (Exists(version.path() / "passwordfd.so")) {
          c.ok = true;
          c.detail = (version.path() / "passwordfd.so").string();
        }
      }
    }
    if (!c.ok) c.detail = "pppd's passwordfd.so plugin is missing (it comes with the ppp package)";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pppd options");
    const bool root = ::geteuid() == 0;
    const bool present = Exists(paths.pppOptions);
    // The distribution's file stays as it is: the peers file's root-owned
    // noauth and nolock hold over its "auth" and "lock".
    c.ok = root || present;
    c.detail = c.ok ? paths.pppOptions.string() + " is read first; the peers file's options take precedence"
                    : "no " + paths.pppOptions.string() + ": pppd refuses a caller who is not root without "
                      "it (\"sudo apt-get install --reinstall ppp\" restores it, \"sudo corvane-ctl linux "
                      "install\" makes an empty one)";
    out.push_back(c);
  }
  {
    DialCheck c = Named("peers file");
    const std::filesystem::path file = paths.peersDir / kDialPeer;
    c.ok = PppdOptionsFileHas(file, "noauth") && PppdOptionsFileHas(file, "plugin passwordfd.so");
    c.detail = c.ok ? file.string() + " holds pppd's root-only options"
                    : file.string() + " is missing or incomplete: \"sudo corvane-ctl linux install\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("tunnel peers file", false);
    const std::filesystem::path file = paths.peersDir / kTunnelPeer;
    std::optional<std::string> server = PeerTunnelServer(file);
    c.ok = server.has_value();
    c.detail = c.ok ? file.string() + " tunnels to " + *server + " (a changed tunnel server needs a new install)"
                    : "no " + file.string() + " (tunnel entries only): \"sudo corvane-ctl linux install\" with the "
                      "tunnel in the device's connection policy";
    out.push_back(c);
  }
  {
    DialCheck c = Named("lock folder");
    std::filesystem::path dir = SerialPort::DefaultLockDir();
    c.ok = !dir.empty();
    c.detail = c.ok ? "serial lines are locked in " + dir.string()
                    : "neither /run/lock nor /var/lock may be written by this user";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pptp", false);
    std::filesystem::path found = LinuxRemoteAccess::FindProgram(paths.pptpProgram);
    // pppd runs it as the dialling user; its GRE socket needs CAP_NET_RAW.
    struct stat st{};
    const bool setuidRoot = !found.empty() && ::stat(found.c_str(), &st) == 0 && st.st_uid == 0 && (st.st_mode & S_ISUID);
    const bool capable = !found.empty() && ::getxattr(found.c_str(), "security.capability", nullptr, 0) > 0;
    c.ok = !found.empty() && (::geteuid() == 0 || setuidRoot || capable);
    c.detail = c.ok ? "tunnels run " + found.string()
               : found.empty()
                   ? "no pptp client (needed for tunnel entries only): \"sudo apt-get install pptp-linux\""
                   : found.string() + " may not open the tunnel's GRE socket as this user: \"sudo setcap "
                                      "cap_net_raw+ep " + found.string() + "\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pptp socket folder", false);
    c.ok = ::access(paths.pptpSocketDir.c_str(), W_OK | X_OK) == 0;
    c.detail = c.ok ? paths.pptpSocketDir.string() + " may be written"
                    : paths.pptpSocketDir.string() + " is missing or not writable (tunnel entries only): \"sudo "
                      "install -d -m 0770 -g dip " + paths.pptpSocketDir.string() + "\", and to keep it after a "
                      "restart a line \"d /run/pptp 0770 root dip -\" in /etc/tmpfiles.d/pptp.conf";
    out.push_back(c);
  }
  if (lines.empty()) {
    DialCheck c = Named("serial lines");
    c.detail = "no serial line found (/dev/serial/by-id, /dev/ttyACM*, /dev/ttyUSB*, or \\Windows\\linux.ini)";
    out.push_back(c);
  }
  for (const SerialLine& l : lines) {
    DialCheck c = Named("line " + l.name);
    c.ok = ::access(l.device.c_str(), R_OK | W_OK) == 0;
    c.detail = c.ok ? l.device.string() + " may be opened"
               : Exists(l.device) ? l.device.string() + " may not be opened by this user: add the user to the "
                                    "device's group (usually dialout: \"sudo adduser " + user + " dialout\")"
                                  : l.device.string() + " does not exist";
    out.push_back(c);
  }
  return out;
}

}  // namespace corvane
