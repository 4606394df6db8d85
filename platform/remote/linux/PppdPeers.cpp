#include "platform/remote/linux/PppdPeers.h"

#include <unistd.h>

#include <cctype>
#include <system_error>

#include "platform/remote/linux/PppdResolver.h"
#include "platform/remote/linux/SerialLines.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

constexpr const char* kHeader =
    "# Written by \"corvane-ctl linux install\"; the options pppd takes only from root.\n"
    "# The dialer runs \"pppd call NAME\" and adds the entry's own options.\n";

std::string Privileged() {
  // noauth: the client does not ask the provider to authenticate itself;
  // the plugin reads the password from the descriptor the dialer names.
  return "noauth\nplugin passwordfd.so\n";
}

// A whole decimal within [low, high].
std::optional<std::uint32_t> Bounded(std::string_view text, std::uint32_t low, std::uint32_t high) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint32_t v = static_cast<std::uint32_t>(ReadLeadingInt(text));
  if (v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

std::string DialPeerText(const std::string& connectProgram) {
  // nolock: the dialer holds the line's lock through the call and removes it
  // itself, also when it has to kill pppd; the distribution's options say
  // "lock", and a pppd killed while it still negotiates leaves its lock.
  // (With the connect program pppd opens the line itself, and the dialer
  // gives it "lock" on its command line, which comes after this file.)
  // replacedefaultroute: with the entry's "defaultroute" (a remote default
  // gateway) the link takes the default route from the one already there for
  // the call and gives it back at hang-up; without it pppd adds no route.
  std::string text = std::string(kHeader) + Privileged() + "nolock\nreplacedefaultroute\n";
  if (!connectProgram.empty())
    text += "# The modem phase runs on the line pppd holds, so that nothing the provider\n"
            "# sends after CONNECT is lost while pppd sets the line up.\n"
            "connect \"" + connectProgram + "\"\n";
  return text;
}

std::string InstalledConnectProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const std::filesystem::path program = self.parent_path() / "corvane-connect";
  // pppd's shell runs the line: a plain path only.
  const std::string p = program.string();
  for (char c : p)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '.' && c != '_' && c != '-') return "";
  return std::filesystem::is_regular_file(program, ec) && ::access(p.c_str(), X_OK) == 0 ? p : "";
}

namespace {

// Calls `line` with each line of `text`, trimmed, until it returns true;
// whether one did.
template <typename Fn>
bool AnyTrimmedLine(std::string_view text, Fn line) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view one =
        TrimLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line(one)) return true;
  }
  return false;
}

}  // namespace

bool PeerHasConnectProgram(const std::filesystem::path& peerFile) {
  std::string text;
  if (!ReadFileBytes(peerFile, text)) return false;
  return AnyTrimmedLine(text, [](std::string_view line) {
    return line.rfind("connect ", 0) == 0 || line.rfind("connect\t", 0) == 0;
  });
}

std::string TunnelPeerText(const std::string& server, const std::string& pptpProgram) {
  return std::string(kHeader) + "# The tunnel server comes from the device's connection policy: a changed\n"
                                "# server needs a new install.\n" +
         Privileged() + "pty \"" + pptpProgram + " " + server + " --nolaunchpppd\"\n";
}

