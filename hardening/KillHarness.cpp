/*
 * Forks a writer, kills it after a random delay and checks what it left, once per round. The
 * child's byte through a pipe starts the delay, so a slow fork does not eat into it. The child is
 * reaped before the check, so nothing is still writing while the state is read.
 */
#include "hardening/KillHarness.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace corvane {

namespace {

void PauseMicroseconds(long us) {
  timespec t{us / 1000000, (us % 1000000) * 1000};
  // nanosleep stores the time left in `t`, so an interrupted pause goes on and does not start
  // over.
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

KillHarness::KillHarness(int rounds, std::chrono::microseconds maxDelay, unsigned seed)
    : rounds_(rounds), maxDelay_(maxDelay), seed_(seed) {}

KillHarness::Result KillHarness::Run(const std::function<void(int, long)>& writer,
                                     const std::function<std::string()>& check) {
  Result result;
  std::mt19937 random(seed_);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(maxDelay_.count()));
  for (int round = 0; round < rounds_; ++round) {
    int ready[2];
    // A round that cannot start ends the run, which callers see as fewer rounds than they asked
    // for.
    if (::pipe(ready) != 0) break;
    pid_t child = ::fork();
    if (child < 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      break;
    }
    if (child == 0) {
      ::close(ready[0]);
      // The kill point is measured from here, not from the fork.
      (void)!::write(ready[1], "r", 1);
      ::close(ready[1]);
      for (long write = 0;; ++write) writer(round, write);
      ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    while (::read(ready[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    PauseMicroseconds(delay(random));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ++result.rounds;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++result.killed;
    std::string problem = check();
    if (!problem.empty()) {
      if (result.failures == 0) result.firstFailure = "round " + std::to_string(round) + ": " + problem;
      ++result.failures;
    }
  }
  return result;
}

}  // namespace corvane
