#include "agent/QualityUpload.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "agent/CodePageConverter.h"
#include "agent/QualityDataFile.h"
#include "agent/QualityRecord.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

constexpr std::size_t kAddressChars = 259;
constexpr std::size_t kHostBytes = 255;
constexpr std::size_t kSendBufferBytes = 2048;
constexpr std::size_t kLineBytes = 1023;
constexpr std::size_t kLineChars = 259;

// Two seconds and 500000 microseconds give 2500. A negative total becomes 0 because poll takes a
// negative timeout as waiting without end, and the sum is made in 64 bits so that large seconds
// cannot overflow before the cap.
int TimeoutMs(const SocketTimeout& t) {
  long long ms = static_cast<long long>(t.seconds) * 1000 + t.microseconds / 1000;
  if (ms < 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// One wait: at most the timeout, and never past the exchange's deadline.
bool WaitFor(ServletConnection& connection, short events) {
  pollfd p{connection.socket, events, 0};
  for (;;) {
    int ms = TimeoutMs(connection.timeout);
    bool cutByDeadline = false;
    if (connection.deadline.clock) {
      const std::uint64_t now = connection.deadline.clock->SteadyMs();
      const std::uint64_t left = now >= connection.deadline.atMs ? 0 : connection.deadline.atMs - now;
      if (left <= static_cast<std::uint64_t>(ms)) {
        ms = static_cast<int>(left);
        cutByDeadline = true;
      }
    }
    int rc = ::poll(&p, 1, ms);
    if (rc < 0 && errno == EINTR) continue;
    if (rc == 0 && cutByDeadline) connection.deadlinePassed = true;
    return rc > 0;
  }
}

bool SetNonBlocking(int socket, bool on) {
  int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, flags) == 0;
}

// Looks for IPv4 only and takes the first address found. The dotted-number reading is tried when
// the lookup gives nothing.
bool Resolve(const std::string& host, in_addr& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
  }
  return ::inet_aton(host.c_str(), &address) != 0;
}

// The connect, bounded by the same timeout as every other wait.
bool ConnectWithin(ServletConnection& connection, const sockaddr_in& peer) {
  const int socket = connection.socket;
  if (!SetNonBlocking(socket, true)) return false;
  int rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  if (rc != 0) {
    if (errno != EINPROGRESS) return false;
    if (!WaitFor(connection, POLLOUT)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return false;
  }
  return SetNonBlocking(socket, false);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// sscanf's "%*s %d": a first word, then a signed decimal number.
bool ScanNumberAfterFirstWord(std::string_view text, std::int32_t& value) {
  // For "HTTP/1.0 200 OK" this passes over "HTTP/1.0" and the blank and reads 200. The value is
  // left as it was when no digit is found.
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i == text.size()) return false;
  while (i < text.size() && !IsSpace(text[i])) ++i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t digits = i;
  long long n = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Once past INT_MAX the number stops growing while its digits are still consumed, so a long
    // run of digits cannot overflow and ends up clamped.
    if (n <= INT_MAX) n = n * 10 + (text[i] - '0');
    ++i;
  }
  if (i == digits) return false;
  if (negative) n = -n;
  value = static_cast<std::int32_t>(n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : n));
  return true;
}

// The body as it goes on the wire: the file's whole UTF-16 units (a stray
// last byte is not sent) in the OEM code page, converted in one pass
// straight from UTF-16 (large texts through UTF-8 miss the caches), through
// the code page's table when it is a single-byte one. The
// handheld converts pieces of 260 bytes, each cut after its last whole unit
// and before a high surrogate, so a pair is never split and no piece ends in
// a shift state (the OEM code pages have none): converting the pieces one by
// one gives these same bytes.
std::string Body(std::string_view fileBytes, unsigned oemCodePage) {
  return CodePageConverter::FromUtf16Le(fileBytes, oemCodePage).value_or(std::string());
}

}  // namespace

ServletConnection::~ServletConnection() {
  if (socket >= 0) ::close(socket);
}

