#include "bench/CollectorLoad.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace corvane::bench {
namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string Record(const std::string& user, int serial) {
  char start[64], stop[64];
  const int minute = serial % 60, hour = (serial / 60) % 24, day = 1 + (serial / 1440) % 28;
  std::snprintf(start, sizeof start, "2026-11-%02d %02d:%02d:00.00", day, hour, minute);
  std::snprintf(stop, sizeof stop, "2026-11-%02d %02d:%02d:%02d.00", day, hour, minute, 10 + serial % 40);
  const std::string seconds = std::to_string(10 + serial % 40);
  const bool failed = serial % 7 == 3;
  const std::string fields[39] = {user, "4.20.1081 2 Service Pack 1", "Nxr_CE 3.01", "", "Hayes Compatible on COM1:",
                                  "modem", "", "", "", "1", "617", "5550100", "US100" + std::to_string(serial % 5),
                                  "", "Regular", "1", "1", start, stop, failed ? "" : seconds, "", "", "", "", "", "",
                                  "", "", "", failed ? "678" : "0", "2.1", "P1", user + "@example", "617/5550100",
                                  start, "0", "US", "MA", "Boston"};
  std::string line = "\"";
  for (int i = 0; i < 39; ++i) line += fields[i] + (i < 38 ? "\",\"" : "\"\r\n");
  return line;
}

int Connect(const std::string& host, int port, int timeoutMs) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

std::string AgentUpload(const std::string& tag, int records) {
  std::string body;
  // Spread over access points, hours and outcomes by a number of the tag.
  unsigned serial = 0;
  for (char c : tag) serial = serial * 31 + static_cast<unsigned char>(c);
  for (int i = 0; i < records; ++i) {
    body += Record(tag + "-" + std::to_string(i), static_cast<int>((serial + i) % 40000));
  }
  return "POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool UploadOnce(const std::string& host, int port, const std::string& bytes, int timeoutMs) {
  int fd = Connect(host, port, timeoutMs);
  if (fd < 0) return false;
  bool sent = true;
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) {
      sent = false;
      break;
    }
    at += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buffer[1024];
  for (ssize_t n; sent && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  // The agent reads the status as the number after the first word.
  std::size_t space = reply.find(' ');
  return space != std::string::npos && reply.compare(space + 1, 3, "200") == 0;
}

LoadFigures RunLoad(const std::string& host, int port, int clients, double seconds, int recordsPerUpload) {
  // Every client starts at the same moment and counts what completes in the window.
  const double start = Now() + 0.3 + clients * 0.002, end = start + seconds;
  std::vector<pid_t> children;
  std::vector<int> pipes;
  for (int c = 0; c < clients; ++c) {
    int p[2];
    if (pipe(p) != 0) break;
    pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      long long counts[2] = {0, 0};
      const std::string tag =
          "load" + std::to_string(getpid()) + "." + std::to_string(static_cast<long long>(start * 1000));
      while (Now() < start) usleep(1000);
      for (long long serial = 0; Now() < end; ++serial) {
        const std::string bytes = AgentUpload(tag + "." + std::to_string(serial), recordsPerUpload);
        const bool ok = UploadOnce(host, port, bytes, 30000);
        if (Now() <= end) ++counts[ok ? 0 : 1];
      }
      ssize_t ignored = write(p[1], counts, sizeof counts);
      (void)ignored;
      _exit(0);
    }
    close(p[1]);
    children.push_back(pid);
    pipes.push_back(p[0]);
  }
  LoadFigures figures;
  figures.seconds = seconds;
  for (std::size_t i = 0; i < children.size(); ++i) {
    long long counts[2] = {0, 0};
    if (read(pipes[i], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts)) {
      figures.uploads += counts[0];
      figures.failed += counts[1];
    }
    close(pipes[i]);
    waitpid(children[i], nullptr, 0);
  }
  return figures;
}

}  // namespace corvane::bench
