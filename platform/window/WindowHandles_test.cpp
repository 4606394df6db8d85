/*
 * Checks window handles against the real process id, including in a forked child. The serials are
 * shared by the whole process, so each test releases what it took; the count of 1024 holds only if
 * nothing is still held.
 */
#include "platform/window/WindowHandles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace corvane {
namespace {

TEST(WindowHandles, AreNonZeroUniqueAndCarryTheProcess) {
  std::set<std::uint32_t> seen;
  std::vector<std::uint32_t> held;
  for (int i = 0; i < 50; ++i) {
    std::uint32_t h = AllocateWindowHandle();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(WindowHandleProcess(h), static_cast<std::uint32_t>(getpid()));
    EXPECT_TRUE(seen.insert(h).second);
    held.push_back(h);
  }
  for (auto h : held) ReleaseWindowHandle(h);
}

TEST(WindowHandles, AProcessRunsOutAt1024AndReleasingFreesOne) {
  std::vector<std::uint32_t> held;
  for (std::uint32_t h; (h = AllocateWindowHandle()) != 0;) held.push_back(h);
  EXPECT_EQ(held.size(), 1024u);
  ReleaseWindowHandle(held[17]);
  // Just one serial is free, so the search wraps round to it and gives the same handle again.
  EXPECT_EQ(AllocateWindowHandle(), held[17]);
  for (auto h : held) ReleaseWindowHandle(h);
}

TEST(WindowHandles, DifferInAForkedChild) {
  std::uint32_t parent = AllocateWindowHandle();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child inherits the parent's table, but its new process id makes the allocator start
    // afresh.
    std::uint32_t h = AllocateWindowHandle();
    (void)!write(fds[1], &h, sizeof h);
    _exit(0);
  }
  std::uint32_t fromChild = 0;
  ASSERT_EQ(read(fds[0], &fromChild, sizeof fromChild), static_cast<ssize_t>(sizeof fromChild));
  waitpid(child, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  EXPECT_NE(fromChild, parent);
  EXPECT_EQ(WindowHandleProcess(fromChild), static_cast<std::uint32_t>(child));
  ReleaseWindowHandle(parent);
}

}  // namespace
}  // namespace corvane
