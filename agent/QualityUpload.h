#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Clock.h"

namespace corvane {

// Every wait on the socket, connect included; also the time the whole
// exchange may take beyond what its bytes need at the minimum rate.
struct SocketTimeout {
  long seconds = 90;
  long microseconds = 0;
};

// What the upload takes from the handheld, and what tests replace.
struct UploadSettings {
  unsigned oemCodePage = 437;    // request and body bytes
  unsigned ansiCodePage = 1252;  // response lines
  SocketTimeout timeout;
  // The port of an address that names none (or port 0).
  std::uint16_t defaultPort = 80;
  // The whole exchange, connect to the end of the response head, must be done
  // within `timeout` plus the request's bytes at this rate: a long backlog on
  // a slow line still goes out, a servlet that trickles is dropped.
  std::uint32_t minimumBytesPerSecond = 128;
  // The longest wait for the data file's lock (QualityDataFile).
  std::uint32_t lockWaitMs = 10000;
};

// When the exchange must be over, in milliseconds of `clock`'s steady time.
struct ExchangeDeadline {
  Clock* clock = nullptr;  // none: only each wait is bounded
  std::uint64_t atMs = 0;
};

// The deadline of an exchange that starts now and sends `requestBytes`.
ExchangeDeadline MakeExchangeDeadline(Clock& clock, const UploadSettings& settings,
                                      std::uint64_t requestBytes);

// One HTTP exchange with a quality-report servlet.
struct ServletConnection {
  ServletConnection() = default;
  ServletConnection(const ServletConnection&) = delete;
  ServletConnection& operator=(const ServletConnection&) = delete;
  ~ServletConnection();

  int socket = -1;
  std::int32_t status = 0;                  // from the status line
  std::int32_t responseContentLength = -1;  // from a Content-Length: header
  SocketTimeout timeout;
  ExchangeDeadline deadline;
  // A wait was cut short because the deadline had come.
  bool deadlinePassed = false;
  unsigned oemCodePage = 437;
  unsigned ansiCodePage = 1252;
};

enum class UploadOutcome {
  NoAddress,     // no addresses, or the chosen one is empty
  NoDataFile,
  NoConnection,  // connect or request head failed
  SendFailed,    // a piece of the body did not go out whole
  NoResponse,
  TimedOut,      // the exchange's deadline came before a whole status line
  Rejected,      // a status other than 200
  Busy,          // another agent's upload, or the data file's lock, outlasted the wait
  Delivered,     // 200: the data file is gone (or empty)
};

// The address for a run at `now`: t = (((((Y*365 + M*30 + D)*24 + h)*60 + m
// + 22541824)*60) + s) in 32-bit wrap-around arithmetic, read as a signed
// number, and the index is t modulo `count` taken non-negative.
std::size_t ChooseServletIndex(const SystemTime& now, std::size_t count);

// Posts every undelivered record to one of `addresses` and deletes them on
// status 200; every other outcome keeps them. The records are out of the data
// file while they are sent (QualityDataFile), so that other agents append
// meanwhile without waiting; on a failure they go back ahead of those.
UploadOutcome UploadDataFile(const std::vector<std::string>& addresses,
                             const std::filesystem::path& dataFile, Clock& clock,
                             const UploadSettings& settings);

// Connects to host[:port] of `address` (everything from the first "/" is
// the path). nullptr on any failure.
std::unique_ptr<ServletConnection> ConnectToServlet(std::string_view address,
                                                    const UploadSettings& settings,
                                                    ExchangeDeadline deadline = {});

// Connects and sends the request line, "Content-Length:" when `contentLength`
// is not 0, and the empty line. nullptr on any failure.
std::unique_ptr<ServletConnection> OpenPostRequest(std::string_view address,
                                                   std::int32_t contentLength,
                                                   const UploadSettings& settings,
                                                   ExchangeDeadline deadline = {});

// Converts `text` to the OEM code page and sends it; the bytes sent.
std::size_t SendText(ServletConnection& connection, std::string_view text);

// Sends bytes as they are, waiting for writability before each send.
std::size_t SendBytes(ServletConnection& connection, std::string_view bytes);

struct ResponseLine {
  std::string text;               // without its line end
  std::size_t bytesReceived = 0;  // line feed included; 0 when nothing arrived
  bool complete = false;          // ended by its line feed
};

// One line, received byte by byte; at most 1023 bytes of it are kept.
ResponseLine ReadResponseLine(ServletConnection& connection);

// The status line and the headers up to the empty line; the number of lines
// read. The body is never read. A status line the deadline cut short gives
// no status.
int ReadResponseHeaders(ServletConnection& connection);

void CloseConnection(std::unique_ptr<ServletConnection> connection);

}  // namespace corvane
