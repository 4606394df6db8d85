#include "platform/remote/linux/PppdOptions.h"

#include <algorithm>

#include "platform/remote/linux/PppdResolver.h"
#include "platform/system/TextFiles.h"

namespace corvane {

bool IsSafeTunnelServer(std::string_view server) {
  if (server.empty() || server.size() > 253 || server.front() == '-') return false;
  return std::all_of(server.begin(), server.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':';
  });
}

bool PppdOptionsFileHas(const std::filesystem::path& file, std::string_view word) {
  std::string text;
  if (!ReadFileBytes(file, text)) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::size_t a = line.find_first_not_of(" \t\r");
    std::size_t b = line.find_last_not_of(" \t\r");
    if (a != std::string::npos && line.substr(a, b - a + 1) == word) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> BuildPppdArguments(const RasEntry& e, std::string_view userName, int passwordFd,
                                            const PppdLink& link) {
  std::vector<std::string> a;
  // First, so that the plugin is loaded before its passwordfd option.
  a.push_back("call");
  a.push_back(!link.peer.empty() ? link.peer : link.tty.empty() ? kTunnelPeer : kDialPeer);
  if (!link.tty.empty()) {
    a.push_back(link.tty);
    a.push_back(std::to_string(link.speed));
    switch (link.flow) {
      case SerialLineSettings::Flow::Hardware: a.push_back("crtscts"); break;
      case SerialLineSettings::Flow::Software: a.push_back("xonxoff"); break;
      case SerialLineSettings::Flow::None: a.push_back("nocrtscts"); break;
    }
    // The modem is already connected: no chat, no lock of pppd's own (the
    // dialer holds the line's lock), carrier detect followed.
    a.push_back("modem");
  }
  // nodetach: the dialer follows pppd's lines and its exit.
  a.push_back("nodetach");
  a.push_back("lcp-echo-interval");
  a.push_back(std::to_string(link.lcpEcho.interval));
  a.push_back("lcp-echo-failure");
  a.push_back(std::to_string(link.lcpEcho.failure));
  if (link.idleSeconds > 0) {
    a.push_back("idle");
    a.push_back(std::to_string(link.idleSeconds));
  }

  if (!userName.empty()) {
    a.push_back("user");
    a.push_back(std::string(userName));
  }
  a.push_back("passwordfd");
  a.push_back(std::to_string(passwordFd));

  if ((e.options & kRaseoSwCompression) == 0) {
    a.push_back("nobsdcomp");
    a.push_back("nodeflate");
  }
  if ((e.options & kRaseoIpHeaderCompression) == 0) a.push_back("novj");
  if (e.options & kRaseoRemoteDefaultGateway) a.push_back("defaultroute");
  if (e.options & (kRaseoRequireEncryptedPw | kRaseoRequireMsEncryptedPw)) a.push_back("refuse-pap");
  if (e.options & kRaseoRequireMsEncryptedPw) {
    // Only MS-CHAP v2 is left for authenticating to the peer.
    for (const char* w : {"refuse-chap", "refuse-mschap", "refuse-eap"}) a.push_back(w);
  }
  if (e.options & kRaseoRequireDataEncryption) a.push_back("require-mppe");
  if ((e.options & kRaseoSpecificIpAddr) && !e.ipAddr.IsZero()) {
    a.push_back(e.ipAddr.ToString() + ":");
  } else {
    a.push_back("noipdefault");
  }
  // Without name servers of its own the entry takes the provider's.
  if ((e.options & kRaseoSpecificNameServers) == 0 || e.dnsAddr.IsZero()) a.push_back("usepeerdns");
  // The name servers for the system's resolver, by the scripts of
  // "linux install" (PppdResolver.h) at link up and down.
  a.push_back("ipparam");
  a.push_back(NameServersIpParam(e));
  return a;
}

}  // namespace corvane
