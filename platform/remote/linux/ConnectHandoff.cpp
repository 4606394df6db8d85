/*
 * Hands an open serial line from a helper program to the process that listens for it, over a Unix
 * socket in the abstract namespace. Both sides derive the socket's name from the user id and the
 * resolved device path, and each checks that the other runs as the same user. The program sends
 * the descriptor along with one byte and then waits; AcceptLine takes the line and keeps the
 * connection, and Finish answers on it with one byte that becomes the program's exit status.
 */
#include "platform/remote/linux/ConnectHandoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace corvane {
namespace {

// The abstract address of `name`; its length for bind and connect.
socklen_t Address(const std::string& name, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // A longer name is cut to fit; one byte is set aside for the leading NUL.
  const std::size_t n = std::min(name.size(), sizeof a.sun_path - 1);
  std::memcpy(a.sun_path + 1, name.data(), n);  // sun_path[0] stays NUL: the abstract namespace
  // The length covers just the bytes in use, because in an abstract name trailing NULs would count
  // as part of it.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool SameUser(int socket) {
  // The kernel supplies these credentials, not the peer; a failed query counts as another user.
  ucred c{};
  socklen_t len = sizeof c;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &c, &len) == 0 && c.uid == ::getuid();
}

std::filesystem::path Resolved(const std::filesystem::path& device) {
  // Follows symbolic links, so an alias of the device and the name ttyname_r reports lead to the
  // same socket. A path that cannot be resolved is used as given.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::canonical(device, ec);
  return ec ? device : p;
}

}  // namespace

std::string ConnectHandoff::SocketName(uid_t uid, const std::filesystem::path& device) {
  // For user 1000 and /dev/ttyUSB0 this gives "corvane-connect/1000/dev/ttyUSB0"; the path brings
  // its own slash.
  return "corvane-connect/" + std::to_string(uid) + Resolved(device).string();
}

std::unique_ptr<ConnectHandoff> ConnectHandoff::Listen(const std::filesystem::path& device) {
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return nullptr;
  sockaddr_un a;
  const socklen_t len = Address(SocketName(::getuid(), device), a);
  // bind fails while another socket holds the name. An abstract name vanishes with its socket, so
  // there is no file to remove first.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(s, 4) != 0) {
    ::close(s);
    return nullptr;
  }
  return std::unique_ptr<ConnectHandoff>(new ConnectHandoff(s));
}

ConnectHandoff::~ConnectHandoff() {
  if (peer_ >= 0) ::close(peer_);  // the program reads no word: it exits 1
  ::close(listen_);
}

// Returns the received descriptor, which the caller then owns, or -1. The listening socket does
// not block, so -1 also means that nobody has called.
int ConnectHandoff::AcceptLine() {
  int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return -1;
  if (!SameUser(c)) {
    ::close(c);
    return -1;
  }
  // The program sends its line at once; a short wait bounds a caller that does not.
  pollfd p{c, POLLIN, 0};
  if (::poll(&p, 1, 2000) != 1) {
    ::close(c);
    return -1;
  }
  char byte = 0;
  iovec io{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  int line = -1;
  // The descriptor arrives as ancillary data of a single byte. Close-on-exec is set as it is
  // received, leaving no gap in which a child could inherit it.
  if (::recvmsg(c, &m, MSG_CMSG_CLOEXEC) == 1 && !(m.msg_flags & MSG_CTRUNC)) {
    for (cmsghdr* h = CMSG_FIRSTHDR(&m); h; h = CMSG_NXTHDR(&m, h)) {
      if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS || h->cmsg_len != CMSG_LEN(sizeof(int))) continue;
      std::memcpy(&line, CMSG_DATA(h), sizeof line);
    }
  }
  if (line < 0) {
    ::close(c);
    return -1;
  }
  // A new caller replaces one still waiting for Finish; the earlier program sees its connection
  // close and exits with 1.
  if (peer_ >= 0) ::close(peer_);
  peer_ = c;
  return line;
}

void ConnectHandoff::Finish(bool connected) {
  if (peer_ < 0) return;
  const char word = connected ? 0 : 1;
  // MSG_NOSIGNAL keeps a program that has already gone from raising SIGPIPE here. The result is
  // ignored, as nobody is left to tell.
  [[maybe_unused]] ssize_t n = ::send(peer_, &word, 1, MSG_NOSIGNAL);
  ::close(peer_);
  peer_ = -1;
}

int RunConnectProgram(int lineFd, std::uint32_t timeoutMs) {
  char tty[256];
  // The device name comes from the descriptor itself, so lineFd must be a terminal; otherwise the
  // program ends with 1.
  if (::ttyname_r(lineFd, tty, sizeof tty) != 0) return 1;
  int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 1;
  sockaddr_un a;
  const socklen_t len = Address(ConnectHandoff::SocketName(::getuid(), tty), a);
  int status = 1;
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), len) == 0 && SameUser(s)) {
    char byte = 'L';
    iovec io{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* h = CMSG_FIRSTHDR(&m);
    h->cmsg_level = SOL_SOCKET;
    h->cmsg_type = SCM_RIGHTS;
    h->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(h), &lineFd, sizeof lineFd);
    if (::sendmsg(s, &m, MSG_NOSIGNAL) == 1) {
      pollfd p{s, POLLIN, 0};
      int r;
      // A wait interrupted by a signal starts again with the full timeout.
      do r = ::poll(&p, 1, static_cast<int>(timeoutMs));
      while (r < 0 && errno == EINTR);
      // Preset to failure: a timeout, or a connection closed without a word, leaves the status at
      // 1, and only a received 0 means success.
      char word = 1;
      if (r == 1 && ::recv(s, &word, 1, 0) == 1) status = word == 0 ? 0 : 1;
    }
  }
  ::close(s);
  return status;
}

}  // namespace corvane
