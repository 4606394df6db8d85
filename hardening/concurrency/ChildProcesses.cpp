/*
 * Starts the children of the concurrency tests and collects their exit statuses. A child is a fork
 * that runs a function, or a separate program whose output can be read through a pipe. WaitExit
 * reaps the pid, so a second wait on it gives -1.
 */
#include "hardening/concurrency/ChildProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace corvane::testing {

pid_t ForkChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int status = 1;
  // An exception that escaped here would unwind into the child's copy of the calling test.
  try {
    status = body();
  } catch (...) {
    status = 1;
  }
  // No atexit handlers or test-framework teardown in the child.
  ::_exit(status);
}

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   int* stdoutFd, const std::string& stderrFile) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // These pointers refer into `args`, which must not change until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (stdoutFd) {
    // The copy made as descriptor 1 loses close-on-exec, so the program keeps only that one.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (!stderrFile.empty())
    ::posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // While the parent held the writing end, its reader would never see end of file.
  if (stdoutFd) {
    ::close(pipeFds[1]);
    if (rc == 0) *stdoutFd = pipeFds[0];
    else ::close(pipeFds[0]);
  }
  return rc == 0 ? pid : -1;
}

std::string ReadLine(int fd) {
  std::string line;
  char c;
  for (;;) {
    // Single bytes leave whatever follows the line feed unread in the pipe.
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return line;
    line += c;
  }
}

int WaitExit(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace corvane::testing
