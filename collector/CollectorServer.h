#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "collector/RecordStore.h"
#include "collector/UploadRequest.h"

namespace corvane {

class PhonebookFolder;

struct CollectorLimits {
  std::size_t maxHead = 8 * 1024;         // request line and headers
  std::size_t maxBody = 4 * 1024 * 1024;  // bytes of one upload
  int headMs = 5000;                      // from accept to the end of the head
  int requestMs = 30000;                  // from accept to the whole request, plus:
  int slowLinkBytesPerSecond = 1000;      // the time the body's bytes that arrived take at this rate
  int answerMs = 5000;                    // for the answer to go out
  int ioThreads = 0;                      // 0: one per core, at most 8
  int storeThreads = 64;                  // uploads and dashboard queries waiting on the store
  // Past these a new connection, or a body that would pass the bytes, is
  // answered 503. The connections of both addresses count together; the
  // trusted proxy's address (TrustProxy) has no cap of its own.
  int maxConnections = 2048;
  int maxConnectionsPerAddress = 256;
  std::size_t maxBodyBytesInFlight = 256u << 20;  // bodies being received or stored, together
};

// Descriptors beside the connections' own: the store's readers and writer,
// the listening sockets, the log, the published folder's files.
inline constexpr int kReservedDescriptors = 512;
// The descriptor limit the server raises its own to (never beyond): enough
// for `limits.maxConnections`. With a lower limit it takes fewer connections.
inline long DescriptorsNeeded(const CollectorLimits& limits) {
  return static_cast<long>(limits.maxConnections) + kReservedDescriptors;
}

// Who may see the dashboard. It is served on the dashboard's own address
// (ListenDashboard) and, when `token` is set and `onAgentsAddress` asks for
// it, also on the agents' address; with a token set every dashboard request
// must carry it. Its cookie is marked Secure when the request came over TLS
// through the trusted proxy (X-Forwarded-Proto: https).
struct DashboardAccess {
  std::string token;
  bool onAgentsAddress = false;
};

// A host and port as given on a command line: "127.0.0.1:8080",
// "[::1]:8080", "0.0.0.0:80". The host must be a numeric address.
struct ListenAddress {
  std::string host;  // without brackets
  std::uint16_t port = 0;
};
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& error);
// "HOST:PORT", an IPv6 host in brackets.
std::string FormatListenAddress(const std::string& host, std::uint16_t port);

// The quality-report servlet for the agent's uploads: plain HTTP, many
// connections at once, each bounded in size and time (a body's deadline grows
// only with the bytes that arrive), their number and the bytes of their
// bodies bounded together; keep-alive is off, the
// connection closes after the answer. A POST to any path whose body (in the
// OEM code page `codePage`) is whole quality records stores them and is
// answered "HTTP/1.0 200 OK", also when the store held them already;
// anything else keeps nothing and gets an error status.
class CollectorServer {
 public:
  CollectorServer(RecordStore& store, int codePage, CollectorLimits limits = {}, DashboardAccess dashboard = {});
  ~CollectorServer();
  CollectorServer(const CollectorServer&) = delete;
  CollectorServer& operator=(const CollectorServer&) = delete;

  // The agents' address (PORT 0: any free port). False with `error` set.
  bool Listen(std::string_view address, std::string& error);
  std::uint16_t Port() const;
  // An address that serves the dashboard only.
  bool ListenDashboard(std::string_view address, std::string& error);
  std::uint16_t DashboardPort() const;
  // The agents' address also answers GET and HEAD of "/phonebook/NAME" from
  // `folder`, which must outlive the server. Set before Serve.
  void ServePhonebook(PhonebookFolder& folder);
  // The address of the reverse proxy in front of the server (a numeric
  // address). Only a connection from it is believed when its head names
  // the client (X-Forwarded-For) or TLS (X-Forwarded-Proto), and it has no
  // per-address cap. False with `error` set. Set before Serve.
  bool TrustProxy(std::string_view address, std::string& error);

  // Serves connections until `stop` is set (by a signal handler), then lets
  // the requests under way finish within their deadlines. Each exchange is
  // logged to `log` when given.
  void Serve(const volatile std::sig_atomic_t& stop, std::FILE* log = nullptr);

  // The response to one complete upload.
  std::string Answer(const UploadRequest& request, std::string_view receivedUtc);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The current UTC time as "YYYY-MM-DD HH:MM:SS".
std::string UtcNowText();

}  // namespace corvane
