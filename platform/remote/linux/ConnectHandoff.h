#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace corvane {

// The modem phase of a call on the line pppd holds. pppd opens and locks
// the line, sets it up, and runs its connect program (`corvane-connect`,
// fixed in the root-owned peers file) with the line as its standard input
// and output; pppd closes every other descriptor for it and it is given no
// argument. The program hands the line to the dialer waiting for that line
// and exits with the dialer's word: 0 once the modem is connected (and a
// login script has run), so that pppd takes the line from there, at once,
// with nothing of the provider's first LCP request lost; 1 otherwise, and
// pppd ends with its status 8.
//
// The two meet on a socket of the abstract namespace named after the
// user's id and the line's device path (symbolic links resolved): no file
// is made, and no environment variable has to reach the program. Each side
// takes the other only when it runs as the same user (the peer's
// credentials), so another user can neither take the line nor speak for
// the dialer. Only the line's descriptor and one byte cross the socket.
class ConnectHandoff {
 public:
  // The socket's name (without the leading NUL) for `device` of `uid`.
  static std::string SocketName(uid_t uid, const std::filesystem::path& device);

  // Listens for the connect program of `device`; nullptr when the name is
  // taken (another dialer of this user waits for the line).
  static std::unique_ptr<ConnectHandoff> Listen(const std::filesystem::path& device);
  ~ConnectHandoff();
  ConnectHandoff(const ConnectHandoff&) = delete;
  ConnectHandoff& operator=(const ConnectHandoff&) = delete;

  // Readable when a connect program calls.
  int Fd() const { return listen_; }
  // Takes the waiting program's line: its descriptor (the caller's to
  // close), or -1 when the caller is another user's or sent no line.
  int AcceptLine();
  // Tells the program that took part how the modem phase ended; it exits
  // 0 when `connected`, else 1. Once only.
  void Finish(bool connected);

 private:
  explicit ConnectHandoff(int listen) : listen_(listen) {}
  int listen_;
  int peer_ = -1;
};

// The connect program's side: hands `lineFd` (its standard input) to the
// dialer waiting for the line, and gives the exit status the dialer said;
// 1 when no dialer of this user waits for it, or when the dialer went
// away without a word. `timeoutMs` bounds the wait for the word.
int RunConnectProgram(int lineFd, std::uint32_t timeoutMs);

}  // namespace corvane
