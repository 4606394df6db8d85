// The agent's reading of a servlet's response, the bytes sent by a peer over
// a connected socket pair that then closes its end.
#include <sys/socket.h>
#include <unistd.h>

#include "agent/QualityUpload.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  if (size == 0 || size > 65536) return 0;  // the peer's bytes must fit the socket buffer
  static const unsigned kCodePages[] = {1252, 437, 850, 932, 936, 949, 950, 65001};
  unsigned codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  int buffer = 1 << 18;
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  std::size_t sent = 0;
  while (sent < size - 1) {
    ssize_t n = ::send(fds[1], data + 1 + sent, size - 1 - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fds[1]);

  ServletConnection connection;
  connection.socket = fds[0];
  connection.timeout = SocketTimeout{1, 0};
  connection.ansiCodePage = codePage;
  int lines = ReadResponseHeaders(connection);
  if (lines < 0) __builtin_trap();
  // What is left, line by line, as the reader meets it after the headers.
  while (ReadResponseLine(connection).bytesReceived != 0) {
  }
  return 0;
}
