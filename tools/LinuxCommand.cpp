// corvane-ctl linux install: root's one-time set-up of pppd for the dialer.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/linux/LinuxRemoteAccess.h"
#include "platform/remote/linux/PppdOptions.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/system/DeviceRoot.h"
#include "settings/RasPreferences.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

constexpr const char kUsage[] =
    "usage: corvane-ctl linux install [--ppp-dir DIR] [--pptp PROGRAM] [--tunnel SERVER | --no-tunnel]\n"
    "Run once by root on a machine that dials for real: writes pppd's peers files\n"
    "that hold what pppd takes only from root, so that a user in groups dip and\n"
    "dialout dials with \"pppd call NAME\" and unprivileged options alone:\n"
    "  DIR/peers/corvane          noauth, the passwordfd plugin (dial-up links), and\n"
    "                             corvane-connect beside this program as pppd's\n"
    "                             connect program (the modem phase on pppd's line)\n"
    "  DIR/peers/corvane-tunnel   the same and the pptp client to the tunnel server\n"
    "                             as pppd's pty command: SERVER, else the one of the\n"
    "                             device's connection policy (raspref.ini, Vpn\n"
    "                             ServerIp) when the policy has a tunnel; none with\n"
    "                             --no-tunnel; a changed server needs a new install\n"
    "  DIR/options                empty, when missing (pppd needs it for a user)\n"
    "DIR is /etc/ppp unless given; PROGRAM the pptp client (/usr/sbin/pptp unless\n"
    "given; a bare name is taken from /usr/sbin, never PATH). pppd runs it as the dialling user, and the tunnel's GRE "
    "socket needs\n"
    "CAP_NET_RAW: \"sudo setcap cap_net_raw+ep PROGRAM\" (corvane-ctl ras doctor checks\n"
    "it). Without --tunnel or --no-tunnel the device (CORVANE_ROOT, else\n"
    "$XDG_DATA_HOME/corvane/device) is read and never changed: its hive is copied,\n"
    "not opened in place, and a symbolic link on its path is refused.\n"
    "Prints what it did.\n"
    "Exit 0 done, 1 an error (message on standard error), 2 bad usage.\n";

// Letters, digits and "/._-" only, not starting with "-".
bool IsSafeProgramPath(const std::string& p) {
  if (p.empty() || p.front() == '-') return false;
  for (char c : p)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// `text` quoted for root's terminal: printable ASCII as it stands, every
// other byte as \xNN, so that a value from the user's device can neither
// drive the terminal nor forge a line.
std::string Shown(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out + '"';
}

int UserError(const std::string& message) {
  std::fprintf(stderr, "corvane-ctl linux: %s\n", message.c_str());
  return kExitUserError;
}

// The tunnel server of the device's policy; empty without a tunnel. The
// device is the user's and this runs as root: the hive is read from a copy
// made without following a link, so nothing of the user's is created,
// changed or reached through a link.
bool PolicyTunnelServer(std::string& server, std::string& error) {
  const DeviceRoot root = DeviceRoot::FromEnvironment();
  server.clear();
  std::string why;
  auto hive = OpenSqliteRegistryHiveCopy(root.HivePath(), why);
  if (!hive) {
    if (why.empty()) return true;  // no device: dial-up only
    error = "cannot read the device's registry hive: " + why;
    return false;
  }
  SettingsProfile profile;
  RasPreferences policy(*hive, profile);
  policy.LoadRasPreferences();
  if (!policy.vpnEnabled || policy.vpnEntry.localPhoneNumber.empty()) return true;
  if (!IsSafeTunnelServer(policy.vpnEntry.localPhoneNumber)) {
    error = "the policy's tunnel server is not a host name or address: " + Shown(policy.vpnEntry.localPhoneNumber);
    return false;
  }
  server = policy.vpnEntry.localPhoneNumber;
  return true;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "install" && IsHelp(args[1])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (args.size() == 1 && IsHelp(args[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  std::filesystem::path pppDir = "/etc/ppp";
  std::string pptp = (std::filesystem::path(kPppProgramDir) / "pptp").string();
  std::optional<std::string> tunnel;  // given: the device is not read
  bool usage = args.empty() || args[0] != "install";
  for (std::size_t i = 1; !usage && i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--no-tunnel") {
      usage = tunnel.has_value();
      tunnel = "";
      continue;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      usage = true;
    } else if (word == "--ppp-dir") {
      pppDir = args[++i];
    } else if (word == "--pptp") {
      pptp = args[++i];
    } else if (word == "--tunnel") {
      usage = tunnel.has_value() || !IsSafeTunnelServer(args[i + 1]);
      tunnel = args[++i];
    } else {
      usage = true;
    }
  }
  // The program and the server stand in pppd's pty command, which a shell runs.
  if (usage || !IsSafeProgramPath(pptp)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  // pppd's shell runs the pty command with pppd's own PATH: the file is named in full.
  if (pptp.find('/') == std::string::npos) pptp = (std::filesystem::path(kPppProgramDir) / pptp).string();
  std::string server = tunnel.value_or("");
  std::string error;
  if (!tunnel && !PolicyTunnelServer(server, error)) return UserError(error);
  PeerInstall r = InstallPppdPeers(pppDir, server, pptp, InstalledConnectProgram());
  for (const std::string& line : r.done) std::printf("%s\n", line.c_str());
  if (!r.error.empty()) return UserError(r.error);
  return kExitOk;
}

CtlVerbRegistration reg({"linux", "set up pppd's peers files for real dialling (run once by root)", &Run});

}  // namespace
}  // namespace corvane::ctl
