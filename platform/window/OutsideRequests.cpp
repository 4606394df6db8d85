/*
 * Carries one window message between two processes over a Unix-domain socket whose file name holds
 * the window's handle. The sender connects, writes a 16-byte request and blocks for a 12-byte
 * reply. The serving side checks the peer's user id, then the request's magic, then the message
 * number, and only then calls the handler; each of its paths writes a reply before returning. Once
 * connected, the sender reports anything but a well-formed delivered reply as a refusal.
 */
#include "platform/window/OutsideRequests.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

constexpr char kRequestMagic[4] = {'C', 'V', 'R', 'Q'};
constexpr char kReplyMagic[4] = {'C', 'V', 'R', 'P'};
constexpr int kIoTimeoutMs = 2000;
// The handler may run a while (it is a sent message and may show a box).
constexpr int kAnswerTimeoutMs = 120000;

void Reply(int fd, OutsideRequestResult status, std::int32_t value) {
  std::string out(kReplyMagic, 4);
  AppendU32(out, static_cast<std::uint32_t>(status));
  AppendU32(out, static_cast<std::uint32_t>(value));
  WriteAllBytes(fd, out);
}

}  // namespace

std::filesystem::path WindowSocketPath(std::uint32_t handle) {
  return WindowRuntimeFolder() / ("window-" + std::to_string(handle));
}

OutsideRequestResult SendOutsideRequest(std::uint32_t handle, const WindowMessage& message,
                                        std::int32_t* result) {
  LocalConnectResult connected;
  ScopedFd fd(ConnectToLocalSocket(WindowSocketPath(handle), connected));
  if (fd.get() < 0) {
    return connected == LocalConnectResult::NoSuchSocket ? OutsideRequestResult::NoSuchWindow
                                                         : OutsideRequestResult::Refused;
  }
  SetLocalSocketTimeout(fd.get(), kAnswerTimeoutMs);
  std::string out(kRequestMagic, 4);
  AppendU32(out, message.message);
  AppendU32(out, message.wParam);
  // The signed value travels as its 32-bit pattern: -1 goes out as 0xFFFFFFFF and the cast on the
  // serving side turns it back.
  AppendU32(out, static_cast<std::uint32_t>(message.lParam));
  // A refused peer may be closed before the request is written; that is a refusal too.
  WriteAllBytes(fd.get(), out);
  unsigned char in[12];
  if (!ReadExactBytes(fd.get(), in, sizeof in) || std::memcmp(in, kReplyMagic, 4) != 0)
    return OutsideRequestResult::Refused;
  const std::uint32_t status = ReadU32(in + 4);
  if (status != static_cast<std::uint32_t>(OutsideRequestResult::Delivered)) return OutsideRequestResult::Refused;
  if (result) *result = static_cast<std::int32_t>(ReadU32(in + 8));
  return OutsideRequestResult::Delivered;
}

OutsideRequestResult ServeOutsideRequest(int connection,
                                         const std::function<std::int32_t(const WindowMessage&)>& deliver) {
  std::optional<uid_t> peer = LocalPeerUid(connection);
  // Comes before the first read, so a peer of another user, or one whose id is unknown, is turned
  // away without its bytes being waited for.
  if (!peer || *peer != geteuid()) {
    Reply(connection, OutsideRequestResult::Refused, 0);
    return OutsideRequestResult::Refused;
  }
  SetLocalSocketTimeout(connection, kIoTimeoutMs);
  unsigned char in[16];
  if (!ReadExactBytes(connection, in, sizeof in) || std::memcmp(in, kRequestMagic, 4) != 0) {
    Reply(connection, OutsideRequestResult::Refused, 0);
    return OutsideRequestResult::Refused;
  }
  WindowMessage m;
  m.message = ReadU32(in + 4);
  m.wParam = ReadU32(in + 8);
  m.lParam = static_cast<std::int32_t>(ReadU32(in + 12));
  // 1023 is refused here; 1024 is the lowest number that reaches the handler.
  if (m.message < kUserMessageBase) {
    Reply(connection, OutsideRequestResult::Refused, 0);
    return OutsideRequestResult::Refused;
  }
  // An empty handler still counts as delivered, with result 0.
  const std::int32_t value = deliver ? deliver(m) : 0;
  Reply(connection, OutsideRequestResult::Delivered, value);
  return OutsideRequestResult::Delivered;
}

}  // namespace corvane
