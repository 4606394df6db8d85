// Test double: a Hayes modem on a pseudo-terminal, for the Linux dialing
// tests only. It prints the terminal's path on its first output line and
// answers AT commands from its options:
//   --init-reply TEXT   answer to every command but ATD (default OK; "silence")
//   --dial-reply TEXT   answer to ATD... (default "CONNECT 33600"; "silence")
//   --login             after CONNECT: "login: ", then "Password: ", then "Welcome"
//   --drop-after-ms N   after CONNECT (and the login), hang up after N ms
//   --log FILE          every line received: "AT <line>", "LOGIN <x>", "PASSWORD <x>"
// It ends when its standard input closes, or after 30 seconds in any case.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string initReply = "OK";
std::string dialReply = "CONNECT 33600";
bool login = false;
int dropAfterMs = -1;
FILE* logFile = nullptr;
int master = -1;

void Log(const std::string& kind, const std::string& text) {
  if (!logFile) return;
  std::fprintf(logFile, "%s %s\n", kind.c_str(), text.c_str());
  std::fflush(logFile);
}

void Send(const std::string& text) { [[maybe_unused]] auto n = ::write(master, text.data(), text.size()); }

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--init-reply") initReply = next();
    else if (a == "--dial-reply") dialReply = next();
    else if (a == "--login") login = true;
    else if (a == "--drop-after-ms") dropAfterMs = std::atoi(next().c_str());
    else if (a == "--log") logFile = std::fopen(next().c_str(), "a");
  }
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
  const char* slaveName = ::ptsname(master);
  // Holding the slave open keeps the master readable before the dialer opens it.
  int slave = ::open(slaveName, O_RDWR | O_NOCTTY);
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  std::printf("%s\n", slaveName);
  std::fflush(stdout);

  enum class Phase { Command, Login, Password, Data } phase = Phase::Command;
  std::string line;
  const auto end = Clock::now() + std::chrono::seconds(30);
  Clock::time_point dropAt = Clock::time_point::max();
  auto connected = [&] {
    if (dropAfterMs >= 0) dropAt = Clock::now() + std::chrono::milliseconds(dropAfterMs);
  };
  while (Clock::now() < end) {
    if (Clock::now() >= dropAt) {
      Log("DROP", "carrier");
      ::close(slave);
      ::close(master);  // the line hangs up
      master = -1;
      dropAt = Clock::time_point::max();
    }
    pollfd p[2] = {{0, POLLIN, 0}, {master, POLLIN, 0}};
    int r = ::poll(p, master >= 0 ? 2 : 1, 20);
    if (r < 0) break;
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char c;
      if (::read(0, &c, 1) <= 0) break;
    }
    if (master < 0 || !(p[1].revents & POLLIN)) continue;
    char buf[256];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c != '\r' && c != '\n') {
        line += c;
        continue;
      }
      if (c == '\n' && line.empty()) continue;
      const std::string got = line;
      line.clear();
      switch (phase) {
        case Phase::Command: {
          if (got.empty()) break;
          Log("AT", got);
          Send(got + "\r");  // echo
          bool dial = got.size() >= 3 && (got.compare(0, 3, "ATD") == 0 || got.compare(0, 3, "atd") == 0);
          const std::string& reply = dial ? dialReply : initReply;
          if (reply != "silence") Send("\r\n" + reply + "\r\n");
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
          Log("DATA", got);
          break;
      }
    }
  }
  if (logFile) std::fclose(logFile);
  return 0;
}
