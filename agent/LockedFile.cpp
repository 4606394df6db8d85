#include "agent/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/Clock.h"

namespace corvane {

namespace {

// The pause between two tries of a bounded lock wait.
constexpr std::uint32_t kLockPollMs = 20;

// Locks `fd`: without `clock` it waits as long as it takes, else it tries
// until `waitMs` have passed.
bool LockDescriptor(int fd, int operation, Clock* clock, std::uint32_t waitMs, bool* timedOut) {
  if (!clock) {
    int rc;
    do {
      rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }
  const std::uint64_t start = clock->SteadyMs();
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const std::uint64_t waited = clock->SteadyMs() - start;
    if (waited >= waitMs) {
      if (timedOut) *timedOut = true;
      return false;
    }
    clock->Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(kLockPollMs, waitMs - waited)));
  }
}

}  // namespace

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path, int flags,
                                           Lock lock) {
  return OpenLocked(path, flags, lock, nullptr, 0, nullptr);
}

std::optional<LockedFile> LockedFile::OpenWithin(const std::filesystem::path& path, int flags, Lock lock,
                                                 Clock& clock, std::uint32_t waitMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  return OpenLocked(path, flags, lock, &clock, waitMs, timedOut);
}

std::optional<LockedFile> LockedFile::OpenLocked(const std::filesystem::path& path, int flags, Lock lock,
                                                 Clock* clock, std::uint32_t waitMs, bool* timedOut) {
  const int operation = lock == Lock::Shared ? LOCK_SH : LOCK_EX;
  const std::uint64_t start = clock ? clock->SteadyMs() : 0;
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    std::uint32_t left = 0;
    if (clock) {
      const std::uint64_t waited = clock->SteadyMs() - start;
      left = waited >= waitMs ? 0 : static_cast<std::uint32_t>(waitMs - waited);
    }
    if (!LockDescriptor(fd, operation, clock, left, timedOut)) {
      ::close(fd);
      return std::nullopt;
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return LockedFile(fd);
    }
    // Removed or replaced while we waited for the lock.
    ::close(fd);
    if (!(flags & O_CREAT)) return std::nullopt;
  }
}

// The source gives up its descriptor; otherwise its destructor would close it and drop the lock.
LockedFile::LockedFile(LockedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

LockedFile::~LockedFile() { Close(); }

void LockedFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // drops the lock
    fd_ = -1;
  }
}

bool LockedFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> LockedFile::Read(std::size_t maxBytes) {
  std::string buffer(maxBytes, '\0');
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }
}

std::optional<std::string> LockedFile::ReadAll() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) return std::nullopt;
  std::string all;
  for (;;) {
    auto piece = Read(4096);
    if (!piece) return std::nullopt;
    // A read may return less than asked before the end, so only an empty piece counts as the end.
    if (piece->empty()) return all;
    all += *piece;
  }
}

bool LockedFile::Truncate() { return ::ftruncate(fd_, 0) == 0; }

std::optional<long long> LockedFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

}  // namespace corvane
