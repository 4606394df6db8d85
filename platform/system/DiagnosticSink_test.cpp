#include "platform/system/DiagnosticSink.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace corvane {
namespace {

// What a fresh process writes to stderr through its default sink, with
// CORVANE_DIAGNOSTICS set to `setting` (nullptr: unset).
std::string StderrOfChild(const char* setting) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    if (setting) setenv("CORVANE_DIAGNOSTICS", setting, 1); else unsetenv("CORVANE_DIAGNOSTICS");
    DefaultDiagnostics().Line("dial started");
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

TEST(DefaultDiagnostics, DiscardsUnlessAskedForStderr) {
  EXPECT_EQ(StderrOfChild(nullptr), "");
  EXPECT_EQ(StderrOfChild("file"), "");
  EXPECT_EQ(StderrOfChild("stderr"), "dial started\n");
}

}  // namespace
}  // namespace corvane
