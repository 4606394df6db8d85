#pragma once

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

// A loopback HTTP endpoint for the upload tests. It records the exact bytes
// of every request and answers with a scripted response. Requests are read,
// and responses written, in randomly sized pieces, so the client under test
// meets every way TCP may split its stream.
//
// A request ends at the empty line plus as many body bytes as its
// "Content-Length:" announces; the response goes out then, and whatever the
// client still sends until it closes is recorded too (so a body longer than
// announced shows). A silent server answers nothing and records until the
// client gives up.
class CaptureServer {
 public:
  explicit CaptureServer(std::string response = "HTTP/1.1 200 OK\r\n\r\n", unsigned seed = 1);
  ~CaptureServer();
  CaptureServer(const CaptureServer&) = delete;
  CaptureServer& operator=(const CaptureServer&) = delete;

  std::uint16_t Port() const { return port_; }
  void SetResponse(std::string response);
  void SetSilent(bool silent);
  // A servlet on a slow line or a trickling one: the response goes out
  // `bytesPerStep` bytes every `intervalMs`, then `endlessLine` (when not
  // empty) once per interval until the client hangs up.
  void SetTrickle(int intervalMs, std::size_t bytesPerStep, std::string endlessLine = "");
  // Runs on the server's thread once a whole request has arrived, before
  // the answer goes out.
  void SetOnRequest(std::function<void()> hook);

  // The requests completed so far (the client closed its end), in order.
  std::vector<std::string> Requests();
  // Waits until `count` requests are complete; false after a generous
  // safety limit, so that a broken client fails the test instead of hanging it.
  bool WaitForRequests(std::size_t count);
  // Waits until every accepted connection has been recorded; with the
  // clients done, the recording then is complete. False as above.
  bool WaitUntilIdle();

 private:
  void Serve();
  void Handle(int client);
  bool ReceivePiece(int client, std::string& into);
  // Sends `bytes` piece by piece as set; false once the client has gone.
  bool Answer(int client, const std::string& bytes, int stepMs, std::size_t stepBytes, std::string& request);
  // Waits up to `ms`, recording what the client sends; false once it has gone.
  bool Pause(int client, int ms, std::string& request);

  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::mt19937 random_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string response_;
  bool silent_ = false;
  int trickleMs_ = 0;
  std::size_t trickleBytes_ = 0;
  std::string endlessLine_;
  std::function<void()> onRequest_;
  std::vector<std::string> requests_;
  std::size_t accepted_ = 0;
  std::thread thread_;
};

}  // namespace corvane::testing
