/*
 * Checks over real loopback sockets that CurlHttpClient follows the proxy variables until a
 * request sets noProxy. Two servers play the target host and the proxy, and the one that recorded
 * the request head shows which way the request went. Each serves on its own thread, so the
 * recorded heads are shared under a mutex.
 */
#include "update/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// A loopback listener that answers every request "200 ok" and keeps the heads
// it received.
class LoopbackServer {
 public:
  LoopbackServer() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The address names port 0, so the system picks a free port and getsockname reads it back. The
    // thread starts last because it uses fd_.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
      ADD_FAILURE() << "no loopback listener";
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    shutdown(fd_, SHUT_RDWR);  // ends the accept
    // Joined before the close, so the thread cannot call accept on a number that has been given to
    // another descriptor.
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  std::vector<std::string> Heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void Serve() {
    for (int client; (client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      std::string head;
      char buffer[4096];
      // The head may arrive in pieces; a GET has no body, so the blank line ends the request.
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      {
        // The head is stored before the reply goes out, so it is there by the time the client's
        // Get returns.
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
      }
      const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> heads_;
};

// Sets a variable for the object's lifetime. One that was unset before is unset again, not left
// empty; the name is kept as a pointer and must outlive the object.
class ProxyVariable {
 public:
  ProxyVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ProxyVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(CurlHttpClient, ARequestWithNoProxyGoesStraightToItsHostWhateverTheProxyVariablesSay) {
  LoopbackServer host, proxy;
  ProxyVariable http("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
  ProxyVariable none("no_proxy", "");
  ProxyVariable noneUpper("NO_PROXY", "");
  CurlHttpClient client;
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(host.Port()) + "/phonebook/bundle.manifest";
  request.user = "pbsync";
  request.password = "secret";
  request.connectTimeoutSeconds = 5;
  request.transferTimeoutSeconds = 10;

  // Without it the variable applies: the proxy is asked.
  HttpResponse response = client.Get(request);
  ASSERT_TRUE(response.complete) << response.error;
  // The proxy answers by itself and forwards nothing, so the host must have seen no request.
  ASSERT_EQ(proxy.Heads().size(), 1u);
  EXPECT_TRUE(host.Heads().empty());

  request.noProxy = true;
  response = client.Get(request);
  ASSERT_TRUE(response.complete) << response.error;
  EXPECT_EQ(response.body, "ok");
  EXPECT_EQ(proxy.Heads().size(), 1u);
  ASSERT_EQ(host.Heads().size(), 1u);
  // A direct request names only the path; one sent to a proxy would carry the whole URL here.
  EXPECT_TRUE(host.Heads()[0].starts_with("GET /phonebook/bundle.manifest ")) << host.Heads()[0];
  EXPECT_NE(host.Heads()[0].find("Authorization: Basic "), std::string::npos);
}

}  // namespace
}  // namespace corvane
