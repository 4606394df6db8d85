#pragma once

#include <filesystem>
#include <memory>

namespace corvane {

// An advisory lock (flock) on a file of the device root, held while the
// object lives. The descriptor is closed on exec, so that processes the
// holder starts do not hold it.
class FileLock {
 public:
  enum class Mode { Shared, Exclusive };

  // The lock, or nullptr when `wait` is false and another process holds a
  // conflicting one (or the file cannot be opened).
  static std::unique_ptr<FileLock> Acquire(const std::filesystem::path& file, Mode mode, bool wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Turns an exclusive lock into a shared one.
  void Downgrade();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace corvane
