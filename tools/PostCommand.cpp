// corvane-ctl post: an outside request to a window of the dialer by its handle.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/OutsideRequests.h"
#include "tools/CtlVerb.h"

namespace corvane::ctl {
namespace {

constexpr const char kUsage[] =
    "usage: corvane-ctl post HANDLE MSG WPARAM LPARAM\n"
    "Sends window message MSG with its word and long parameters to the window\n"
    "HANDLE of a program of this user, as a sent message. The dialer's windows\n"
    "take only the outside request, 1126, from other programs.\n"
    "Exit 0 delivered, 1 no such window, 2 refused (or a usage error).\n";

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. A trailing character
// as in "12x" fails, and out is written only on success.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 1 && IsHelp(args[0])) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  long long handle = 0, msg = 0, w = 0, l = 0;
  // Both parameters accept a signed or an unsigned spelling of 32 bits; handle 0 is a usage error.
  if (args.size() != 4 || !ParseNumber(args[0], 1, 0xFFFFFFFFLL, handle) ||
      !ParseNumber(args[1], 0, 0xFFFFFFFFLL, msg) || !ParseNumber(args[2], -0x80000000LL, 0xFFFFFFFFLL, w) ||
      !ParseNumber(args[3], -0x80000000LL, 0xFFFFFFFFLL, l)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  WindowMessage m;
  m.message = static_cast<std::uint32_t>(msg);
  m.wParam = static_cast<std::uint32_t>(w);
  // Going through the unsigned type keeps the low 32 bits, so 4294967295 and -1 both become -1.
  m.lParam = static_cast<std::int32_t>(static_cast<std::uint32_t>(l));
  switch (SendOutsideRequest(static_cast<std::uint32_t>(handle), m)) {
    case OutsideRequestResult::Delivered:
      return 0;
    case OutsideRequestResult::NoSuchWindow:
      std::fprintf(stderr, "corvane-ctl post: no window %s\n", args[0].c_str());
      return 1;
    // Refusal shares exit code 2 with bad usage; only the text on standard error tells them apart.
    case OutsideRequestResult::Refused:
      break;
  }
  std::fprintf(stderr, "corvane-ctl post: window %s refused the request\n", args[0].c_str());
  return 2;
}

CtlVerbRegistration reg({"post", "send a message to a dialer window by its handle", &Run});

}  // namespace
}  // namespace corvane::ctl
