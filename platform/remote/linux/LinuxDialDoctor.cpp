/*
 * Checks what dialling needs and gives one result for each thing looked at, with the advice that
 * fits its cause. RunDialChecks first settles who dials, then runs its blocks in order, each
 * adding to the list that is returned. Facts found early are used again later: pppd's stat result,
 * whether only its group may run it, that group's id, and whether the peers file says "noauth".
 * The order matters for that reason, and it lets one line point to another instead of repeating
 * its advice. Nothing is changed on the machine.
 */
#include "platform/remote/linux/LinuxDialDoctor.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/remote/linux/PppdOptions.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// The error_code overload keeps an unreadable or missing path from throwing; both count as not
// there.
bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

bool Has(const std::vector<gid_t>& groups, gid_t gid) {
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// Empty when the group database has no such group, which the caller turns into an id of -1.
std::optional<gid_t> GroupId(const std::string& name) {
  const group* g = ::getgrnam(name.c_str());
  if (!g) return std::nullopt;
  return g->gr_gid;
}

// An id without a name is given as its number, so the advice still says which group is meant.
std::string GroupName(gid_t gid) {
  const group* g = ::getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

// What the kernel decides for the user's access `mask` (R_OK, W_OK, X_OK)
// to `path`: asked of the kernel for this process (ACLs included), else
// from the mode bits.
bool Allowed(const std::filesystem::path& path, const struct stat& st, int mask, const DialUser& u, bool self) {
  if (self) return ::access(path.c_str(), mask) == 0;
  // Root passes every read and write check, but may execute a file only when at least one of the
  // three execute bits is set.
  if (u.uid == 0) return (mask & X_OK) == 0 || (st.st_mode & 0111) != 0;
  // Just one class of bits counts, as in the kernel: the owner's, else the group's, else the
  // others'. An owner without a right is refused even when the group has it.
  const int shift = st.st_uid == u.uid ? 6 : Has(u.sessionGroups, st.st_gid) ? 3 : 0;
  const int bits = (st.st_mode >> shift) & 7;
  // For mode 4754 and X_OK, a group member is judged by 5, and 5 & 1 is 1, so he may run it; a
  // stranger is judged by 4, and 4 & 1 is 0, so he may not.
  return (bits & mask) == mask;  // R_OK, W_OK and X_OK are the bits 4, 2 and 1
}

// How to join `group`: from the group file at the next login, else by adduser.
std::string JoinAdvice(const DialUser& u, gid_t gid) {
  const std::string name = GroupName(gid);
  // Callers come here when the login lacks the group. If the group file already lists the user,
  // adduser would change nothing and only a new login helps.
  if (Has(u.listedGroups, gid)) return "the user is in group " + name + " since after this login started: log in again";
  return "\"sudo adduser " + u.name + " " + name + "\", then log in again";
}

// The result starts as failed, so a block has to set ok itself to report success.
DialCheck Named(std::string name, bool required = true) {
  DialCheck c;
  c.name = std::move(name);
  c.required = required;
  return c;
}

}  // namespace

// The session groups come from the running process and the listed ones from the group database;
// JoinAdvice compares the two.
DialUser DialUser::Current() {
  DialUser u;
  u.uid = ::geteuid();
  const passwd* pw = ::getpwuid(u.uid);
  // Without a passwd entry the name becomes "$USER", which a shell fills in when the advised
  // command is pasted.
  u.name = pw ? pw->pw_name : "$USER";
  // getgroups need not include the effective group, so it is added by hand; a duplicate does no
  // harm to a membership search.
  u.sessionGroups.push_back(::getegid());
  gid_t groups[256];
  int n = ::getgroups(256, groups);
  // A failed getgroups gives -1, and the loop then adds nothing.
  for (int i = 0; i < n; ++i) u.sessionGroups.push_back(groups[i]);
  if (pw) {
    // count goes in as the room in the array and comes back as the number of groups. When they do
    // not fit, the call fails and listedGroups stays empty.
    int count = 256;
    if (::getgrouplist(pw->pw_name, pw->pw_gid, groups, &count) >= 0) u.listedGroups.assign(groups, groups + count);
  }
  return u;
}

std::vector<DialCheck> RunDialChecks(const std::vector<SerialLine>& lines, const DialCheckPaths& paths) {
  std::vector<DialCheck> out;
  const DialUser u = paths.user ? *paths.user : DialUser::Current();
  // With a user given by the caller, this process's own rights say nothing about him, so Allowed
  // works from the mode bits instead of asking the kernel.
  const bool self = !paths.user;
  const bool root = u.uid == 0;

  {
    DialCheck c = Named("kernel PPP");
    std::string devices;
    ReadFileBytes(paths.procDevices, devices);
    // An entry reads like "108 ppp". The space before and the line end after keep a longer name
    // that merely contains ppp from matching.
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
    // A plain file of that name does not count: the node has to be a character device.
    c.ok = ::stat(paths.devPpp.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    c.detail = c.ok ? paths.devPpp.string() + " is there"
                    : "no " + paths.devPpp.string() + ": it appears with the kernel's PPP support "
                      "(or \"mknod /dev/ppp c 108 0\")";
    out.push_back(c);
  }
  // pppd at its installed place; Debian's is root's, group dip, mode 4754.
  const std::filesystem::path& pppd = paths.pppd;
  struct stat pppdStat {};
  // stat follows symbolic links, so a link to a regular file passes. pppdStat holds real values
  // only when this is true, which is why each later use tests it first.
  const bool pppdThere = ::stat(pppd.c_str(), &pppdStat) == 0 && S_ISREG(pppdStat.st_mode);
  const bool pppdRuns = pppdThere && Allowed(pppd, pppdStat, X_OK, u, self);
  // The group that may run it: pppd's own when only its group may, else dip.
  const bool groupRuns = pppdThere && (pppdStat.st_mode & S_IXGRP) && !(pppdStat.st_mode & S_IXOTH);
  // An id of -1 stands for no group at all: pppd does not name one and the machine has no dip. The
  // group check below must test for it before any lookup.
  const gid_t pppdGroup = groupRuns ? pppdStat.st_gid : GroupId("dip").value_or(static_cast<gid_t>(-1));
  {
    DialCheck c = Named("pppd");
    c.ok = pppdRuns;
    if (c.ok)
      c.detail = "runs as " + pppd.string();
    else if (!pppdThere)
      c.detail = "no pppd at " + pppd.string() +
                 ": \"sudo apt-get install ppp\" (pppd elsewhere: ProgramDir= "
                 "in the [Ppp] section of \\Windows\\linux.ini names its folder)";
    else if (groupRuns && !Has(u.sessionGroups, pppdStat.st_gid))
      c.detail = pppd.string() + " may be run only by group " + GroupName(pppdStat.st_gid) + ": " +
                 JoinAdvice(u, pppdStat.st_gid);
    else
      c.detail = Format("%s (mode %04o) may not be run by this user", pppd.c_str(),
                        static_cast<unsigned>(pppdStat.st_mode & 07777));
    out.push_back(c);
  }
  {
    // Debian's pppd is setuid root: what lets it take a user's call.
    DialCheck c = Named("pppd mode");
    // Both halves are needed: the setuid bit on a file of another owner would not give root's
    // rights.
    const bool setuidRoot = pppdThere && pppdStat.st_uid == 0 && (pppdStat.st_mode & S_ISUID);
    // Root needs no setuid bit, so this passes for root even without a pppd; the pppd line reports
    // that.
    c.ok = root || setuidRoot;
    c.detail = setuidRoot   ? pppd.string() + " is setuid root"
               : c.ok       ? "dialling as root"
               : !pppdThere ? "no pppd to check (see the pppd line)"
                            : pppd.string() + " is not setuid root, so it refuses a user's call: \"sudo chmod u+s " +
                                  pppd.string() + "\" (Debian's package installs it so, for group dip)";
    out.push_back(c);
  }
  {
    const std::string name = pppdGroup == static_cast<gid_t>(-1) ? "dip" : GroupName(pppdGroup);
    DialCheck c = Named("group " + name);
    // Membership is judged by the session's groups, not the listed ones, since a running login
    // does not gain a group it was added to later.
    const bool member = root || (pppdGroup != static_cast<gid_t>(-1) && Has(u.sessionGroups, pppdGroup));
    // Someone outside the group still passes when pppd runs for him and is not limited to its
    // group, as with mode 4755.
    c.ok = member || (pppdRuns && !groupRuns);
    c.detail = member ? "the user is in group " + name
               : c.ok ? "not needed: " + pppd.string() + " may be run by every user"
               : pppdGroup == static_cast<gid_t>(-1)
                   ? std::string(
                         "this machine has no group dip, which Debian's ppp package makes: "
                         "\"sudo apt-get install ppp\"")
                   : "the user is not in group " + name + ", which Debian's pppd requires: " + JoinAdvice(u, pppdGroup);
    out.push_back(c);
  }
  {
    DialCheck c = Named("passwordfd plugin");
    std::error_code ec;
    for (const auto& dir : paths.pluginDirs) {
      // Plugins lie one folder down, named after the pppd version, as in 2.4.9/passwordfd.so. A
      // plugin folder that does not exist sets ec and gives an empty loop. If several versions
      // hold the file, the last one found is named.
      for (const auto& version : std::filesystem::directory_iterator(dir, ec)) {
        if (Exists(version.path() / "passwordfd.so")) {
          c.ok = true;
          c.detail = (version.path() / "passwordfd.so").string();
        }
      }
    }
    if (!c.ok) c.detail = "pppd's passwordfd.so plugin is missing: it comes with pppd, \"sudo apt-get install ppp\"";
    out.push_back(c);
  }
  const std::filesystem::path peerFile = paths.peersDir / kDialPeer;
  // Read once for two checks: the options check needs it to excuse "auth", the peers file check to
  // call the file complete.
  const bool peerNoauth = PppdOptionsFileHas(peerFile, "noauth");
  {
    DialCheck c = Named("pppd options");
    const bool present = Exists(paths.pppOptions);
    // "auth" is looked for only in a file that exists, so the missing file and the unwanted option
    // get separate advice.
    const bool auth = present && PppdOptionsFileHas(paths.pppOptions, "auth");
    // pppd takes root-only options such as noauth from a file under
    // /etc/ppp/peers, which only root can write: "auth" is overridden there.
    c.ok = root || (present && (!auth || peerNoauth));
    c.detail = root       ? "dialling as root"
               : !present ? "no " + paths.pppOptions.string() +
                                ": pppd refuses a caller who is not root without "
                                "it (\"sudo apt-get install --reinstall ppp\" restores it, \"sudo corvane-ctl "
                                "linux install\" makes an empty one)"
               : !auth ? paths.pppOptions.string() + " is there"
               : c.ok  ? paths.pppOptions.string() + " says \"auth\"; the peers file's \"noauth\" covers it"
                       : paths.pppOptions.string() +
                            " says \"auth\" and no peers file says \"noauth\" "
                            "(see the peers file line)";
    out.push_back(c);
  }
  {
    DialCheck c = Named("peers file");
    // Both entries must be there; a file with just one of them is reported as incomplete.
    c.ok = peerNoauth && PppdOptionsFileHas(peerFile, "plugin passwordfd.so");
    c.detail = c.ok ? peerFile.string() + " holds pppd's root-only options"
                    : peerFile.string() + " is missing or incomplete: \"sudo corvane-ctl linux install\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("tunnel peers file", false);
    const std::filesystem::path file = paths.peersDir / kTunnelPeer;
    std::optional<std::string> server = PeerTunnelServer(file);
    // The server's presence decides the result. The address goes into the detail so that the user
    // can compare it with the tunnel he means to use.
    c.ok = server.has_value();
    c.detail = c.ok ? file.string() + " tunnels to " + *server + " (a changed tunnel server needs a new install)"
                    : "no " + file.string() + " (tunnel entries only): \"sudo corvane-ctl linux install\" with the "
                      "tunnel in the device's connection policy";
    out.push_back(c);
  }
  {
    DialCheck c = Named("lock folder");
    std::filesystem::path dir = SerialPort::DefaultLockDir();
    // An empty path from DefaultLockDir means that no lock folder can be used.
    c.ok = !dir.empty();
    c.detail = c.ok ? "serial lines are locked in " + dir.string()
                    : "neither /run/lock nor /var/lock may be written by this user: Debian keeps /run/lock open to "
                      "every user, \"sudo chmod 1777 /run/lock\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pptp", false);
    const std::filesystem::path& found = paths.pptp;
    // pppd runs it as the dialling user; its GRE socket needs CAP_NET_RAW.
    struct stat st{};
    const bool there = ::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool runs = there && Allowed(found, st, X_OK, u, self);
    const bool setuidRoot = there && st.st_uid == 0 && (st.st_mode & S_ISUID);
    // With no buffer and size 0, getxattr only returns the attribute's length: above 0 when the
    // file carries capabilities, -1 when it has none.
    const bool capable = there && ::getxattr(found.c_str(), "security.capability", nullptr, 0) > 0;
    // Being able to run the client is not enough. The raw socket also needs root as the caller, a
    // setuid root file or a file capability.
    c.ok = runs && (root || setuidRoot || capable);
    c.detail = c.ok     ? "tunnels run " + found.string()
               : !there ? "no pptp client at " + found.string() +
                              " (needed for tunnel entries only): \"sudo apt-get "
                              "install pptp-linux\""
               : !runs ? Format("%s (mode %04o) may not be run by this user", found.c_str(),
                                static_cast<unsigned>(st.st_mode & 07777))
                       : found.string() +
                             " may not open the tunnel's GRE socket as this user: \"sudo setcap "
                             "cap_net_raw+ep " +
                             found.string() + "\"";
    out.push_back(c);
  }
  {
    DialCheck c = Named("pptp socket folder", false);
    // Making a socket in a folder takes both write and search permission on it.
    c.ok = ::access(paths.pptpSocketDir.c_str(), W_OK | X_OK) == 0;
    c.detail = c.ok ? paths.pptpSocketDir.string() + " may be written"
                    : paths.pptpSocketDir.string() + " is missing or not writable (tunnel entries only): \"sudo "
                      "install -d -m 0770 -g dip " + paths.pptpSocketDir.string() + "\", and to keep it after a "
                      "restart a line \"d /run/pptp 0770 root dip -\" in /etc/tmpfiles.d/pptp.conf";
    out.push_back(c);
  }
  // ok is left false, so having no line at all counts as a failed required check.
  if (lines.empty()) {
    DialCheck c = Named("serial lines");
    c.detail = "no serial line found (/dev/serial/by-id, /dev/ttyACM*, /dev/ttyUSB*, or \\Windows\\linux.ini): "
               "connect the modem, or name its device in a [Line N] section of \\Windows\\linux.ini";
    out.push_back(c);
  }
  // Shared by a line's own port and its status port, which differ in name and in whether a failure
  // matters.
  auto port = [&](const std::string& name, const std::filesystem::path& device, bool required) {
    DialCheck c = Named(name, required);
    struct stat st {};
    const bool there = ::stat(device.c_str(), &st) == 0;
    c.ok = there && Allowed(device, st, R_OK | W_OK, u, self);
    // Dialling reads and writes, so joining the group is advised only if the group has both
    // rights. Mode 0660 qualifies; with 0640 the last message, which shows the mode, is given.
    const bool groupMay = there && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    c.detail =
        c.ok     ? device.string() + " may be opened"
        : !there ? device.string() + " does not exist"
        : groupMay && !Has(u.sessionGroups, st.st_gid)
            ? device.string() + " may be opened by group " + GroupName(st.st_gid) + ": " + JoinAdvice(u, st.st_gid)
            : Format("%s (mode %04o) may not be opened by this user", device.c_str(),
                     static_cast<unsigned>(st.st_mode & 07777));
    return c;
  };
  for (const SerialLine& l : lines) {
    out.push_back(port("line " + l.name, l.device, true));
    // A mobile line's second port shows its network during the call only: the call goes without it.
    if (!l.statusDevice.empty()) {
      DialCheck c = port("status port " + l.name, l.statusDevice, false);
      // The addition tells the user what is lost, since the check itself is not required.
      if (!c.ok) c.detail += " (the network status is then read only before the dial)";
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace corvane
