/*
 * Opens, locks, sets up and drives a serial line through termios and poll. Open takes the lock
 * file first and the device second, and gives the lock back if the device fails; Configure then
 * sets the raw mode and speed that Read and Write rely on. The descriptor is non-blocking, so all
 * waiting happens in poll. The lock functions share one rule for whether a lock still counts: its
 * process must be alive and must not have started after the lock was written.
 */
#include "platform/remote/linux/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/remote/ProcessIdentity.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// A speed without a case here, such as 12345, gives 115200.
speed_t SpeedConstant(std::uint32_t speed) {
  switch (speed) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B115200;
  }
}

// The process id a lock file names; 0 when unreadable.
pid_t LockOwner(const std::filesystem::path& lock) {
  // With O_NOFOLLOW a symbolic link in the lock's place is not read and counts as naming no
  // process.
  int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char buf[64] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  // HDB locks hold the id as text; old binary locks as a 4-byte integer.
  if (n == 4 && (buf[0] < '0' || buf[0] > '9') && buf[0] != ' ') {
    // A negative value is returned as it is; Alive turns it down.
    std::int32_t v;
    std::memcpy(&v, buf, 4);
    return v;
  }
  // strtol skips the padding, so "      1234" gives 1234, and text without a number gives 0.
  long v = std::strtol(buf, nullptr, 10);
  return v > 0 ? static_cast<pid_t>(v) : 0;
}

// Signal 0 only asks whether the process exists, and EPERM means it does but belongs to another
// user. Ids of 0 and below are kept out because kill would take them as process groups.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// When the process started, in seconds of the wall clock; nullopt when
// unknown. The boot time is whole seconds, so this is up to a second early.
std::optional<double> StartedAt(pid_t pid) {
  const std::string ticks = ProcessIdentity::Of(static_cast<std::uint32_t>(pid)).startToken;
  if (ticks.empty()) return std::nullopt;
  std::string stat;
  if (!ReadFileBytes("/proc/stat", stat)) return std::nullopt;
  const std::size_t at = stat.find("\nbtime ");
  if (at == std::string::npos) return std::nullopt;
  const double boot = std::strtod(stat.c_str() + at + 7, nullptr);
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (boot <= 0 || hz <= 0) return std::nullopt;
  // The start token counts clock ticks since boot: with a boot time of 1000, 250 ticks and 100
  // ticks a second, the process started at 1002.5.
  return boot + std::strtod(ticks.c_str(), nullptr) / static_cast<double>(hz);
}

// Whether the lock's process still holds it: it runs, and it is the one
// that wrote the lock, not a later process that got the same id (one that
// started after the lock file was written).
bool HoldsLock(pid_t owner, const std::filesystem::path& lock) {
  if (!Alive(owner)) return false;
  struct stat st {};
  // When the lock's time or the process's start can't be told, the lock counts as held, so a live
  // owner isn't robbed of it.
  if (::stat(lock.c_str(), &st) != 0) return true;
  const std::optional<double> started = StartedAt(owner);
  if (!started) return true;
  const double written = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  // A start at 1002.5 and a lock written at 1010 fit together; a lock written at 990 was left by
  // an earlier process with the same id. A start computed slightly early errs towards held.
  return *started <= written;
}

// Takes the lock atomically: a private file linked to the lock's name.
bool TakeLock(const std::filesystem::path& lock) {
  const std::filesystem::path temp = lock.parent_path() / Format("LTMP.%d", static_cast<int>(::getpid()));
  // The second round is for a stale lock removed in the first. If another program links its own
  // lock in between, that round finds a live owner and gives up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text = Format("%10d\n", static_cast<int>(::getpid()));
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // link fails when the name exists, so only one program can win, and the lock never shows up
    // half written.
    bool linked = written && ::link(temp.c_str(), lock.c_str()) == 0;
    ::unlink(temp.c_str());
    if (linked) return true;
    if (!written || errno != EEXIST) return false;
    pid_t owner = LockOwner(lock);
    // A lock of this very process also counts as taken, so it can't open the same device twice
    // under a lock.
    if (owner == ::getpid() || HoldsLock(owner, lock)) return false;
    ::unlink(lock.c_str());  // stale: its process has ended
  }
  return false;
}

}  // namespace

std::filesystem::path SerialPort::DefaultLockDir() {
  // Creating a file in a folder takes both write and search permission.
  for (const char* dir : {"/run/lock", "/var/lock"})
    if (::access(dir, W_OK | X_OK) == 0) return dir;
  return {};
}

std::filesystem::path SerialPort::LockFileFor(const std::filesystem::path& device,
                                              const std::filesystem::path& lockDir) {
  std::error_code ec;
  // Resolving links makes every name of a device lead to one lock: a by-id link to /dev/ttyUSB0
  // gives LCK..ttyUSB0. If that fails, the path is used as given.
  std::filesystem::path real = std::filesystem::canonical(device, ec);
  std::string name = (ec ? device : real).string();
  if (name.rfind("/dev/", 0) == 0) name = name.substr(5);
  else if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // A device in a subfolder keeps it in the name: /dev/pts/3 gives LCK..pts_3.
  for (char& c : name)
    if (c == '/') c = '_';
  return lockDir / ("LCK.." + name);
}