// Mixes the time into one number and takes its remainder, so runs at different seconds spread over
// the servlets. The unsigned arithmetic may wrap, and the result is then read as a signed 32-bit
// number.
std::size_t ChooseServletIndex(const SystemTime& now, std::size_t count) {
  if (count == 0) return 0;
  auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  std::uint32_t t = u(now.year) * 365u + u(now.month) * 30u + u(now.day);
  t = t * 24u + u(now.hour);
  t = t * 60u + u(now.minute) + 22541824u;
  t = t * 60u + u(now.second);
  long long signedT = static_cast<std::int32_t>(t);
  long long n = static_cast<long long>(count);
  long long index = signedT % n;
  // The remainder takes the sign of the number: -7 % 3 is -1, which becomes index 2.
  if (index < 0) index += n;
  return static_cast<std::size_t>(index);
}

ExchangeDeadline MakeExchangeDeadline(Clock& clock, const UploadSettings& settings,
                                      std::uint64_t requestBytes) {
  const std::uint64_t rate = std::max<std::uint32_t>(1, settings.minimumBytesPerSecond);
  const auto limitMs = static_cast<std::uint64_t>(TimeoutMs(settings.timeout));
  return {&clock, clock.SteadyMs() + limitMs + requestBytes * 1000 / rate};
}

std::unique_ptr<ServletConnection> ConnectToServlet(std::string_view address,
                                                    const UploadSettings& settings,
                                                    ExchangeDeadline deadline) {
  auto connection = std::make_unique<ServletConnection>();
  connection->timeout = settings.timeout;
  connection->deadline = deadline;
  connection->oemCodePage = settings.oemCodePage;
  connection->ansiCodePage = settings.ansiCodePage;
  connection->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (connection->socket < 0) return nullptr;

  std::string_view hostPort = FirstChars(address, kAddressChars);
  hostPort = hostPort.substr(0, hostPort.find('/'));
  std::uint16_t port = 0;
  std::string_view host = hostPort;
  if (std::size_t colon = hostPort.find(':'); colon != std::string_view::npos) {
    host = hostPort.substr(0, colon);
    port = static_cast<std::uint16_t>(ReadLeadingInt(hostPort.substr(colon + 1)));
  }
  if (port == 0) port = settings.defaultPort;

  auto oemHost = CodePageConverter::FromUtf8(host, settings.oemCodePage);
  if (!oemHost) return nullptr;
  if (oemHost->size() > kHostBytes) oemHost->resize(kHostBytes);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  if (!Resolve(*oemHost, peer.sin_addr)) return nullptr;
  if (!ConnectWithin(*connection, peer)) return nullptr;
  return connection;
}

std::unique_ptr<ServletConnection> OpenPostRequest(std::string_view address,
                                                   std::int32_t contentLength,
                                                   const UploadSettings& settings,
                                                   ExchangeDeadline deadline) {
  auto connection = ConnectToServlet(address, settings, deadline);
  if (!connection) return nullptr;

  std::vector<std::string> head;
  const char* method = "POST";
  std::size_t slash = address.find('/');
  if (slash == std::string_view::npos) {
    head.push_back(Format("%s / HTTP/1.0\r\n", method));
  } else {
    std::string path(address.substr(slash));
    if (slash + 1 < address.size() && address[slash + 1] == '/')
      head.push_back(Format("%s http:%s HTTP/1.1\r\n", method, path.c_str()));
    else
      head.push_back(Format("%s %s HTTP/1.0\r\n", method, path.c_str()));
  }
  if (contentLength != 0) head.push_back(Format("%s %d\r\n", "Content-Length:", contentLength));
  head.push_back("\r\n");

  for (const std::string& piece : head) {
    auto bytes = CodePageConverter::FromUtf8(piece, connection->oemCodePage);
    if (!bytes || SendBytes(*connection, *bytes) != bytes->size()) return nullptr;
  }
  return connection;
}

std::size_t SendBytes(ServletConnection& connection, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(connection, POLLOUT)) break;
    ssize_t n = ::send(connection.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  return sent;
}

