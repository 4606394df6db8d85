// Test double: a Hayes modem on a pseudo-terminal, for the Linux dialing
// tests only. It prints the terminal's path on its first output line and
// answers AT commands from its options:
//   --init-reply TEXT   answer to every command but ATD (default OK; "silence")
//   --dial-reply TEXT   answer to ATD... (default "CONNECT 33600"; "silence")
//   --login             after CONNECT: "login: ", then "Password: ", then "Welcome"
//   --drop-after-ms N   after CONNECT (and the login), hang up after N ms
//   --log FILE          every line received: "AT <line>", "LOGIN <x>", "PASSWORD <x>"
//   --bridge COMMAND    after CONNECT (and the login), the line is relayed to
//                       "/bin/sh -c COMMAND" on its standard input and output
//                       (the provider's pppd): "BRIDGE <pid>" is logged; when it
//                       ends the modem hangs up ("DROP provider"), and when every
//                       holder of the line has closed it, "CLOSED line" is logged,
//                       the command is ended and the modem ends
//   --answer-again      with --bridge: when the command ends, the modem drops
//                       the carrier of every holder of the line (a hang-up of
//                       the terminal) and waits for the next call on the same
//                       line instead of ending; "BRIDGE <pid>" is logged for
//                       each call
//   --lifetime-s N      ends after N seconds (default 30)
// and behaves as real modems do, each selectable:
//   --no-echo           starts with E0 (no echo of commands); E0/E1 switch it
//   --numeric           starts with V0: result codes as numbers and a
//                       carriage return (0 OK, 1 CONNECT, 2 RING, 3 NO CARRIER,
//                       4 ERROR, 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER; other
//                       replies stay words); V0/V1 switch it
//   --quiet             starts with Q1: no result codes at all; Q0/Q1 switch it
//   --ring-every-ms N   an unsolicited RING every N ms while in command mode
//   --settle-ms N       after Z or &F (which restore the starting settings,
//                       and the factory's: E1 V1 Q0)
//                       the answer comes, then input is ignored for N ms
//                       ("IGNORED <line>" is logged)
//   --refuse TEXT       a command holding TEXT is not known: ERROR
//   --online            starts online, left from an earlier call: input is
//                       data ("DATA <line>") until "+++" with --guard-ms
//                       (default 1000) of silence before and after it, then
//                       OK ("ESCAPE" is logged) and command mode, where ATD is
//                       ERROR until ATH hangs up ("HANGUP" logged) and ATO goes
//                       online again
// --dial-reply BLACKLISTED or DELAYED gives those answers.
// It ends when its standard input closes, or after its lifetime in any case.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>

