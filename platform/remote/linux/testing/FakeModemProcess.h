#pragma once

// Test support: runs the fake modem program and the pppd stand-in of the
// Linux dialing tests. Header-only; used by platform_remote_linux's tests.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::testing {

// One fake modem on a fresh pseudo-terminal; ended and reaped on destruction.
class FakeModemProcess {
 public:
  // `program` empty: the fake modem this test executable was built with.
  FakeModemProcess(std::vector<std::string> options, const std::filesystem::path& log, std::string program = {}) {
#ifdef CORVANE_FAKE_MODEM
    if (program.empty()) program = CORVANE_FAKE_MODEM;
#endif
    int in[2];
    int out[2];
    if (program.empty() || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> words{program, "--log", log.string()};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    // The first line is the terminal's path.
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
    ::close(out[0]);
  }
  ~FakeModemProcess() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }
  FakeModemProcess(const FakeModemProcess&) = delete;
  FakeModemProcess& operator=(const FakeModemProcess&) = delete;

  const std::string& Path() const { return path_; }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  std::string path_;
};

// The lines of a text file, or none.
inline std::vector<std::string> FileLines(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace corvane::testing