std::size_t SendText(ServletConnection& connection, std::string_view text) {
  auto bytes = CodePageConverter::FromUtf8(text, connection.oemCodePage);
  // Text too long for the buffer is refused whole, with nothing sent, rather than cut.
  if (!bytes || bytes->size() > kSendBufferBytes) return 0;
  return SendBytes(connection, *bytes);
}

ResponseLine ReadResponseLine(ServletConnection& connection) {
  ResponseLine line;
  std::string bytes;
  for (;;) {
    if (!WaitFor(connection, POLLIN)) break;
    char c;
    ssize_t n = ::recv(connection.socket, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ++line.bytesReceived;
    if (c == '\n') {
      line.complete = true;
      break;
    }
    if (bytes.size() < kLineBytes) bytes += c;
  }
  std::string text = CodePageConverter::ToUtf8(bytes, connection.ansiCodePage).value_or("");
  text = std::string(FirstChars(text, kLineChars));
  text = text.substr(0, text.find('\r'));
  text = text.substr(0, text.find('\n'));
  line.text = std::move(text);
  return line;
}

int ReadResponseHeaders(ServletConnection& connection) {
  int lines = 0;
  for (;;) {
    ResponseLine line = ReadResponseLine(connection);
    if (line.bytesReceived == 0) break;
    ++lines;
    if (lines == 1) {
      // The first bytes of a status line that the deadline stopped are no status.
      if (line.complete || !connection.deadlinePassed) ScanNumberAfterFirstWord(line.text, connection.status);
    } else if (line.text.find("Content-Length:") != std::string::npos) {
      ScanNumberAfterFirstWord(line.text, connection.responseContentLength);
    } else if (line.text.empty()) {
      break;
    }
  }
  return lines;
}

void CloseConnection(std::unique_ptr<ServletConnection> connection) { connection.reset(); }

UploadOutcome UploadDataFile(const std::vector<std::string>& addresses,
                             const std::filesystem::path& dataFile, Clock& clock,
                             const UploadSettings& settings) {
  if (addresses.empty()) return UploadOutcome::NoAddress;
  const std::string& address =
      addresses[ChooseServletIndex(ToSystemTime(clock.Now()), addresses.size())];
  if (address.empty()) return UploadOutcome::NoAddress;

  QualityDataFile store(dataFile, clock, settings.lockWaitMs);
  std::optional<QualityDataFile::Batch> batch;
  switch (store.TakeForUpload(batch)) {
    case QualityDataFile::TakeOutcome::Taken: break;
    case QualityDataFile::TakeOutcome::NoRecords: return UploadOutcome::NoDataFile;
    case QualityDataFile::TakeOutcome::Busy: return UploadOutcome::Busy;
  }
  // Every return below without Delivered() puts the records back.

  // The announced length is the number of bytes that follow, which under a
  // multi-byte code page is not the file's count of UTF-16 units.
  const std::string body = Body(batch->Bytes(), settings.oemCodePage);
  const auto bodyBytes = static_cast<long long>(body.size());
  if (bodyBytes > INT32_MAX) return UploadOutcome::SendFailed;

  const ExchangeDeadline deadline =
      MakeExchangeDeadline(clock, settings, static_cast<std::uint64_t>(bodyBytes) + address.size() + 64);
  auto connection = OpenPostRequest(address, static_cast<std::int32_t>(bodyBytes), settings, deadline);
  if (!connection) return UploadOutcome::NoConnection;
  // A body cut short must not be answered with a 200 that deletes records
  // the servlet never saw.
  if (SendBytes(*connection, body) != body.size()) return UploadOutcome::SendFailed;
  const int lines = ReadResponseHeaders(*connection);
  if (connection->deadlinePassed && connection->status == 0) return UploadOutcome::TimedOut;
  if (lines == 0) return UploadOutcome::NoResponse;
  if (connection->status != 200) return UploadOutcome::Rejected;

  CloseConnection(std::move(connection));
  batch->Delivered();
  return UploadOutcome::Delivered;
}

}  // namespace corvane
