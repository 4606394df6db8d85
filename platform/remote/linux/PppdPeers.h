#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/DeviceRoot.h"

namespace corvane {

// The peers files of pppd that the dialer calls ("pppd call NAME"): the
// options pppd takes only from root, installed once by root under
// /etc/ppp/peers (corvane-ctl linux install), so that a user in group dip
// dials with unprivileged options alone.
inline constexpr const char* kDialPeer = "corvane";          // a connected serial line
inline constexpr const char* kTunnelPeer = "corvane-tunnel";  // pptp over a link

// The text of the dial-up peers file: noauth and the passwordfd plugin,
// and, when `connectProgram` is not empty, that program (corvane-connect,
// ConnectHandoff.h) as pppd's connect program: pppd then holds the line
// from the start and the dialer runs the modem phase on it.
std::string DialPeerText(const std::string& connectProgram = "");

// The connect program of the corvane-connect kind: the one installed
// beside the running program (corvane-ctl), or empty when there is none.
std::string InstalledConnectProgram();

// True when the peers file names a connect program (a "connect" line).
bool PeerHasConnectProgram(const std::filesystem::path& peerFile);
// The tunnel's: the same, and the pptp client to `server` as pppd's pty
// command (run as root: the tunnel needs raw GRE sockets). `server` must be
// IsSafeTunnelServer.
std::string TunnelPeerText(const std::string& server, const std::string& pptpProgram = "pptp");

// The server the tunnel peers file's pty command names; nullopt when the
// file cannot be read or names none.
std::optional<std::string> PeerTunnelServer(const std::filesystem::path& peerFile);

// What "linux install" wrote.
struct PeerInstall {
  std::vector<std::string> done;  // one line per file written or kept
  std::string error;              // set when a file could not be written
};

// Writes `pppDir`/peers/corvane, `pppDir`/peers/corvane-tunnel when
// `tunnelServer` is not empty (else removes a tunnel file left from before),
// the name servers' scripts `pppDir`/ip-up.d/corvane-dns and
// ip-down.d/corvane-dns (PppdResolver.h, mode 0755),
// and an empty `pppDir`/options when there is none (pppd refuses a caller
// who is not root without it). Files are replaced atomically, mode 0644.
// `connectProgram` as DialPeerText's.
PeerInstall InstallPppdPeers(const std::filesystem::path& pppDir, const std::string& tunnelServer,
                             const std::string& pptpProgram = "pptp", const std::string& connectProgram = "");

// How often pppd asks the provider for an LCP echo and after how many
// missing answers it ends the link.
struct LcpEcho {
  std::uint32_t interval = 30;  // seconds
  std::uint32_t failure = 4;
  bool operator==(const LcpEcho&) const = default;
};

// The [Ppp] section of "\Windows\linux.ini": LcpEchoInterval= (1..3600
// seconds) and LcpEchoFailure= (1..100); a missing or unreadable value keeps
// its default.
LcpEcho ReadLcpEcho(const DeviceRoot& root);

// Where pppd and its helper pptp are installed: Debian's ppp and pptp-linux
// put them in /usr/sbin, which an ordinary user's PATH (login's ENV_PATH)
// lacks, so PATH is never searched.
inline constexpr const char* kPppProgramDir = "/usr/sbin";

// The [Ppp] section's ProgramDir= (an absolute folder holding pppd and
// pptp); kPppProgramDir when it is missing or not absolute.
std::filesystem::path ReadPppProgramDir(const DeviceRoot& root);

// The [Ppp] section's IdleMinuteSeconds= (1..3600, default 60): how many
// seconds one minute of a dial's idle time is given to pppd (tests shorten it).
std::uint32_t ReadIdleMinuteSeconds(const DeviceRoot& root);

}  // namespace corvane
