/*
 * Carries a single window message between processes over a per-window socket and brings back the
 * handler's 32-bit result. The client connects, sends a 16-byte request and waits for a 12-byte
 * reply; the server checks the peer's user, reads under a deadline, parses, runs the handler and
 * answers. Both directions start with a four-byte magic followed by little-endian fields.
 * ServeOutsideRequest leaves the connection open, so closing it is up to its caller.
 */
#include "platform/window/OutsideRequests.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

constexpr char kRequestMagic[4] = {'C', 'V', 'R', 'Q'};
constexpr char kReplyMagic[4] = {'C', 'V', 'R', 'P'};
// The handler may run a while (it is a sent message and may show a box).
constexpr int kAnswerTimeoutMs = 120000;

void Reply(int fd, OutsideRequestResult status, std::int32_t value) {
  WriteAllBytes(fd, OutsideReplyBytes(status, value));
}

// Reads `size` bytes that must all arrive before `deadline`, however they
// trickle in.
bool ReadBefore(int fd, unsigned char* p, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    // The remaining time is recomputed on every pass, so a peer sending one byte at a time cannot
    // extend the total. Less than a millisecond left rounds down to zero and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // poll can report data that is gone by the time of the read; MSG_DONTWAIT then gives EAGAIN
    // and a new pass, where a blocking read could overrun the deadline.
    const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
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
    // Only a missing listener means that the window does not exist; permission and other
    // connection errors are reported as Refused.
    return connected == LocalConnectResult::NoSuchSocket ? OutsideRequestResult::NoSuchWindow
                                                         : OutsideRequestResult::Refused;
  }
  SetLocalSocketTimeout(fd.get(), kAnswerTimeoutMs);
  std::string out(kRequestMagic, 4);
  AppendU32(out, message.message);
  AppendU32(out, message.wParam);
  AppendU32(out, static_cast<std::uint32_t>(message.lParam));
  // A refused peer may be closed before the request is written; that is a refusal too.
  WriteAllBytes(fd.get(), out);
  unsigned char in[12];
  if (!ReadExactBytes(fd.get(), in, sizeof in) || std::memcmp(in, kReplyMagic, 4) != 0)
    return OutsideRequestResult::Refused;
  const std::uint32_t status = ReadU32(in + 4);
  if (status != static_cast<std::uint32_t>(OutsideRequestResult::Delivered)) return OutsideRequestResult::Refused;
  // `result` is written only on delivery. The cast restores the sign: -1 travels as FF FF FF FF.
  if (result) *result = static_cast<std::int32_t>(ReadU32(in + 8));
  return OutsideRequestResult::Delivered;
}

std::optional<WindowMessage> ParseOutsideRequest(const unsigned char (&bytes)[kOutsideRequestSize]) {
  if (std::memcmp(bytes, kRequestMagic, 4) != 0) return std::nullopt;
  WindowMessage m;
  m.message = ReadU32(bytes + 4);
  m.wParam = ReadU32(bytes + 8);
  m.lParam = static_cast<std::int32_t>(ReadU32(bytes + 12));
  // Only this one message number is let through, so a peer cannot inject other window messages.
  if (m.message != kOutsideRequestMessage) return std::nullopt;
  return m;
}

std::string OutsideReplyBytes(OutsideRequestResult status, std::int32_t value) {
  std::string out(kReplyMagic, 4);
  AppendU32(out, static_cast<std::uint32_t>(status));
  AppendU32(out, static_cast<std::uint32_t>(value));
  return out;
}

OutsideRequestResult ServeOutsideRequest(int connection,
                                         const std::function<std::int32_t(const WindowMessage&)>& deliver) {
  // The user check comes before any byte is read, so another user's process cannot occupy the
  // server for the length of the deadline. An unknown peer is refused too.
  std::optional<uid_t> peer = LocalPeerUid(connection);
  if (!peer || *peer != geteuid()) {
    Reply(connection, OutsideRequestResult::Refused, 0);
    return OutsideRequestResult::Refused;
  }
  // ReadBefore keeps its own deadline; this limit also covers sending the reply to a client that
  // does not read.
  SetLocalSocketTimeout(connection, kOutsideRequestDeadlineMs);
  unsigned char in[kOutsideRequestSize];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOutsideRequestDeadlineMs);
  std::optional<WindowMessage> m;
  if (ReadBefore(connection, in, sizeof in, deadline)) m = ParseOutsideRequest(in);
  if (!m) {
    Reply(connection, OutsideRequestResult::Refused, 0);
    return OutsideRequestResult::Refused;
  }
  // The handler runs to completion here, with the client waiting. Without a handler the request
  // still counts as delivered, with value 0.
  const std::int32_t value = deliver ? deliver(*m) : 0;
  Reply(connection, OutsideRequestResult::Delivered, value);
  return OutsideRequestResult::Delivered;
}

}  // namespace corvane
