#include "platform/system/CoreDumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {
namespace {

// In a child, which may first allow core files as far as its limits let it.
TEST(CoreDumps, DisablingLeavesNoWayToACoreFile) {
  pid_t child = fork();
  if (child == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CORE, &limit);
    int failures = 0;
    if (!DisableCoreDumps()) failures |= 1;
    if (CoreDumpsEnabled()) failures |= 2;
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) failures |= 4;
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) failures |= 8;
    // Nothing inside the process may raise the limit again.
    limit.rlim_cur = limit.rlim_max = RLIM_INFINITY;
    if (::geteuid() != 0 && ::setrlimit(RLIMIT_CORE, &limit) == 0) failures |= 16;
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

}  // namespace
}  // namespace corvane
