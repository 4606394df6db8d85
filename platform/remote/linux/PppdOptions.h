#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/RasRecords.h"
#include "platform/remote/SerialLineSettings.h"
#include "platform/remote/linux/PppdPeers.h"

namespace corvane {

// Where pppd runs the link: a connected serial line, or a tunnel through
// the pptp client over an existing link (its command is in the peers file).
struct PppdLink {
  std::string tty;  // the serial device; empty for a tunnel
  std::uint32_t speed = 115200;
  SerialLineSettings::Flow flow = SerialLineSettings::Flow::Hardware;
  LcpEcho lcpEcho;
  std::string peer;  // the peers file pppd calls; empty: kDialPeer, or kTunnelPeer for a tunnel
  std::uint32_t idleSeconds = 0;  // pppd's "idle": hang up after this long without traffic; 0 never
};

// True for a server address that may stand in pppd's pty command (which a
// shell runs): host names and IPv4/IPv6 literals only.
bool IsSafeTunnelServer(std::string_view server);

// True when a line of pppd's options file is exactly `word` (comments after
// "#" and blanks aside); false when the file cannot be read.
bool PppdOptionsFileHas(const std::filesystem::path& file, std::string_view word);

// pppd's arguments (without the program name) for the entry: "call PEER"
// first (the peers file holds what pppd takes only from root: noauth, the
// passwordfd plugin, a tunnel's pptp command), then the link, the LCP echo,
// the entry's option bits, `user` with the user name, and the password's
// descriptor `passwordFd`, and the name servers' ipparam (PppdResolver.h).
// The password itself is never an argument.
std::vector<std::string> BuildPppdArguments(const RasEntry& entry, std::string_view userName, int passwordFd,
                                            const PppdLink& link);

}  // namespace corvane
