/*
 * Takes a flock on a newly opened descriptor and ties it to an object, whose destructor ends its
 * hold by closing that descriptor.
 */
#include "platform/system/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

std::unique_ptr<FileLock> FileLock::Acquire(const std::filesystem::path& file, Mode mode, bool wait) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  const int op = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int r;
  do {
    // A signal can interrupt a waiting flock; only that failure is tried again.
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { ::close(fd_); }

void FileLock::Downgrade() { ::flock(fd_, LOCK_SH); }

}  // namespace corvane
