#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class Clock;

// An open file descriptor holding a whole-file lock (flock) for as long as it
// lives. Stands in for the handheld's file-sharing modes between agent
// processes: writers hold the lock exclusively, so a record or a mark goes
// out in one piece and never interleaves with another process's bytes.
//
// Open waits for the lock and then checks that the path still names the file
// it locked; a file removed or replaced meanwhile (an upload deleting the data
// file, a report run deleting the timing file) is opened afresh when `flags`
// allow creating it, and is a failure otherwise.
class LockedFile {
 public:
  enum class Lock { Shared, Exclusive };

  // `flags` as for open(2); new files get mode 0600.
  static std::optional<LockedFile> Open(const std::filesystem::path& path, int flags, Lock lock);

  // Open with the wait for the lock bounded by `waitMs` of `clock` (polled,
  // so a ManualClock makes the wait instant); 0 tries once. `timedOut` tells
  // a lock still held by another process at the limit from other failures.
  static std::optional<LockedFile> OpenWithin(const std::filesystem::path& path, int flags, Lock lock,
                                              Clock& clock, std::uint32_t waitMs, bool* timedOut = nullptr);

  // Takes over `fd`, which already holds its lock.
  static LockedFile Adopt(int fd) { return LockedFile(fd); }

  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile();

  int Descriptor() const { return fd_; }

  // Writes all of `bytes` at the current offset (at the end for O_APPEND).
  bool WriteAll(std::string_view bytes);
  // Reads from the current offset up to `maxBytes`; empty at the end. nullopt on error.
  std::optional<std::string> Read(std::size_t maxBytes);
  // The whole content from the start; nullopt on error.
  std::optional<std::string> ReadAll();
  bool Truncate();
  std::optional<long long> Size() const;

  // Releases the lock and closes the descriptor.
  void Close();

 private:
  static std::optional<LockedFile> OpenLocked(const std::filesystem::path& path, int flags, Lock lock,
                                              Clock* clock, std::uint32_t waitMs, bool* timedOut);
  explicit LockedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace corvane
