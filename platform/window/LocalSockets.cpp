/*
 * Provides the Unix-domain socket plumbing of the window layer: a private folder, listening and
 * connecting, and byte-exact reads and writes. EnsureWindowRuntimeFolder has to succeed before
 * ListenOnLocalSocket, which does not create the folder itself. Functions that open a socket hold
 * it in a ScopedFd until they succeed, then release it to the caller, who must close it. Failures
 * come back as return values, with the reason in an optional string or a result enum.
 */
#include "platform/window/LocalSockets.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace corvane {
namespace {

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero, so a name as long as the array is already too
  // long. An empty runtime folder leads to a relative name, which is rejected here as well.
  const std::string p = path.string();
  // A relative name would depend on the working folder.
  if (!path.is_absolute() || p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

ScopedFd::~ScopedFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path WindowRuntimeFolder() {
  // An empty variable counts as unset. The fallbacks below accept absolute paths only, and the
  // password entry is consulted only when HOME is unusable.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::filesystem::path(runtime) / "corvane";
  std::filesystem::path cache;
  if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache && xdgCache[0] == '/') {
    cache = xdgCache;
  } else {
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
      home = h;
    } else if (const passwd* pw = ::getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
      home = pw->pw_dir;
    } else {
      return {};
    }
    cache = home / ".cache";
  }
  return cache / "corvane" / "run";
}

bool EnsureWindowRuntimeFolder(std::string* error) {
  constexpr const char* kOff = "; the automation and outside requests are off";
  const std::filesystem::path path = WindowRuntimeFolder();
  if (path.empty()) {
    SetError(error, std::string("no runtime folder: neither XDG_RUNTIME_DIR nor a home folder is set") + kOff);
    return false;
  }
  const std::string folder = path.string();
  // Missing parents below the home are made private too; with
  // XDG_RUNTIME_DIR only the last one is missing.
  std::filesystem::path made;
  // Builds the path up one part at a time: "/run/user/1000/corvane" tries /run, /run/user and so
  // on. EEXIST is the normal case for the upper parts, and it says nothing about what kind of
  // entry exists, hence the checks after the loop.
  for (const auto& part : path) {
    made /= part;
    if (made == made.root_path()) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, made.string() + ": " + std::strerror(errno) + kOff);
      return false;
    }
  }
  struct stat st {};
  // lstat does not follow a symbolic link in the last part, so a link to a folder fails the
  // S_ISDIR test instead of passing as its target.
  if (::lstat(folder.c_str(), &st) != 0) {
    SetError(error, folder + ": " + std::strerror(errno) + kOff);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, folder + ": not a folder" + kOff);
    return false;
  }
  if (st.st_uid != geteuid()) {
    SetError(error, folder + ": belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
                        std::to_string(geteuid()) + "), and is refused" + kOff);
    return false;
  }
  // 077 selects the group and other bits: mode 0755 leaves 055 and is changed to 0700, while 0700
  // needs no chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    SetError(error, folder + ": open to other users and cannot be closed" + kOff);
    return false;
  }
  return true;
}

int ListenOnLocalSocket(const std::filesystem::path& path, std::string* error) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) {
    SetError(error, path.string() + ": path too long for a socket");
    return -1;
  }
  struct stat st {};
  if (::lstat(addr.sun_path, &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      SetError(error, path.string() + ": exists and is not a socket");
      return -1;
    }
    // bind fails when the name already exists, even if its owner has ended, so a leftover file
    // must be removed first. A connection that succeeds proves a live listener, and its file is
    // left alone.
    LocalConnectResult r;
    int probe = ConnectToLocalSocket(path, r);
    if (probe >= 0) {
      ::close(probe);
      SetError(error, path.string() + ": in use");
      return -1;
    }
    ::unlink(addr.sun_path);
  }
  ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    SetError(error, std::string("socket: ") + std::strerror(errno));
    return -1;
  }
  // bind creates the socket file, so failures after this point must also unlink it; closing the
  // descriptor does not remove it.
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    SetError(error, path.string() + ": " + std::strerror(errno));
    return -1;
  }
  // The folder is closed to others already; the mode keeps the socket private
  // even if the folder is opened later.
  if (::chmod(addr.sun_path, 0600) != 0 || ::listen(fd.get(), 16) != 0) {
    SetError(error, path.string() + ": " + std::strerror(errno));
    ::unlink(addr.sun_path);
    return -1;
  }
  return fd.release();
}

int ConnectToLocalSocket(const std::filesystem::path& path, LocalConnectResult& result) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) {
    result = LocalConnectResult::NoSuchSocket;
    return -1;
  }
  ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    result = LocalConnectResult::Failed;
    return -1;
  }
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // ENOENT means there is no file, ECONNREFUSED a file with no listener behind it, as after a
    // process that ended. Both tell the caller that nobody is there, unlike a permission error.
    switch (errno) {
      case ENOENT:
      case ECONNREFUSED:
      case ENOTDIR:
        result = LocalConnectResult::NoSuchSocket;
        break;
      case EACCES:
      case EPERM:
        result = LocalConnectResult::Refused;
        break;
      default:
        result = LocalConnectResult::Failed;
    }
    return -1;
  }
  result = LocalConnectResult::Connected;
  return fd.release();
}

std::optional<uid_t> LocalPeerUid(int fd) {
  // The kernel records these credentials when the connection is made, so the peer cannot choose
  // them through the data it sends.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
  return cred.uid;
}

void SetLocalSocketTimeout(int fd, int milliseconds) {
  timeval tv{};
  // 1500 ms becomes 1 s and 500000 us. Zero would switch the limit off. The limit applies to each
  // call separately, so a peer sending single bytes can stretch a longer read well beyond it.
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadExactBytes(int fd, void* buffer, std::size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the stream; an expired timeout arrives as a negative result. Either way
    // the buffer may already be partly filled.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void AppendU32(std::string& out, std::uint32_t value) {
  // Shifting makes the order independent of the host: 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t ReadU32(const unsigned char* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool ReadU32From(int fd, std::uint32_t& value) {
  unsigned char b[4];
  if (!ReadExactBytes(fd, b, 4)) return false;
  value = ReadU32(b);
  return true;
}

}  // namespace corvane
