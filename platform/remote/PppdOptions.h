#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/RasRecords.h"
#include "platform/remote/SerialLineSettings.h"

namespace corvane {

// Where pppd runs the link: a connected serial line, or a tunnel through
// the pptp client over an existing link.
struct PppdLink {
  std::string tty;  // the serial device; empty for a tunnel
  std::uint32_t speed = 115200;
  SerialLineSettings::Flow flow = SerialLineSettings::Flow::Hardware;
  std::string tunnelServer;         // a tunnel's server address
  std::string pptpProgram = "pptp";
};

// True for a server address that may stand in pppd's pty command (which a
// shell runs): host names and IPv4/IPv6 literals only.
bool IsSafeTunnelServer(std::string_view server);

// True when a line of pppd's options file is exactly `word` (comments after
// "#" and blanks aside); false when the file cannot be read.
bool PppdOptionsFileHas(const std::filesystem::path& file, std::string_view word);

// pppd's arguments (without the program name) for the entry: the link, the
// entry's option bits, `user` with the user name, and the password through
// the passwordfd plugin on descriptor `passwordFd`. The password itself is
// never an argument. The tunnel server must be IsSafeTunnelServer.
std::vector<std::string> BuildPppdArguments(const RasEntry& entry, std::string_view userName, int passwordFd,
                                            const PppdLink& link);

}  // namespace corvane