namespace {

std::string initReply = "OK";
std::string dialReply = "CONNECT 33600";
bool login = false;
bool answerAgain = false;
int dropAfterMs = -1;
std::string bridge;
int lifetimeS = 30;
bool startEcho = true;
bool startNumeric = false;
bool startQuiet = false;
int ringEveryMs = 0;
int settleMs = 0;
std::string refuse;
bool startOnline = false;
int guardMs = 1000;
pid_t bridgePid = 0;
int bridgeFd = -1;
FILE* logFile = nullptr;
int master = -1;

void Log(const std::string& kind, const std::string& text) {
  if (!logFile) return;
  std::fprintf(logFile, "%s %s\n", kind.c_str(), text.c_str());
  std::fflush(logFile);
}

void Send(const std::string& text) { [[maybe_unused]] auto n = ::write(master, text.data(), text.size()); }

// The numeric form (V0) of a result word; -1 for a word without one.
int NumericCode(const std::string& word) {
  if (word.rfind("CONNECT", 0) == 0) return 1;
  const char* words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY", "NO ANSWER"};
  for (int i = 0; i < 9; ++i)
    if (*words[i] && word == words[i]) return i;
  return -1;
}

using Clock = std::chrono::steady_clock;

// ---- Identity answers: what the modem says of itself when asked. ----
//   --ati TEXT, --gmm TEXT, --gcap TEXT
//       "ATI", "AT+GMM", "AT+GCAP" (any letter case) are answered with the
//       lines of TEXT (split at "\n") and "OK", echoed, whatever else the
//       options choose; a command without its option is answered as any other.
struct IdentityAnswer {
  const char* option;
  const char* command;
  bool given;
  std::string text;
} identityAnswers[] = {{"--ati", "ATI", false, {}}, {"--gmm", "AT+GMM", false, {}}, {"--gcap", "AT+GCAP", false, {}}};

// Takes argv[i] (and its value) when it is an identity option.
bool IdentityOption(int argc, char** argv, int& i) {
  for (IdentityAnswer& a : identityAnswers) {
    if (std::strcmp(argv[i], a.option) != 0 || i + 1 >= argc) continue;
    a.given = true;
    a.text = argv[++i];
    return true;
  }
  return false;
}

// Answers `command` when it asks for an identity this modem was given.
bool AnswerIdentity(const std::string& command) {
  auto same = [&](const char* wanted) {
    if (command.size() != std::strlen(wanted)) return false;
    for (std::size_t k = 0; k < command.size(); ++k) {
      char c = command[k];
      if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != wanted[k]) return false;
    }
    return true;
  };
  for (const IdentityAnswer& a : identityAnswers) {
    if (!a.given || !same(a.command)) continue;
    Log("AT", command);
    std::string answer = command + "\r";
    for (std::size_t at = 0; at <= a.text.size();) {
      std::size_t end = a.text.find('\n', at);
      if (end == std::string::npos) end = a.text.size();
      answer += "\r\n" + a.text.substr(at, end - at);
      at = end + 1;
    }
    Send(answer + "\r\n\r\nOK\r\n");
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IdentityOption(argc, argv, i)) continue;
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--init-reply") initReply = next();
    else if (a == "--dial-reply") dialReply = next();
    else if (a == "--login") login = true;
    else if (a == "--answer-again") answerAgain = true;
    else if (a == "--drop-after-ms") dropAfterMs = std::atoi(next().c_str());
    else if (a == "--log") logFile = std::fopen(next().c_str(), "a");
    else if (a == "--bridge") bridge = next();
    else if (a == "--lifetime-s") lifetimeS = std::atoi(next().c_str());
    else if (a == "--no-echo") startEcho = false;
    else if (a == "--numeric") startNumeric = true;
    else if (a == "--quiet") startQuiet = true;
    else if (a == "--ring-every-ms") ringEveryMs = std::atoi(next().c_str());
    else if (a == "--settle-ms") settleMs = std::atoi(next().c_str());
    else if (a == "--refuse") refuse = next();
    else if (a == "--online") startOnline = true;
    else if (a == "--guard-ms") guardMs = std::atoi(next().c_str());
  }
  ::signal(SIGPIPE, SIG_IGN);
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
  const char* slaveName = ::ptsname(master);
  // Holding the slave open keeps the master readable before the dialer opens it.
  auto holdSlave = [&] {
    int fd = ::open(slaveName, O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    return fd;
  };
  int slave = holdSlave();
  std::printf("%s\n", slaveName);
  std::fflush(stdout);

  enum class Phase { Command, Login, Password, Data, Online } phase = startOnline ? Phase::Online : Phase::Command;
  bool echo = startEcho;
  bool numeric = startNumeric;
  bool quiet = startQuiet;
  bool callLeft = startOnline;  // a connection left from an earlier call
  Clock::time_point deafUntil = Clock::time_point::min();
  Clock::time_point lastInput = Clock::now();
  Clock::time_point escapeAt = Clock::time_point::max();
  int pluses = 0;
  Clock::time_point nextRing =
      ringEveryMs > 0 ? Clock::now() + std::chrono::milliseconds(ringEveryMs) : Clock::time_point::max();
  auto result = [&](const std::string& word) {
    if (quiet) return;
    const int code = numeric ? NumericCode(word) : -1;
    if (code >= 0) Send(std::to_string(code) + "\r");
    else Send("\r\n" + word + "\r\n");
  };
  std::string line;
  const auto end = Clock::now() + std::chrono::seconds(lifetimeS);
  Clock::time_point dropAt = Clock::time_point::max();
  auto connected = [&] {
    if (dropAfterMs >= 0) dropAt = Clock::now() + std::chrono::milliseconds(dropAfterMs);
    if (bridge.empty()) return;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    bridgePid = ::fork();
    if (bridgePid == 0) {
      ::dup2(sv[1], 0);
      ::dup2(sv[1], 1);
      ::execl("/bin/sh", "sh", "-c", bridge.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(sv[1]);
    bridgeFd = sv[0];
    Log("BRIDGE", std::to_string(bridgePid));
  };
  bool slaveHeld = true;
  auto hangUp = [&](const char* why) {
    Log("DROP", why);
    if (slave >= 0) ::close(slave);
    slave = -1;
    if (master >= 0) ::close(master);
    master = -1;
  };
  while (Clock::now() < end) {
    if (Clock::now() >= dropAt) {
      hangUp("carrier");  // the line hangs up
      if (bridgeFd >= 0) ::close(bridgeFd);
      bridgeFd = -1;
      dropAt = Clock::time_point::max();
    }
    if (phase == Phase::Command && master >= 0 && Clock::now() >= nextRing) {
      result("RING");
      nextRing = Clock::now() + std::chrono::milliseconds(ringEveryMs);
    }
    // Online, or in a call that no provider's end carries: "+++" escapes.
    const bool escapable = phase == Phase::Online || (phase == Phase::Data && bridgeFd < 0);
    if (escapable && pluses == 3 && Clock::now() >= escapeAt) {
      Log("ESCAPE", "+++");
      pluses = 0;
      escapeAt = Clock::time_point::max();
      phase = Phase::Command;
      line.clear();
      result("OK");
    }
    pollfd p[3] = {{0, POLLIN, 0}, {master, POLLIN, 0}, {bridgeFd, POLLIN, 0}};
    int r = ::poll(p, 3, 20);
    if (r < 0) break;
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char c;
      if (::read(0, &c, 1) <= 0) break;
    }
    if (bridgeFd >= 0 && (p[2].revents & (POLLIN | POLLHUP))) {
      char buf[4096];
      ssize_t n = ::read(bridgeFd, buf, sizeof buf);
      if (n > 0 && master >= 0) {
        Send(std::string(buf, static_cast<std::size_t>(n)));
      } else if (n <= 0) {
        ::close(bridgeFd);
        bridgeFd = -1;
        if (answerAgain && master >= 0) {
          // The carrier drops for whoever holds the line; the master stays, so
          // the same terminal answers the next call.
          Log("DROP", "provider");
          if (slave < 0) slave = ::open(slaveName, O_RDWR | O_NOCTTY);
          ::ioctl(slave, TIOCVHANGUP);
          ::close(slave);
          // What the old call still had on its way is no command of the next.
          for (pollfd d{master, POLLIN, 0}; ::poll(&d, 1, 0) > 0 && (d.revents & POLLIN);) {
            char junk[4096];
            if (::read(master, junk, sizeof junk) <= 0) break;
          }
          slave = holdSlave();
          // The old holder's exclusive use outlives the hang-up while the master stays.
          ::ioctl(slave, TIOCNXCL);
          slaveHeld = true;
          int status;
          ::waitpid(bridgePid, &status, 0);
          bridgePid = 0;
          phase = Phase::Command;
          line.clear();
        } else if (master >= 0) {
          hangUp("provider");
        }
      }
    }
    if (master >= 0 && !bridge.empty() && !slaveHeld && (p[1].revents & POLLHUP) && !(p[1].revents & POLLIN)) {
      Log("CLOSED", "line");
      break;
    }
    if (master < 0 || !(p[1].revents & POLLIN)) continue;
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) {
      if (!bridge.empty() && !slaveHeld) {
        Log("CLOSED", "line");
        break;
      }
      continue;
    }
    if (!bridge.empty() && slaveHeld) {
      // The dialer holds the line now: its closing (and pppd's) is seen as a hang-up.
      ::close(slave);
      slave = -1;
      slaveHeld = false;
    }
    if (phase == Phase::Data && bridgeFd >= 0) {
      [[maybe_unused]] auto w = ::write(bridgeFd, buf, static_cast<std::size_t>(n));
      continue;
    }
    if (phase == Phase::Online || (phase == Phase::Data && bridgeFd < 0)) {
      // The escape: "+++" after a guard time of silence, and none after it.
      const auto now = Clock::now();
      const bool quietBefore = now - lastInput >= std::chrono::milliseconds(guardMs);
      lastInput = now;
      const bool armed = escapeAt != Clock::time_point::max();  // "+++" heard, its after-guard running
      for (ssize_t i = 0; i < n; ++i) {
        const char c = buf[i];
        const bool plus = c == '+' && !armed && (pluses > 0 ? pluses < 3 : quietBefore && i == 0);
        if (plus) {
          ++pluses;
          continue;
        }
        pluses = 0;
        if (c == '\r' || c == '\n') {
          if (!line.empty()) Log("DATA", line);
          line.clear();
        } else {
          line += c;
        }
      }
      escapeAt = pluses == 3 ? (armed ? escapeAt : now + std::chrono::milliseconds(guardMs)) : Clock::time_point::max();
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c != '\r' && c != '\n') {
        line += c;
        continue;
      }
      if (c == '\n' && line.empty()) continue;
      const std::string got = line;
      line.clear();
      if (phase == Phase::Command && AnswerIdentity(got)) continue;
      switch (phase) {
        case Phase::Command: {
          if (got.empty()) break;
          if (Clock::now() < deafUntil) {
            Log("IGNORED", got);
            break;
          }
          Log("AT", got);
          if (echo) Send(got + "\r");
          bool dial = got.size() >= 3 && (got.compare(0, 3, "ATD") == 0 || got.compare(0, 3, "atd") == 0);
          if (!dial) {
            // The settings a command line changes, letter by letter.
            bool reset = false;
            bool factory = false;  // &F: the factory's settings; Z: the starting ones (the stored profile)
            bool hangUpCall = false;
            bool online = false;
            for (std::size_t k = 2; k < got.size(); ++k) {
              const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(got[k])));
              const char d = k + 1 < got.size() ? got[k + 1] : '0';
              if (got[k - 1] == '&') {
                if (c == 'F') reset = factory = true;
                continue;
              }
              if (c == 'E') echo = d == '1';
              else if (c == 'V') numeric = d == '0';
              else if (c == 'Q') quiet = d == '1';
              else if (c == 'Z') reset = true;
              else if (c == 'H') hangUpCall = true;
              else if (c == 'O') online = true;
            }
            if (reset) {
              echo = factory || startEcho;
              numeric = !factory && startNumeric;
              quiet = !factory && startQuiet;
            }
            if (hangUpCall && callLeft) {
              callLeft = false;
              Log("HANGUP", "call");
            }
            if (!refuse.empty() && got.find(refuse) != std::string::npos) {
              result("ERROR");
            } else if (online && callLeft) {
              result("CONNECT");
              phase = Phase::Online;
              lastInput = Clock::now();
            } else if (initReply != "silence") {
              result(initReply);
            }
            if (reset && settleMs > 0) deafUntil = Clock::now() + std::chrono::milliseconds(settleMs);
            break;
          }
          if (callLeft) {
            result("ERROR");  // still holding the earlier call
            break;
          }
          const std::string& reply = dialReply;
          if (reply != "silence") result(reply);
          if (dial && reply.rfind("CONNECT", 0) == 0) {
            if (login) {
              Send("\r\nWelcome to the test network\r\nlogin: ");
              phase = Phase::Login;
            } else {
              phase = Phase::Data;
              connected();
            }
          }
          break;
        }
        case Phase::Login:
          Log("LOGIN", got);
          Send("Password: ");
          phase = Phase::Password;
          break;
        case Phase::Password:
          Log("PASSWORD", got);
          Send("\r\nWelcome\r\n");
          phase = Phase::Data;
          connected();
          break;
        case Phase::Data:
        case Phase::Online:
          Log("DATA", got);
          break;
      }
    }
  }
  if (bridgePid > 0) {
    ::kill(bridgePid, SIGTERM);
    int status;
    ::waitpid(bridgePid, &status, 0);
  }
  if (logFile) std::fclose(logFile);
  return 0;
}