bool SerialPort::RemoveStaleLock(const std::filesystem::path& device, const std::filesystem::path& lockDir) {
  if (lockDir.empty()) return true;
  const std::filesystem::path lock = LockFileFor(device, lockDir);
  if (::access(lock.c_str(), F_OK) != 0) return true;
  const pid_t owner = LockOwner(lock);
  if (owner == ::getpid() || HoldsLock(owner, lock)) return false;
  // ENOENT means somebody else removed the lock meanwhile, which is just as good.
  return ::unlink(lock.c_str()) == 0 || errno == ENOENT;
}

bool SerialPort::LockedByOther(const std::filesystem::path& device, const std::filesystem::path& lockDir) {
  const std::filesystem::path lock = LockFileFor(device, lockDir);
  // Without a lock file the owner is 0, which HoldsLock turns down, so the device counts as free.
  const pid_t owner = LockOwner(lock);
  return owner != ::getpid() && HoldsLock(owner, lock);
}

std::unique_ptr<SerialPort> SerialPort::Open(const std::filesystem::path& device,
                                             const std::filesystem::path& lockDir, OpenError& error) {
  error = OpenError::None;
  // Checked before locking, so that a missing device leaves no lock file behind.
  if (::access(device.c_str(), F_OK) != 0) {
    error = OpenError::NoDevice;
    return nullptr;
  }
  std::filesystem::path lock;
  if (!lockDir.empty()) {
    lock = LockFileFor(device, lockDir);
    if (!TakeLock(lock)) {
      error = OpenError::InUse;
      return nullptr;
    }
  }
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
  // becoming the controlling terminal.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno is read before the unlink below, which may change it.
    error = errno == EACCES || errno == EPERM ? OpenError::Denied
            : errno == EBUSY                  ? OpenError::InUse
                                              : OpenError::Failed;
    if (!lock.empty()) ::unlink(lock.c_str());
    return nullptr;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    if (!lock.empty()) ::unlink(lock.c_str());
    error = OpenError::Failed;
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(fd, device, lock));
}

SerialPort::SerialPort(int fd, std::filesystem::path device, std::filesystem::path lockFile)
    : fd_(fd), device_(std::move(device)), lockFile_(std::move(lockFile)) {}

std::unique_ptr<SerialPort> SerialPort::Adopt(int fd, const std::filesystem::path& device) {
  std::unique_ptr<SerialPort> port(new SerialPort(fd, device, {}));
  port->adopted_ = true;
  return port;
}

SerialPort::~SerialPort() {
  // DTR stays low after the close (speed 0, HUPCL): restoring the former
  // settings would raise it again at once, too soon for the modem to hang up.
  if (!adopted_) DropDtr();
  ::close(fd_);
  // The lock is removed only while it still names this process; another program may have put its
  // own in its place.
  if (!lockFile_.empty() && LockOwner(lockFile_) == ::getpid()) ::unlink(lockFile_.c_str());
}

bool SerialPort::Configure(std::uint32_t speed, SerialLineSettings::Flow flow) {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return false;
  ::cfmakeraw(&t);
  // CLOCAL ignores the carrier signal, so the modem can be talked to before there is a connection.
  t.c_cflag |= CLOCAL | CREAD | HUPCL;  // HUPCL: a close hangs up
  t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (flow == SerialLineSettings::Flow::Hardware) t.c_cflag |= CRTSCTS;
  if (flow == SerialLineSettings::Flow::Software) t.c_iflag |= IXON | IXOFF;
  // With both at 0 a read gives what is there and returns at once; Read has poll do the waiting.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, SpeedConstant(speed));
  ::cfsetospeed(&t, SpeedConstant(speed));
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  int dtr = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &dtr);  // a pseudo-terminal has no modem lines
  return true;
}

bool SerialPort::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The output buffer is full: wait up to a second for room. On false, part of the bytes may
      // have gone out already.
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

SerialPort::ReadResult SerialPort::Read(std::string& out, int timeoutMs, int cancelFd) {
  pollfd p[2] = {{fd_, POLLIN, 0}, {cancelFd, POLLIN, 0}};
  int r;
  do {
    r = ::poll(p, cancelFd >= 0 ? 2 : 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return ReadResult::Closed;
  if (r == 0) return ReadResult::Timeout;
  // Looked at before the data, so a cancel wins when both are ready, and the bytes stay unread in
  // the driver.
  if (cancelFd >= 0 && (p[1].revents & POLLIN)) return ReadResult::Cancelled;
  char buf[512];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    out.append(buf, static_cast<std::size_t>(n));
    return ReadResult::Data;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ReadResult::Timeout;
  return ReadResult::Closed;  // hang-up (EIO) or end of file
}

void SerialPort::ReleaseLock() {
  if (!lockFile_.empty() && LockOwner(lockFile_) == ::getpid()) ::unlink(lockFile_.c_str());
  // With the path gone the destructor leaves the lock alone, whoever holds it by then.
  lockFile_.clear();
}

void SerialPort::DropDtr() {
  int dtr = TIOCM_DTR;
  ::ioctl(fd_, TIOCMBIC, &dtr);
  // The speed of 0 stays after this, so the line needs Configure before it can be used again.
  termios t{};
  if (::tcgetattr(fd_, &t) == 0) {
    ::cfsetospeed(&t, B0);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
}

}  // namespace corvane
