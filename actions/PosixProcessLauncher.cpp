#include "actions/PosixProcessLauncher.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace corvane {

// Does not block: a child that is still running here is left to run on.
PosixProcessLauncher::~PosixProcessLauncher() { ReapEnded(); }

void PosixProcessLauncher::ReapEnded() {
  // waitpid with WNOHANG returns 0 for a running child, which stays listed. ECHILD means there is
  // no such child left to collect, so the entry goes too.
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

std::optional<ProcessLauncher::ProcessId> PosixProcessLauncher::Start(const std::filesystem::path& program,
                                                                     std::string_view arguments) {
  ReapEnded();
  const std::string prefix = std::string(kArgumentsVariable) + "=";
  const std::string variable = prefix + std::string(arguments);
  std::vector<char*> env;
  // An inherited value is left out so that the child sees the variable once. The prefix includes
  // "=", so longer names that merely begin alike are kept.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
  // The list holds bare pointers, so the string must outlive the spawn call.
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);

  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  // The agent inherits no descriptor beyond the standard three.
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno, and the path is used as given without
  // a PATH search.
  const int r = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return std::nullopt;
  running_.push_back(pid);
  return pid;
}

bool PosixProcessLauncher::WaitForExit(ProcessId process, std::uint32_t limitMs) {
  const auto pid = static_cast<pid_t>(process);
  auto it = std::find(running_.begin(), running_.end(), pid);
  if (it == running_.end()) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // A descriptor that becomes readable when the process ends, where the
  // kernel offers one; else the wait polls.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      if (pidFd >= 0) ::close(pidFd);
      running_.erase(std::find(running_.begin(), running_.end(), pid));
      return true;
    }
    if (r < 0 && errno == EINTR) continue;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    if (pidFd >= 0) {
      pollfd p{pidFd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left));
    } else {
      ::usleep(static_cast<useconds_t>(std::min<long long>(left, 10) * 1000));
    }
  }
  if (pidFd >= 0) ::close(pidFd);
  return false;
}

}  // namespace corvane
