/*
 * Opens a file, waits for its lock and hands out an object only if the path still names the locked
 * file. Reads and writes then go through that one descriptor and share its offset, and closing it,
 * directly, by move assignment or by the destructor, releases the lock.
 */
#include "agent/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path, int flags,
                                           Lock lock) {
  const int operation = lock == Lock::Shared ? LOCK_SH : LOCK_EX;
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    int rc;
    do {
      rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(fd);
      return std::nullopt;
    }
    // The lock belongs to the inode, not the name, so a waiter can be granted it on a file that is
    // already unlinked, where its writes would be lost. Inode numbers are unique only within one
    // device, hence both comparisons.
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
