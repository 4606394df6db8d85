#include "app/DialerInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/window/LocalSockets.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr char kRequest[4] = {'C', 'V', 'F', 'W'};
constexpr char kAnswer[4] = {'C', 'V', 'O', 'K'};
// A dialer that is ending may close its socket while a start talks to it;
// the start then looks again, a few times.
constexpr int kClaimAttempts = 5;
constexpr auto kPauseBetweenAttempts = std::chrono::milliseconds(100);

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint64_t PathHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The device's runtime folder, made private to this user when missing.
bool EnsureDeviceFolder(const fs::path& folder, std::string& note) {
  if (!EnsureWindowRuntimeFolder(&note)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    note = folder.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    note = folder.string() + ": not a folder of this user";
    return false;
  }
  return true;
}

enum class AskResult { Answered, Ended, Silent };

// Asks the dialer at the other end of `fd` to come forward.
AskResult AskToComeForward(int fd, int timeoutMs) {
  SetLocalSocketTimeout(fd, timeoutMs);
  if (!WriteAllBytes(fd, std::string_view(kRequest, sizeof kRequest))) return AskResult::Ended;
  char answer[sizeof kAnswer];
  errno = 0;
  if (ReadExactBytes(fd, answer, sizeof answer))
    return std::memcmp(answer, kAnswer, sizeof kAnswer) == 0 ? AskResult::Answered : AskResult::Ended;
  return errno == EAGAIN || errno == EWOULDBLOCK ? AskResult::Silent : AskResult::Ended;
}

}  // namespace

fs::path DialerInstance::DeviceRuntimeFolder(const DeviceRoot& root) {
  const fs::path runtime = WindowRuntimeFolder();
  if (runtime.empty()) return {};
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(root.Root(), ec), ec);
  if (ec) full = fs::absolute(root.Root()).lexically_normal();
  return runtime / ("device-" + Hex64(PathHash(full.string())));
}

DialerInstance::Claim DialerInstance::ClaimDevice(const DeviceRoot& root, std::unique_ptr<DialerInstance>& instance,
                                                  std::string& note, int answerTimeoutMs) {
  instance.reset();
  const fs::path folder = DeviceRuntimeFolder(root);
  if (folder.empty()) {
    note = "no runtime folder: neither XDG_RUNTIME_DIR nor a home folder is set";
    return Claim::Unavailable;
  }
  if (!EnsureDeviceFolder(folder, note)) return Claim::Unavailable;
  const fs::path socket = folder / "dialer";
  const fs::path lockFile = folder / "dialer.lock";

  ScopedFd lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) {
    note = lockFile.string() + ": " + std::strerror(errno);
    return Claim::Unavailable;
  }
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      note = lockFile.string() + ": " + std::strerror(errno);
      return Claim::Unavailable;
    }
  }

  for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPauseBetweenAttempts);
    LocalConnectResult result;
    ScopedFd peer(ConnectToLocalSocket(socket, result));
    if (peer.get() >= 0) {
      switch (AskToComeForward(peer.get(), answerTimeoutMs)) {
        case AskResult::Answered: return Claim::Forwarded;
        case AskResult::Silent:
          note = "the dialer running on this device (" + socket.string() + ") did not answer";
          return Claim::NoAnswer;
        case AskResult::Ended: continue;  // it is ending: look again
      }
    }
    if (result == LocalConnectResult::Refused || result == LocalConnectResult::Failed) {
      note = socket.string() + ": cannot be reached";
      return Claim::Unavailable;
    }
    // None there, or one that nothing listens on any more: take it over.
    std::string error;
    const int fd = ListenOnLocalSocket(socket, &error);
    if (fd >= 0) {
      instance.reset(new DialerInstance(fd, socket));
      return Claim::First;
    }
    note = error;
  }
  return Claim::Unavailable;
}

DialerInstance::DialerInstance(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {
  // A start that gives up before it is taken must not hold the GUI thread in accept.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  ::lstat(path_.c_str(), &bound_);
}

DialerInstance::~DialerInstance() { Close(); }

void DialerInstance::Serve(std::function<void()> comeForward) {
  comeForward_ = std::move(comeForward);
  if (fd_ < 0 || notifier_) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DialerInstance::Answer);
}

void DialerInstance::Close() {
  if (notifier_) {
    notifier_->setEnabled(false);
    delete notifier_;
    notifier_ = nullptr;
  }
  if (fd_ < 0) return;
  // Only the socket this process bound: a later dialer may have taken the
  // name over after this one stopped answering.
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_ino == bound_.st_ino && now.st_dev == bound_.st_dev)
    ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

void DialerInstance::Answer() {
  ScopedFd connection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
  if (connection.get() < 0) return;
  if (LocalPeerUid(connection.get()) != ::geteuid()) return;
  // A start writes its request at once; one that does not is not waited for long.
  SetLocalSocketTimeout(connection.get(), 1000);
  char request[sizeof kRequest];
  if (!ReadExactBytes(connection.get(), request, sizeof request) ||
      std::memcmp(request, kRequest, sizeof kRequest) != 0)
    return;
  if (comeForward_) comeForward_();
  WriteAllBytes(connection.get(), std::string_view(kAnswer, sizeof kAnswer));
}

QWidget* WindowToBringForward(QWidget* main) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return main;
}

void BringForward(QWidget* window) {
  if (!window || !window->isVisible()) return;
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

}  // namespace corvane
