#include "collector/CollectorServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "collector/CodePageText.h"
#include "collector/QualityRecordFields.h"

namespace corvane {
namespace {

std::string Response(int status, const char* reason, const std::string& text) {
  return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(text.size()) + "\r\n\r\n" + text;
}

int StatusOf(const std::string& response) { return std::atoi(response.c_str() + 9); }

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string UtcNowText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

CollectorServer::CollectorServer(CollectorStore& store, int codePage, CollectorLimits limits)
    : store_(store), codePage_(codePage), limits_(limits) {}

CollectorServer::~CollectorServer() {
  if (listenFd_ >= 0) close(listenFd_);
}

bool CollectorServer::Listen(std::string_view address, std::string& error) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    error = "expected HOST:PORT, not " + std::string(address);
    return false;
  }
  const std::string host(address.substr(0, colon));
  const std::string portText(address.substr(colon + 1));
  char* end = nullptr;
  long port = std::strtol(portText.c_str(), &end, 10);
  if (portText.empty() || *end != '\0' || port < 0 || port > 65535) {
    error = "not a port: " + portText;
    return false;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) {
    error = "not an IPv4 address: " + host;
    return false;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 64) != 0) {
    error = "cannot listen on " + std::string(address) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  listenFd_ = fd;
  return true;
}

std::string CollectorServer::Answer(const UploadRequest& request, std::string_view receivedUtc) {
  if (request.method != "POST") return Response(405, "Method Not Allowed", "only POST is accepted\n");
  auto text = CodePageToUtf8(request.body, codePage_);
  if (!text) return Response(400, "Bad Request", "the body is not text of the OEM code page\n");
  auto records = SplitQualityRecords(*text);
  if (!records) return Response(400, "Bad Request", "the body is not whole quality records\n");
  if (!store_.Add(*records, request.path, receivedUtc))
    return Response(500, "Internal Server Error", "the records could not be stored\n");
  return Response(200, "OK", "stored " + std::to_string(records->size()) + " records\n");
}

void CollectorServer::HandleConnection(int fd, std::FILE* log) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits_.connectionMs);
  std::string bytes;
  UploadRequest request;
  std::string response;
  for (;;) {
    RequestParse parse = ParseUploadRequest(bytes, limits_.maxBody, request);
    if (parse == RequestParse::Complete) {
      response = Answer(request, UtcNowText());
      break;
    }
    if (parse == RequestParse::Bad) {
      response = Response(400, "Bad Request", "not an HTTP request\n");
      break;
    }
    if (parse == RequestParse::TooLarge) {
      response = Response(413, "Payload Too Large", "the request is too large\n");
      break;
    }
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      response = Response(408, "Request Timeout", "the request did not arrive in time\n");
      break;
    }
    char buffer[8192];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // closed before the request was whole: nobody to answer
      if (log) std::fprintf(log, "flowmark-collector: a connection closed before its request was whole\n");
      return;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t sent = 0;
  while (sent < response.size()) {
    pollfd p{fd, POLLOUT, 0};
    int ready = poll(&p, 1, RemainingMs(deadline) + 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  if (log) {
    std::string path = request.path.size() > 200 ? request.path.substr(0, 200) + "..." : request.path;
    for (char& c : path) {
      if (static_cast<unsigned char>(c) < 32) c = '?';
    }
    std::fprintf(log, "flowmark-collector: %s %s: %d, %zu body bytes\n", request.method.empty() ? "-" : request.method.c_str(),
                 path.empty() ? "-" : path.c_str(), StatusOf(response), request.body.size());
    std::fflush(log);
  }
}

void CollectorServer::Serve(const volatile std::sig_atomic_t& stop, std::FILE* log) {
  while (!stop) {
    pollfd p{listenFd_, POLLIN, 0};
    int ready = poll(&p, 1, 500);
    if (ready <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    HandleConnection(fd, log);
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }
}

}  // namespace corvane
