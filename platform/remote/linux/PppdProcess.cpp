/*
 * Starts pppd with posix_spawn, hands it the password through one pipe and takes its output from
 * another, then waits for it or ends it. The object owns the child and the output's read end from
 * the moment the spawn succeeds. The waits go through Ended, which polls without blocking, so a
 * readable cancelFd can interrupt them. Once reaped_ is set no signal may be sent, because the
 * system can give the process number to another process.
 */
#include "platform/remote/linux/PppdProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace corvane {
namespace {

// True when `fd` became readable within `ms`.
bool Readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

}  // namespace

std::unique_ptr<PppdProcess> PppdProcess::Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& args, std::string_view password,
                                                int passwordFd, std::uint32_t killAfterMs, Clock& clock) {
  int pw[2];
  int out[2];
  // Close-on-exec keeps these descriptors out of the new program; the copies made by dup2 lose the
  // flag and so stay open there.
  if (::pipe2(pw, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(pw[0]);
    ::close(pw[1]);
    return nullptr;
  }
  // Above the descriptors the child sets up, so that dup2 always copies it.
  int pwHigh = ::fcntl(pw[0], F_DUPFD_CLOEXEC, 10);
  ::close(pw[0]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  if (pwHigh >= 0) posix_spawn_file_actions_adddup2(&actions, pwHigh, passwordFd);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // Signal masks and ignored signals survive exec, so both are reset here; otherwise a caller that
  // blocks SIGTERM would start a pppd that Terminate could end only with SIGKILL.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv points into these strings, so words must be complete before the pointers are taken and
  // must not change until the spawn is done.
  std::vector<std::string> words;
  words.push_back(program.string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = pwHigh >= 0 ? posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ) : -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (pwHigh >= 0) ::close(pwHigh);
  ::close(out[1]);
  // Written only now that pppd holds the read end, and without blocking: the
  // password fits the empty pipe, and a pipe nobody reads must never hold up
  // the call or its hang-up.
  bool written = false;
  if (spawned == 0 && ::fcntl(pw[1], F_SETFL, O_NONBLOCK) == 0)
    written = ::write(pw[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
  ::close(pw[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return nullptr;
  }
  // From here the object cleans up: returning nullptr below runs its destructor, which can take up
  // to killAfterMs before SIGKILL.
  std::unique_ptr<PppdProcess> process(new PppdProcess(pid, out[0], killAfterMs, clock));
  if (!written) return nullptr;  // the destructor ends pppd
  return process;
}

PppdProcess::~PppdProcess() {
  // Closing the read end first releases a pppd blocked on a full output pipe, so it can act on the
  // signal.
  CloseOutput();
  if (!reaped_) Terminate();
}

void PppdProcess::CloseOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

bool PppdProcess::Ended(int& status) {
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // An error other than EINTR, such as ECHILD, also counts as ended, as no later wait could
  // succeed; status is then left as the caller set it.
  if (r == pid_ || (r < 0 && errno != EINTR)) {
    reaped_ = true;
    return true;
  }
  return false;
}

// poll ignores a negative descriptor, so with cancelFd -1 each round is a 50 ms pause and the wait
// has no limit.
int PppdProcess::Reap(int cancelFd) {
  int status = 0;
  for (;;) {
    if (Ended(status)) return status;
    if (Readable(cancelFd, 50)) break;
  }
  return Terminate();
}

// On false pppd is left running and the caller decides what follows. With ms 0 the loop is not
// entered and false comes back at once.
bool PppdProcess::WaitExit(std::uint32_t ms, int cancelFd, int& status) {
  const std::uint64_t deadline = clock_.SteadyMs() + ms;
  while (clock_.SteadyMs() < deadline) {
    if (Ended(status)) return true;
    if (Readable(cancelFd, 10)) return false;
  }
  return false;
}

int PppdProcess::Terminate() {
  int status = 0;
  if (reaped_) return status;
  ::kill(pid_, SIGTERM);
  const std::uint64_t deadline = clock_.SteadyMs() + killAfterMs_;
  while (clock_.SteadyMs() < deadline) {
    if (Ended(status)) return status;
    clock_.Sleep(10);
  }
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait may block; it is repeated only when a signal
  // interrupts it.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return status;
}

}  // namespace corvane
