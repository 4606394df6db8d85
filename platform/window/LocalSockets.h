#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Unix-domain sockets of the window layer: outside requests to a window and
// the automation server. They live in the user's runtime folder, which only
// the user may enter.

// $XDG_RUNTIME_DIR/corvane; without XDG_RUNTIME_DIR a folder inside the
// user's own home, $XDG_CACHE_HOME/corvane/run (default
// ~/.cache/corvane/run), which no other user can create ahead of this one
// as they could a fixed name in a shared folder such as /tmp. Empty when
// there is neither a runtime folder nor a home.
std::filesystem::path WindowRuntimeFolder();

// Creates the runtime folder (and its missing parents) with mode 0700 when
// missing, and closes a folder of this user that others may enter. False,
// with a reason that says the automation and outside requests are off, when
// it cannot, or when the folder is not a real folder of this user.
bool EnsureWindowRuntimeFolder(std::string* error);

// A listening stream socket at `path` with mode 0600, in a folder made by
// EnsureWindowRuntimeFolder. A socket file left behind by a process that
// ended is replaced; one that still answers is not. -1 on failure.
int ListenOnLocalSocket(const std::filesystem::path& path, std::string* error);

enum class LocalConnectResult {
  Connected,
  NoSuchSocket,  // nothing listens there
  Refused,       // no permission to reach it
  Failed,
};

// A connected stream socket, or -1 with the reason in `result`.
int ConnectToLocalSocket(const std::filesystem::path& path, LocalConnectResult& result);

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> LocalPeerUid(int fd);

// Bounds every later read and write on the socket.
void SetLocalSocketTimeout(int fd, int milliseconds);

bool WriteAllBytes(int fd, std::string_view bytes);
// False on end of stream, error or timeout before `size` bytes arrived.
bool ReadExactBytes(int fd, void* buffer, std::size_t size);

// Little-endian 32-bit fields of the wire formats.
void AppendU32(std::string& out, std::uint32_t value);
std::uint32_t ReadU32(const unsigned char* p);
bool ReadU32From(int fd, std::uint32_t& value);

// Closes the descriptor when it goes away.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd();
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace corvane