std::optional<std::string> PeerTunnelServer(const std::filesystem::path& peerFile) {
  std::string text;
  if (!ReadFileBytes(peerFile, text)) return std::nullopt;
  std::optional<std::string> server;
  AnyTrimmedLine(text, [&](std::string_view line) {
    if (line.rfind("pty ", 0) != 0) return false;
    // pty "PROGRAM SERVER --nolaunchpppd"
    std::string_view cmd = TrimLine(line.substr(4));
    if (cmd.size() < 2 || cmd.front() != '"' || cmd.back() != '"') return true;
    cmd = cmd.substr(1, cmd.size() - 2);
    std::size_t a = cmd.find(' ');
    if (a == std::string_view::npos) return true;
    std::size_t b = cmd.find(' ', a + 1);
    server = std::string(cmd.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
    return true;
  });
  return server;
}

PeerInstall InstallPppdPeers(const std::filesystem::path& pppDir, const std::string& tunnelServer,
                             const std::string& pptpProgram, const std::string& connectProgram) {
  PeerInstall r;
  std::error_code ec;
  const std::filesystem::path peers = pppDir / "peers";
  std::filesystem::create_directories(peers, ec);
  auto write = [&](const std::filesystem::path& file, const std::string& text, const std::string& what) {
    if (!WriteFileAtomically(file, text, 0644)) {
      r.error = "cannot write " + file.string() + " (run it as root: \"sudo corvane-ctl linux install\")";
      return false;
    }
    r.done.push_back("wrote " + file.string() + ": " + what);
    return true;
  };
  if (!write(peers / kDialPeer, DialPeerText(connectProgram),
             connectProgram.empty() ? "the dial-up link (noauth, nolock, replacedefaultroute, the passwordfd plugin)"
                                    : "the dial-up link (noauth, nolock, replacedefaultroute, the passwordfd plugin, " +
                                          connectProgram + " as the connect program)"))
    return r;
  const std::filesystem::path tunnel = peers / kTunnelPeer;
  if (!tunnelServer.empty()) {
    if (!write(tunnel, TunnelPeerText(tunnelServer, pptpProgram),
               "the tunnel to " + tunnelServer + " (pptp as pppd's pty command); a changed server needs a new install"))
      return r;
  } else if (std::filesystem::remove(tunnel, ec)) {
    r.done.push_back("removed " + tunnel.string() + ": the connection policy names no tunnel server");
  }
  for (const char* dir : {"ip-up.d", "ip-down.d"}) {
    std::filesystem::create_directories(pppDir / dir, ec);
    const bool up = dir[3] == 'u';
    const std::filesystem::path script = pppDir / dir / kResolverScript;
    if (!WriteFileAtomically(script, up ? ResolverUpScript() : ResolverDownScript(), 0755)) {
      r.error = "cannot write " + script.string() + " (run it as root: \"sudo corvane-ctl linux install\")";
      return r;
    }
    r.done.push_back("wrote " + script.string() + ": the call's name servers for the system's resolver, " +
                     (up ? "at link up" : "undone at hang-up"));
  }
  const std::filesystem::path options = pppDir / "options";
  if (std::filesystem::exists(options, ec))
    r.done.push_back("kept " + options.string());
  else
    write(options, "# pppd refuses a caller who is not root without this file.\n",
          "pppd's own options (empty), which pppd needs for a caller who is not root");
  return r;
}

namespace {

// Calls `setting` with each key and value of the [Ppp] section of linux.ini.
template <typename Fn>
void ForEachPppSetting(const DeviceRoot& root, Fn setting) {
  auto reader = TextLineReader::Open(root.Map(kLinuxLinesIniPath));
  if (!reader) return;
  std::string line;
  bool inPpp = false;
  while (reader->ReadLine(line)) {
    std::string_view t = TrimLine(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') continue;
    if (t.front() == '[') {
      inPpp = t.back() == ']' && EqualsNoCase(TrimLine(t.substr(1, t.size() - 2)), "Ppp");
      continue;
    }
    std::size_t eq = t.find('=');
    if (!inPpp || eq == std::string_view::npos) continue;
    setting(TrimLine(t.substr(0, eq)), TrimLine(t.substr(eq + 1)));
  }
}

}  // namespace

std::uint32_t ReadIdleMinuteSeconds(const DeviceRoot& root) {
  std::uint32_t seconds = 60;
  ForEachPppSetting(root, [&](std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "IdleMinuteSeconds")) seconds = Bounded(value, 1, 3600).value_or(seconds);
  });
  return seconds;
}

std::filesystem::path ReadPppProgramDir(const DeviceRoot& root) {
  std::filesystem::path dir = kPppProgramDir;
  ForEachPppSetting(root, [&](std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "ProgramDir") && !value.empty() && value.front() == '/') dir = std::string(value);
  });
  return dir;
}

LcpEcho ReadLcpEcho(const DeviceRoot& root) {
  LcpEcho e;
  ForEachPppSetting(root, [&](std::string_view key, std::string_view value) {
    if (EqualsNoCase(key, "LcpEchoInterval")) e.interval = Bounded(value, 1, 3600).value_or(e.interval);
    else if (EqualsNoCase(key, "LcpEchoFailure")) e.failure = Bounded(value, 1, 100).value_or(e.failure);
  });
  return e;
}

}  // namespace corvane
