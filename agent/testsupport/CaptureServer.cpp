/*
 * Plays a scripted HTTP server on one background thread that serves connections one after another.
 * Serve accepts a client; Handle copies the current script, reads the request, answers, keeps
 * recording until the client closes, then publishes the bytes and wakes a waiting test. The
 * script, the request list and the accepted count are shared with the test's thread under mutex_,
 * while random_ is used by the server thread alone once it runs. A byte in the wake pipe tells
 * that thread to stop.
 */
#include "agent/testsupport/CaptureServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace corvane::testing {
namespace {

// A stuck client must not stall the tests forever; no test relies on this.
constexpr int kSafetyMs = 30000;

// Reads the number after the first "Content-Length:" in exactly this spelling; strtoul skips the
// space and stops at the line end, so "Content-Length: 12\r\n" gives 12. Without the header the
// result is 0 and the request ends at its empty line.
std::size_t AnnouncedLength(const std::string& head) {
  const std::string key = "Content-Length:";
  std::size_t at = head.find(key);
  if (at == std::string::npos) return 0;
  return static_cast<std::size_t>(std::strtoul(head.c_str() + at + key.size(), nullptr, 10));
}

}  // namespace

CaptureServer::CaptureServer(std::string response, unsigned seed)
    : random_(seed), response_(std::move(response)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0)
    throw std::runtime_error("capture server: cannot listen");
  // The bind to port 0 lets the system choose a free port, which is read back here.
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("capture server: no pipe");
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  // Started last, since Serve uses the listener and the pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

CaptureServer::~CaptureServer() {
  // The byte is never read, so the pipe stays readable and each later poll sees the stop too. The
  // descriptors are closed only after the join, because the thread uses them until then.
  char c = 'x';
  (void)::write(wakeWrite_, &c, 1);
  thread_.join();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

// Takes effect with the next connection, as Handle copies the settings when it starts.
void CaptureServer::SetResponse(std::string response) {
  std::lock_guard lock(mutex_);
  response_ = std::move(response);
}

void CaptureServer::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void CaptureServer::SetTrickle(int intervalMs, std::size_t bytesPerStep, std::string endlessLine) {
  std::lock_guard lock(mutex_);
  trickleMs_ = intervalMs;
  trickleBytes_ = bytesPerStep;
  endlessLine_ = std::move(endlessLine);
}

void CaptureServer::SetOnRequest(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  onRequest_ = std::move(hook);
}

std::vector<std::string> CaptureServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool CaptureServer::WaitForRequests(std::size_t count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kSafetyMs),
                           [&] { return requests_.size() >= count; });
}

// Handle adds one entry per accepted connection, so the two numbers match when none is being
// served; before the first one, 0 equals 0 and the call returns at once.
bool CaptureServer::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kSafetyMs),
                           [&] { return requests_.size() == accepted_; });
}

void CaptureServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard lock(mutex_);
      ++accepted_;
    }
    Handle(client);
    ::close(client);
  }
}

// One recv of a random size between 1 and 64 bytes; false at the end of the
// stream, on error, on stop, or when the client stays quiet too long.
bool CaptureServer::ReceivePiece(int client, std::string& into) {
  pollfd fds[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  if (::poll(fds, 2, kSafetyMs) <= 0 || fds[1].revents) return false;
  char buffer[64];
  std::size_t want = std::uniform_int_distribution<std::size_t>(1, sizeof buffer)(random_);
  ssize_t n = ::recv(client, buffer, want, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool CaptureServer::Pause(int client, int ms, std::string& request) {
  // A fixed deadline keeps arriving bytes from lengthening the pause: with 50 ms asked and data
  // after 20, the next poll waits at most 30.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int rc = ::poll(fds, 2, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0 || fds[1].revents) return false;
    if (rc == 0) return true;
    char buffer[256];
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request.append(buffer, static_cast<std::size_t>(n));
  }
}

bool CaptureServer::Answer(int client, const std::string& bytes, int stepMs, std::size_t stepBytes,
                           std::string& request) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t n = stepMs > 0 ? stepBytes : std::uniform_int_distribution<std::size_t>(1, 16)(random_);
    // At least one byte, as a step of 0 would never advance. With a step of 4, ten bytes go out as
    // 4, 4 and 2.
    n = std::max<std::size_t>(1, std::min(n, bytes.size() - at));
    if (stepMs > 0 && !Pause(client, stepMs, request)) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would by default
    // end the test process.
    ssize_t sent = ::send(client, bytes.data() + at, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

void CaptureServer::Handle(int client) {
  std::string request;
  std::string response;
  bool silent;
  std::string endless;
  std::function<void()> hook;
  int stepMs;
  std::size_t stepBytes;
  {
    std::lock_guard lock(mutex_);
    stepMs = trickleMs_;
    stepBytes = trickleBytes_;
    response = response_;
    silent = silent_;
    endless = endlessLine_;
    hook = onRequest_;
  }
  bool open = true;
  if (!silent) {
    std::size_t headEnd;
    while ((headEnd = request.find("\r\n\r\n")) == std::string::npos && open)
      open = ReceivePiece(client, request);
    if (open) {
      // Counted from the start of the request, as body bytes may have come in with the head: a
      // head of 33 bytes announcing 5 makes 33 + 4 + 5 = 42.
      const std::size_t total = headEnd + 4 + AnnouncedLength(request.substr(0, headEnd));
      while (request.size() < total && open) open = ReceivePiece(client, request);
    }
    // Runs without the lock, so the hook may call the setters. The response was copied above, so
    // one set here serves the next connection.
    if (open && hook) hook();
    if (open) open = Answer(client, response, stepMs, stepBytes, request);
    const auto safety = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
    while (open && !endless.empty() && std::chrono::steady_clock::now() < safety)
      open = Answer(client, endless, stepMs, stepBytes, request);
    // The answer is complete, as an HTTP/1.0 server's is when it closes.
    ::shutdown(client, SHUT_WR);
  }
  while (open) open = ReceivePiece(client, request);
  // Reached however the exchange ended, so a request that was cut off is recorded as well and
  // WaitUntilIdle can finish.
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  changed_.notify_all();
}

}  // namespace corvane::testing
