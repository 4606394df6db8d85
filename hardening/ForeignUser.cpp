/*
 * Runs a function in a forked child under another user's ids and hands its result back as an exit
 * code.
 */
#include "hardening/ForeignUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

pid_t StartAsUser(uid_t uid, gid_t gid, const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    // The uid goes last: once root is given up, the groups and the gid can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(100);
    ::_exit(body());
  }
  return child;
}

int WaitForExitCode(pid_t child) {
  if (child < 0) return 200;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 200;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& body) {
  return WaitForExitCode(StartAsUser(uid, gid, body));
}

}  // namespace corvane
