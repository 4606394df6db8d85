// Test double standing in for pppd in the Linux dialing tests; it never
// touches a line. It writes to $FAKE_PPPD_RECORD one "ARG word" line per
// argument, "PASSWORD text" with what it read from the descriptor named by
// "passwordfd N", "ENV name=value" per environment variable and "PID n", its
// process id. Then it
// plays $FAKE_PPPD_SCENARIO, steps separated by ";":
//   say:TEXT   prints TEXT as a line of pppd's output
//   sleep:MS   waits
//   exit:N     ends with status N
//   wait       waits for SIGTERM (then says "Terminating on signal 15", exits 5)
//   deaf       ignores SIGTERM from here on (only SIGKILL ends it)
// Without a scenario it connects and waits. With $FAKE_PPPD_LOCK it locks the
// line there as pppd's "lock" option does (its id as ten characters and a
// newline, when no lock is there) and removes its lock when it ends on SIGTERM.
// With $FAKE_PPPD_CONNECT it first runs that program as pppd runs its connect
// program: no argument, the line (the word after "call NAME") its standard
// input and output, every other descriptor closed; when it fails it says
// "Connect script failed" and ends with status 8.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {
volatile sig_atomic_t terminated = 0;
void OnTerm(int) { terminated = 1; }
}  // namespace

int main(int argc, char** argv) {
  signal(SIGTERM, OnTerm);
  const char* recordPath = std::getenv("FAKE_PPPD_RECORD");
  std::string record;
  std::string password;
  for (int i = 1; i < argc; ++i) {
    record += std::string("ARG ") + argv[i] + "\n";
    if (std::strcmp(argv[i], "passwordfd") == 0 && i + 1 < argc) {
      int fd = std::atoi(argv[i + 1]);
      char buf[512];
      ssize_t n;
      while ((n = ::read(fd, buf, sizeof buf)) > 0) password.append(buf, static_cast<std::size_t>(n));
    }
  }
  record += "PASSWORD " + password + "\n";
  for (char** e = environ; *e; ++e) record += std::string("ENV ") + *e + "\n";
  record += "PID " + std::to_string(::getpid()) + "\n";
  if (recordPath) {
    std::string temp = std::string(recordPath) + ".tmp";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
      std::fputs(record.c_str(), f);
      std::fclose(f);
      std::rename(temp.c_str(), recordPath);
    }
  }

  const char* lockPath = std::getenv("FAKE_PPPD_LOCK");
  bool locked = false;
  if (lockPath) {
    int fd = ::open(lockPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      char text[16];
      int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
      locked = ::write(fd, text, static_cast<std::size_t>(n)) == n;
      ::close(fd);
    }
  }
  auto unlock = [&] {
    if (locked) ::unlink(lockPath);
  };

  if (const char* connect = std::getenv("FAKE_PPPD_CONNECT"); connect && argc > 3 && std::strcmp(argv[1], "call") == 0) {
    int line = ::open(argv[3], O_RDWR | O_NOCTTY);
    pid_t child = line < 0 ? -1 : ::fork();
    if (child == 0) {
      ::dup2(line, 0);
      ::dup2(line, 1);
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      ::execl(connect, connect, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 1;
    if (child > 0) ::waitpid(child, &status, 0);
    if (line >= 0) ::close(line);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("Connect script failed\n");
      unlock();
      return 8;
    }
  }

  const char* scenarioText = std::getenv("FAKE_PPPD_SCENARIO");
  std::string scenario = scenarioText ? scenarioText
                                      : "say:Using interface ppp0;say:Connect: ppp0 <--> /dev/ttyS0;"
                                        "say:PAP authentication succeeded;say:local  IP address 10.0.0.2;"
                                        "say:remote IP address 10.0.0.1;wait";
  std::size_t start = 0;
  while (start <= scenario.size()) {
    std::size_t end = scenario.find(';', start);
    std::string step = scenario.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? scenario.size() + 1 : end + 1;
    if (step.rfind("say:", 0) == 0) {
      std::printf("%s\n", step.c_str() + 4);
      std::fflush(stdout);
    } else if (step.rfind("sleep:", 0) == 0) {
      usleep(static_cast<useconds_t>(std::atoi(step.c_str() + 6)) * 1000);
    } else if (step.rfind("exit:", 0) == 0) {
      return std::atoi(step.c_str() + 5);
    } else if (step == "deaf") {
      signal(SIGTERM, SIG_IGN);
    } else if (step == "wait") {
      while (!terminated) pause();
      std::printf("Terminating on signal 15\n");
      unlock();
      return 5;
    }
    if (terminated) {
      std::printf("Terminating on signal 15\n");
      unlock();
      return 5;
    }
  }
  return 0;
}
