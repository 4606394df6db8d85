#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Clock.h"

namespace corvane {

// One run of pppd: started with its output (standard output and errors)
// on a pipe of its own and standard input on /dev/null, the password
// handed over through a second pipe, and its end waited for.
//
// The password pipe's read end is pppd's descriptor `passwordFd` (pppd's
// passwordfd plugin reads it to its end). The password is written only
// once pppd exists, and without blocking: it must fit the empty pipe (a
// pipe nobody reads never holds up the call or its hang-up), and the
// write end is closed after it. The password is neither an argument nor
// in the environment. SIGPIPE, SIGTERM, SIGINT and SIGHUP have their
// default actions in pppd, and no signal is blocked.
class PppdProcess {
 public:
  // nullptr when pppd could not be started, or when the password could
  // not be handed over (pppd is then ended, as by Terminate). Waits use
  // `clock`; Terminate sends SIGKILL `killAfterMs` after SIGTERM.
  static std::unique_ptr<PppdProcess> Start(const std::filesystem::path& program,
                                            const std::vector<std::string>& args, std::string_view password,
                                            int passwordFd, std::uint32_t killAfterMs, Clock& clock);
  // Ends pppd as Terminate does when it has not been waited for.
  ~PppdProcess();
  PppdProcess(const PppdProcess&) = delete;
  PppdProcess& operator=(const PppdProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // The read end of pppd's output, until CloseOutput; -1 after it.
  int OutputFd() const { return output_; }
  void CloseOutput();

  // Waits for pppd to end and gives its wait status; when `cancelFd`
  // becomes readable first, ends it (Terminate).
  int Reap(int cancelFd);
  // True, with its wait status, when pppd ended within `ms`; false when it
  // did not, or when `cancelFd` became readable meanwhile.
  bool WaitExit(std::uint32_t ms, int cancelFd, int& status);
  // SIGTERM, and SIGKILL when pppd has not ended within killAfterMs; its wait status.
  int Terminate();

 private:
  PppdProcess(pid_t pid, int output, std::uint32_t killAfterMs, Clock& clock)
      : pid_(pid), output_(output), killAfterMs_(killAfterMs), clock_(clock) {}
  // True when pppd has ended (or cannot be waited for); its status then in `status`.
  bool Ended(int& status);

  pid_t pid_;
  int output_;
  std::uint32_t killAfterMs_;
  Clock& clock_;
  bool reaped_ = false;
};

}  // namespace corvane
