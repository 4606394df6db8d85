#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remote/SerialLineSettings.h"

namespace corvane {

// An open serial line, locked the way Linux serial programs lock one: a
// UUCP lock file "LCK..NAME" holding the owner's process id as ten
// characters and a newline (NAME the device path below /dev with "/"
// turned into "_", after symbolic links are resolved). A lock whose
// process has ended is stale and taken over, and so is one whose process id
// now belongs to a process that started after the lock was written (ids
// are reused). Closing drops DTR (and
// leaves it down: speed 0) and removes the lock.
class SerialPort {
 public:
  enum class OpenError { None, NoDevice, InUse, Denied, Failed };

  // The first of /run/lock and /var/lock that this user may write.
  static std::filesystem::path DefaultLockDir();
  // The lock file that guards `device` in `lockDir`.
  static std::filesystem::path LockFileFor(const std::filesystem::path& device,
                                           const std::filesystem::path& lockDir);
  // True when a living process other than this one holds the lock of
  // `device` in `lockDir` (a lock folder this user may only read included).
  static bool LockedByOther(const std::filesystem::path& device, const std::filesystem::path& lockDir);

  // Removes the lock of `device` in `lockDir` when its process no longer
  // holds it (as a take-over would); true when no lock is left.
  static bool RemoveStaleLock(const std::filesystem::path& device, const std::filesystem::path& lockDir);

  // nullptr and the reason when the line cannot be opened or is locked.
  // An empty `lockDir` takes no lock.
  static std::unique_ptr<SerialPort> Open(const std::filesystem::path& device,
                                          const std::filesystem::path& lockDir, OpenError& error);
  // A line another process opened, locked and set up (pppd's, handed over
  // by its connect program): no lock, and closing it only closes `fd`; the
  // line's DTR and settings stay that process's.
  static std::unique_ptr<SerialPort> Adopt(int fd, const std::filesystem::path& device);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Raw 8N1 at `speed` with the flow control; DTR raised, modem lines honoured.
  bool Configure(std::uint32_t speed, SerialLineSettings::Flow flow);
  bool Write(std::string_view bytes);

  enum class ReadResult { Data, Timeout, Closed, Cancelled };
  // Appends what arrives within `timeoutMs` to `out`. `cancelFd`, when not
  // -1, ends the wait as soon as it becomes readable.
  ReadResult Read(std::string& out, int timeoutMs, int cancelFd);

  // Lowers DTR (the modem hangs up) and sets speed 0.
  void DropDtr();

  // Gives up the lock file while the line stays open, for a program that
  // takes the line's lock itself (pppd with its "lock" option).
  void ReleaseLock();

  int Fd() const { return fd_; }
  const std::filesystem::path& Device() const { return device_; }
  const std::filesystem::path& LockFile() const { return lockFile_; }

 private:
  SerialPort(int fd, std::filesystem::path device, std::filesystem::path lockFile);

  int fd_;
  std::filesystem::path device_;
  std::filesystem::path lockFile_;
  bool adopted_ = false;
};

}  // namespace corvane
