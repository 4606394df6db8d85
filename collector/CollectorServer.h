#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collector/CollectorStore.h"
#include "collector/UploadRequest.h"

namespace corvane {

struct CollectorLimits {
  std::size_t maxBody = 4 * 1024 * 1024;  // bytes of one upload
  int connectionMs = 10000;              // one connection from accept to answer
};

// The quality-report servlet for the agent's uploads: plain HTTP on an
// IPv4 address, one connection at a time, each bounded in size and time.
// A POST to any path whose body (in the OEM code page `codePage`) is whole
// quality records stores them and is answered "HTTP/1.0 200 OK"; anything
// else keeps nothing and gets an error status.
class CollectorServer {
 public:
  CollectorServer(CollectorStore& store, int codePage, CollectorLimits limits = {});
  ~CollectorServer();
  CollectorServer(const CollectorServer&) = delete;
  CollectorServer& operator=(const CollectorServer&) = delete;

  // "HOST:PORT", HOST an IPv4 address literal of this machine ("127.0.0.1",
  // a link's own address), PORT 0 any free port. False with `error` set.
  bool Listen(std::string_view address, std::string& error);
  std::uint16_t Port() const { return port_; }

  // Serves connections until `stop` is set (by a signal handler; a signal
  // interrupts the wait). Each exchange is logged to `log` when given.
  void Serve(const volatile std::sig_atomic_t& stop, std::FILE* log = nullptr);

  // The response to one complete request.
  std::string Answer(const UploadRequest& request, std::string_view receivedUtc);

 private:
  void HandleConnection(int fd, std::FILE* log);

  CollectorStore& store_;
  int codePage_;
  CollectorLimits limits_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
};

// The current UTC time as "YYYY-MM-DD HH:MM:SS".
std::string UtcNowText();

}  // namespace corvane
