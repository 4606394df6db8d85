#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane::testing {

// Runs `body` in a forked child and leaves it with the body's result as its
// exit status (never returning into the parent's test). -1 when fork fails.
pid_t ForkChild(const std::function<int()>& body);

// Starts `program` with `arguments`. Its standard output goes to a pipe whose
// reading end `stdoutFd` gets (the caller closes it), or to /dev/null when
// `stdoutFd` is null. Its standard error goes to `stderrFile` when given.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                   int* stdoutFd = nullptr, const std::string& stderrFile = "");

// The first line `fd` gives (without its line feed); "" at end of file.
std::string ReadLine(int fd);

// The exit status of `pid`, or -1 when it did not exit normally.
int WaitExit(pid_t pid);

}  // namespace corvane::testing
