#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace corvane {

// Kills a writer process with SIGKILL at many points of its work and checks
// what it left behind after each kill.
class KillHarness {
 public:
  struct Result {
    int rounds = 0;
    int killed = 0;          // rounds whose writer died of the kill
    int failures = 0;        // rounds whose check found damage
    std::string firstFailure;
  };

  // `maxDelay` bounds the random wait between the writer's start and its kill.
  KillHarness(int rounds, std::chrono::microseconds maxDelay, unsigned seed);

  // For every round: forks; the child runs `writer` over and over until it is
  // killed (it must not return for good: it is _exit-ed when it does); the
  // parent waits a random delay after the child has begun, kills it, reaps
  // it, then runs `check`, which returns "" for a sound state or what is
  // wrong. `writer` gets the round's number and how many writes it has
  // begun in this child.
  Result Run(const std::function<void(int round, long write)>& writer,
             const std::function<std::string()>& check);

 private:
  int rounds_;
  std::chrono::microseconds maxDelay_;
  unsigned seed_;
};

}  // namespace corvane
