#include "collector/CollectorServer.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <utility>  // before Asio, whose coroutine header needs std::exchange

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "collector/CodePageText.h"
#include "collector/DashboardPage.h"
#include "collector/PhonebookFolder.h"
#include "collector/QualityRecordFields.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::string Response(int status, const char* reason, const std::string& text,
                     const char* type = "text/plain", const std::string& extraHeaders = {}) {
  return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" +
         text;
}

// Skips the nine characters before the status and stops at the space after it: "HTTP/1.0 405
// Method" gives 405.
int StatusOf(const std::string& response) { return std::atoi(response.c_str() + 9); }

// The request target fit for a log line: no query (it may hold the
// dashboard's token), no control characters, not too long.
std::string LoggedTarget(std::string_view target) {
  std::string out(target.substr(0, target.find('?')));
  if (out.size() > 200) out = out.substr(0, 200) + "...";
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return out.empty() ? "-" : out;
}

bool SameText(std::string_view a, std::string_view b) {
  // Compared in full whatever the first difference, so that the time taken
  // does not tell how much of a guessed token was right.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0 && !b.empty();
}

std::string QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    query = pair.size() < query.size() ? query.substr(pair.size() + 1) : std::string_view();
    if (pair.substr(0, pair.find('=')) == name && pair.find('=') != std::string_view::npos) {
      return DecodeQueryComponent(pair.substr(pair.find('=') + 1));
    }
  }
  return {};
}

std::string CookieValue(std::string_view cookies, std::string_view name) {
  while (!cookies.empty()) {
    std::string_view item = cookies.substr(0, cookies.find(';'));
    cookies = item.size() < cookies.size() ? cookies.substr(item.size() + 1) : std::string_view();
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (item.substr(0, item.find('=')) == name && item.find('=') != std::string_view::npos) {
      return std::string(item.substr(item.find('=') + 1));
    }
  }
  return {};
}

// The agent always announces its length; a coded body is refused before any
// of it is read.
std::string TransferCodingRefused(bool chunked) {
  return chunked ? Response(411, "Length Required", "send the body with a Content-Length\n")
                 : Response(501, "Not Implemented", "no transfer coding is accepted\n");
}

std::string_view Text(beast::string_view s) { return {s.data(), s.size()}; }

constexpr const char kTokenCookie[] = "flowmark_dashboard";

// A request body kept as text that grows as its bytes arrive. Beast's
// string body reserves the whole announced length at the head, so a head
// alone could hold 4 MiB; here only what arrived is held (and counted).
struct ArrivingBody {
  using value_type = std::string;
  static std::uint64_t size(const value_type& body) { return body.size(); }

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
      // An upload of one record or a few goes in without growing.
      if (length) body_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, 16 * 1024)));
      ec = {};
    }
    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec) {
      const std::size_t n = asio::buffer_size(buffers);
      const std::size_t at = body_.size();
      body_.resize(at + n);
      ec = {};
      return asio::buffer_copy(asio::buffer(body_.data() + at, n), buffers);
    }
    void finish(beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

std::string Busy() { return Response(503, "Service Unavailable", "the collector is busy; try again later\n"); }

// IPv4 clients of an IPv6 socket as their IPv4 address, so that one client
// is one address whichever socket it reached.
asio::ip::address Plain(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address;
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

std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string& error) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    error = "expected HOST:PORT, not " + std::string(text);
    return std::nullopt;
  }
  std::string host(text.substr(0, colon));
  const std::string portText(text.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  long port = std::strtol(portText.c_str(), &end, 10);
  if (portText.empty() || *end != '\0' || port < 0 || port > 65535) {
    error = "not a port: " + portText;
    return std::nullopt;
  }
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  // A bare IPv6 address ("::1:8080") is ambiguous: it must be given in brackets.
  if (ec || (host.find(':') != std::string::npos && text.front() != '[')) {
    error = "not a numeric IPv4 address or an IPv6 address in brackets: " + std::string(text.substr(0, colon));
    return std::nullopt;
  }
  return ListenAddress{host, static_cast<std::uint16_t>(port)};
}

std::string FormatListenAddress(const std::string& host, std::uint16_t port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

class CollectorServer::Impl {
 public:
  Impl(CollectorServer& server, RecordStore& store, int codePage, CollectorLimits limits, DashboardAccess dashboard)
      : server_(server),
        store_(store),
        codePage_(codePage),
        limits_(limits),
        dashboard_(std::move(dashboard)),
        connectionCap_(std::max(1, limits.maxConnections)),
        storePool_(static_cast<std::size_t>(std::max(1, limits.storeThreads))) {
    const int threads = limits_.ioThreads > 0 ? limits_.ioThreads
                                              : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    for (int i = 0; i < threads; ++i) ios_.push_back(std::make_unique<asio::io_context>(1));
  }

  ~Impl() {
    for (auto& io : ios_) io->stop();
    storePool_.join();
    while (storing_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  bool Listen(std::string_view address, bool dashboardOnly, std::string& error) {
    auto parsed = ParseListenAddress(address, error);
    if (!parsed) return false;
    tcp::endpoint endpoint(asio::ip::make_address(parsed->host), parsed->port);
    auto acceptor = std::make_unique<tcp::acceptor>(*ios_[0]);
    boost::system::error_code ec;
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      error = "cannot listen on " + std::string(address) + ": " + ec.message();
      return false;
    }
    (dashboardOnly ? dashboardAcceptor_ : acceptor_) = std::move(acceptor);
    return true;
  }

  std::uint16_t PortOf(const std::unique_ptr<tcp::acceptor>& a) const {
    boost::system::error_code ec;
    return a ? a->local_endpoint(ec).port() : 0;
  }

  void Serve(const volatile std::sig_atomic_t& stop, std::FILE* log);
  std::string Answer(const UploadRequest& request, std::string_view receivedUtc);
  // The answer refusing `request`, or nullopt with its records in `records`.
  std::optional<std::string> Refusal(const UploadRequest& request, std::vector<QualityRecordFields>& records) const;
  static std::string Answer(const AddResult& result);

  class Session;

  // Counts a new connection from `peer` in; false past a cap (the
  // connection is then answered 503 and not counted).
  bool Admit(const asio::ip::address& peer) {
    std::lock_guard lock(admissionMutex_);
    if (open_ >= connectionCap_) return false;
    if (!(trustedProxy_ && peer == *trustedProxy_)) {
      int& fromPeer = openByAddress_[peer];
      if (fromPeer >= limits_.maxConnectionsPerAddress) {
        if (fromPeer == 0) openByAddress_.erase(peer);
        return false;
      }
      ++fromPeer;
    }
    ++open_;
    return true;
  }
  void Release(const asio::ip::address& peer) {
    std::lock_guard lock(admissionMutex_);
    --open_;
    if (trustedProxy_ && peer == *trustedProxy_) return;
    auto it = openByAddress_.find(peer);
    if (it != openByAddress_.end() && --it->second <= 0) openByAddress_.erase(it);
  }
  // Adds `bytes` of body in flight; false (nothing added) past the cap.
  bool HoldBody(std::size_t bytes) {
    std::size_t held = bodyBytes_.load(std::memory_order_relaxed);
    do {
      if (held + bytes > limits_.maxBodyBytesInFlight) return false;
    } while (!bodyBytes_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
  }
  void DropBody(std::size_t bytes) { bodyBytes_.fetch_sub(bytes, std::memory_order_relaxed); }

  CollectorServer& server_;
  RecordStore& store_;
  int codePage_;
  CollectorLimits limits_;
  DashboardAccess dashboard_;
  PhonebookFolder* phonebook_ = nullptr;
  std::optional<asio::ip::address> trustedProxy_;
  std::mutex admissionMutex_;
  int open_ = 0;  // admitted connections
  int connectionCap_ = 0;
  std::map<asio::ip::address, int> openByAddress_;
  std::atomic<std::size_t> bodyBytes_{0};
  // Uploads handed to a store that AddsAsync, their answer not yet given:
  // the server is not destroyed under them.
  std::atomic<int> storing_{0};
  // Larger bodies are decoded on a store thread, not holding up the other
  // connections of their I/O thread.
  static constexpr std::size_t kBodyReadOnIoThread = 64 * 1024;
  // Connections being answered 503; past kMaxRefusing they are closed unanswered.
  std::atomic<int> refusing_{0};
  static constexpr int kMaxRefusing = 256;
  // Before the I/O context: sessions still queued there count themselves
  // out when it is destroyed.
  std::atomic<int> sessions_{0};
  std::FILE* log_ = nullptr;
  // One I/O context a thread, each connection on one of them: no handler
  // of a connection waits for a lock or wakes another thread, which with
  // one context for all threads cost more than the requests themselves.
  std::vector<std::unique_ptr<asio::io_context>> ios_;
  std::size_t nextIo_ = 0;
  asio::thread_pool storePool_;
  std::unique_ptr<tcp::acceptor> acceptor_, dashboardAcceptor_;

 private:
  void Accept(tcp::acceptor& acceptor, bool dashboardOnly);
};

// One connection: the head within its deadline, then the body within the
// request's, then the answer, then close.
class CollectorServer::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Impl& server, tcp::socket socket, bool dashboardOnly, asio::ip::address peer, bool admitted)
      : server_(server), stream_(std::move(socket)), dashboardOnly_(dashboardOnly), peer_(peer), admitted_(admitted) {
    ++server_.sessions_;
  }
  ~Session() {
    server_.DropBody(bodyHeld_);
    if (admitted_)
      server_.Release(peer_);
    else
      --server_.refusing_;
    --server_.sessions_;
  }

  // A connection past a cap: 503, without reading its request.
  void Refuse() { Finish(Busy(), true); }

  void Start() {
    const auto now = Clock::now();
    requestDeadline_ = now + std::chrono::milliseconds(server_.limits_.requestMs);
    parser_.header_limit(static_cast<std::uint32_t>(server_.limits_.maxHead));
    parser_.body_limit(server_.limits_.maxBody);
    stream_.expires_at(std::min(requestDeadline_, now + std::chrono::milliseconds(server_.limits_.headMs)));
    http::async_read_header(stream_, buffer_, parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHead(ec); });
  }

 private:
  void OnHead(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    const auto& head = parser_.get();
    method_ = std::string(Text(head.method_string()));
    target_ = std::string(Text(head.target()));
    if (head.find(http::field::transfer_encoding) != head.end()) {
      return Finish(TransferCodingRefused(parser_.chunked()), true);
    }
    const std::string_view path = std::string_view(target_).substr(0, target_.find('?'));
    const bool dashboardHere =
        dashboardOnly_ || (!server_.dashboard_.token.empty() && server_.dashboard_.onAgentsAddress);
    if (path == "/dashboard" && head.method() == http::verb::get && dashboardHere) return Dashboard();
    if (dashboardOnly_) return Finish(Response(404, "Not Found", "only /dashboard is served here\n"), true);
    if (server_.phonebook_ && (head.method() == http::verb::get || head.method() == http::verb::head) &&
        PhonebookFolder::Serves(target_)) {
      return Phonebook();
    }
    if (head.method() != http::verb::post) {
      return Finish(path == "/dashboard" ? Response(404, "Not Found", "no dashboard on this address\n")
                                         : Response(405, "Method Not Allowed", "only POST is accepted\n"),
                    true);
    }
    if (parser_.is_done()) return StoreUpload();  // no body
    ReadBody();
  }

  // The body a piece at a time. A handheld on a slow modem link with a
  // backlog of records must still get its upload through, or it would send
  // a larger one every time: each byte that arrives extends the deadline by
  // its time at the slow link's rate. A promise (the announced length)
  // extends nothing.
  void ReadBody() {
    auto deadline = requestDeadline_;
    if (server_.limits_.slowLinkBytesPerSecond > 0) {
      deadline += std::chrono::milliseconds(static_cast<std::uint64_t>(bodyHeld_) * 1000 /
                                            static_cast<std::uint64_t>(server_.limits_.slowLinkBytesPerSecond));
    }
    stream_.expires_at(deadline);
    http::async_read_some(stream_, buffer_, parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnBodyPiece(ec); });
  }

  void OnBodyPiece(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    std::string& body = parser_.get().body();
    if (body.size() > bodyHeld_) {
      if (!server_.HoldBody(body.size() - bodyHeld_)) {
        std::string().swap(body);
        server_.DropBody(std::exchange(bodyHeld_, 0));
        return Finish(Busy(), true);
      }
      bodyHeld_ = body.size();
    }
    if (!parser_.is_done()) return ReadBody();
    StoreUpload();
  }

  void StoreUpload() {
    stream_.expires_never();
    auto self = shared_from_this();
    if (server_.store_.AddsAsync() && parser_.get().body().size() <= kBodyReadOnIoThread) {
      // Decoded here and handed to the store's committer, without a thread
      // of the pool between. The outcome comes back to this I/O thread, where
      // the answer goes out: the store's thread that tells a whole commit its
      // outcome only queues each answer, and the I/O threads send them side
      // by side, each woken once for all of its answers.
      UploadRequest request{method_, target_, std::move(parser_.get().body()), Client()};
      bodyBytes_ = request.body.size();
      RecordStore::Upload upload;
      std::optional<std::string> refusal = server_.Refusal(request, upload.records);
      std::string().swap(request.body);
      if (refusal) {
        server_.DropBody(std::exchange(bodyHeld_, 0));
        return Finish(std::move(*refusal), false);
      }
      upload.path = std::move(request.path);
      upload.receivedUtc = UtcNowText();
      upload.client = std::move(request.client);
      ++server_.storing_;
      server_.store_.AddAsync(std::move(upload), [self](AddResult result) mutable {
        Impl& server = self->server_;
        auto executor = self->stream_.get_executor();
        asio::post(executor, [self = std::move(self), result = std::move(result)] {
          self->server_.DropBody(std::exchange(self->bodyHeld_, 0));
          self->FinishFromStore(Answer(result));
        });
        --server.storing_;
      });
      return;
    }
    asio::post(server_.storePool_, [self] {
      UploadRequest request{self->method_, self->target_, std::move(self->parser_.get().body()), self->Client()};
      self->bodyBytes_ = request.body.size();
      std::string answer = self->server_.Answer(request, UtcNowText());
      std::string().swap(request.body);
      self->server_.DropBody(std::exchange(self->bodyHeld_, 0));
      self->FinishFromStore(std::move(answer));
    });
  }

  // The file is opened and perhaps hashed away from the I/O threads, then
  // sent from them a piece at a time.
  void Phonebook() {
    stream_.expires_never();
    auto self = shared_from_this();
    asio::post(server_.storePool_, [self] {
      const auto& head = self->parser_.get();
      auto answer = std::make_shared<PhonebookAnswer>(self->server_.phonebook_->Answer(
          self->method_, self->target_, Text(head[http::field::if_none_match]),
          Text(head[http::field::if_modified_since])));
      asio::post(self->stream_.get_executor(), [self, answer] {
        if (self->server_.log_) {
          std::fprintf(self->server_.log_, "flowmark-collector: %s %s: %d, %llu file bytes\n",
                       LoggedTarget(self->method_).c_str(), LoggedTarget(self->target_).c_str(), answer->status,
                       static_cast<unsigned long long>(answer->bodyBytes));
        }
        self->unread_ = !self->parser_.is_done();
        WritePhonebookAnswer(self->stream_, answer, self->server_.limits_.answerMs,
                             self->server_.limits_.slowLinkBytesPerSecond,
                             [self](beast::error_code ec) { self->OnWritten(ec); });
      });
    });
  }

  void Dashboard() {
    const auto& head = parser_.get();
    const std::string& token = server_.dashboard_.token;
    std::string query;
    if (std::size_t q = target_.find('?'); q != std::string::npos) query = target_.substr(q + 1);
    if (!token.empty()) {
      const std::string_view authorization = Text(head[http::field::authorization]);
      const bool bearer = authorization.starts_with("Bearer ") && SameText(token, authorization.substr(7));
      const bool cookie = SameText(token, CookieValue(Text(head[http::field::cookie]), kTokenCookie));
      if (SameText(token, QueryValue(query, "token"))) {
        // Once shown in the address, the token moves into a cookie and out of
        // the address (and so out of the history and any proxy's log).
        std::string rest;
        for (std::string_view q = query; !q.empty();) {
          std::string_view pair = q.substr(0, q.find('&'));
          q = pair.size() < q.size() ? q.substr(pair.size() + 1) : std::string_view();
          if (!pair.starts_with("token=") && !pair.empty()) rest += (rest.empty() ? "" : "&") + std::string(pair);
        }
        return Finish(Response(303, "See Other", "", "text/plain",
                               "Location: /dashboard" + (rest.empty() ? "" : "?" + rest) + "\r\nSet-Cookie: " +
                                   kTokenCookie + "=" + token + "; Path=/dashboard; HttpOnly; SameSite=Strict" +
                                   (OverTls() ? "; Secure" : "") + "\r\n"),
                      true);
      }
      if (!bearer && !cookie) {
        return Finish(Response(401, "Unauthorized", "the dashboard needs its token\n", "text/plain",
                               "WWW-Authenticate: Bearer\r\n"),
                      true);
      }
    }
    stream_.expires_never();
    auto self = shared_from_this();
    asio::post(server_.storePool_, [self, query] {
      std::string storeError;
      const std::optional<std::string> page =
          RenderDashboardPage(self->server_.store_, DashboardFilter(query), storeError);
      if (!page) {
        // The reason goes to the log, not to the page: it may name the
        // database's file or server.
        if (self->server_.log_)
          std::fprintf(self->server_.log_, "flowmark-collector: the dashboard cannot read the records: %s\n",
                       storeError.c_str());
        return self->FinishFromStore(Response(500, "Internal Server Error",
                                              "The records cannot be read: the database failed. See the "
                                              "collector's log.\n",
                                              "text/plain; charset=utf-8", "Cache-Control: no-store\r\n"));
      }
      std::string response =
          Response(200, "OK", *page, "text/html; charset=utf-8",
                   "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                   "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; form-action 'self'\r\n");
      self->FinishFromStore(std::move(response));
    });
  }

  // The client's address: the connection's, or behind the trusted proxy
  // the one it names last in X-Forwarded-For (the address it saw; those
  // before it are the client's own word).
  std::string Client() const {
    asio::ip::address client = peer_;
    if (server_.trustedProxy_ && peer_ == *server_.trustedProxy_) {
      std::string_view forwarded = Text(parser_.get()["X-Forwarded-For"]);
      if (std::size_t comma = forwarded.rfind(','); comma != std::string_view::npos) forwarded.remove_prefix(comma + 1);
      forwarded = TrimLine(forwarded);
      boost::system::error_code ec;
      const auto named = asio::ip::make_address(std::string(forwarded), ec);
      if (!ec) client = Plain(named);
    }
    return client.to_string();
  }

  // Whether the client reached the trusted proxy over TLS. The header is
  // believed from that proxy only: anybody else could send it.
  bool OverTls() const {
    if (!server_.trustedProxy_ || peer_ != *server_.trustedProxy_) return false;
    return EqualsNoCase(TrimLine(Text(parser_.get()["X-Forwarded-Proto"])), "https");
  }

  void OnReadError(beast::error_code ec) {
    if (ec == http::error::header_limit) {
      return Finish(Response(431, "Request Header Fields Too Large", "the request's head is too large\n"), true);
    }
    // A coding beside a length, or announced twice: still a coded body,
    // refused as such.
    if (ec == http::error::bad_transfer_encoding) return Finish(TransferCodingRefused(true), true);
    if (ec == http::error::bad_content_length && parser_.chunked()) return Finish(TransferCodingRefused(true), true);
    if (ec == http::error::body_limit) {
      return Finish(Response(413, "Payload Too Large", "the request is too large\n"), true);
    }
    if (ec == beast::error::timeout) {
      // The stream is closed on a deadline: nobody to answer.
      Log(parser_.is_header_done() ? "the request did not arrive in time" : "the head did not arrive in time");
      return;
    }
    if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof ||
        ec == asio::error::connection_reset) {
      Log("a connection closed before its request was whole");
      return;
    }
    Finish(Response(400, "Bad Request", "not an HTTP request\n"), true);
  }

  void Log(const char* what) {
    if (server_.log_) std::fprintf(server_.log_, "flowmark-collector: %s\n", what);
  }

  // Sends `response` and closes. `unread`: the request may still be
  // arriving, so its rest is read and dropped for a moment after the answer;
  // closing on unread bytes would reset the connection and could destroy
  // the answer before the client reads it.
  void Finish(std::string response, bool unread) {
    response_ = std::move(response);
    unread_ = unread;
    LogAnswer();
    SendRest(0);
  }

  // Finish for a request whose whole body was read, on the pool's thread
  // that computed the answer or on the connection's I/O thread. No
  // operation of the connection is under way meanwhile, so either may use
  // its socket: the answer nearly always fits the socket's buffer and goes
  // out at once, and only what does not is left to an asynchronous write
  // on the I/O thread. That saves an upload answered from the pool a
  // wake-up of the I/O thread before its client hears the answer.
  void FinishFromStore(std::string response) {
    response_ = std::move(response);
    unread_ = false;
    LogAnswer();
    const int fd = stream_.socket().native_handle();
    std::size_t sent = 0;
    while (sent < response_.size()) {
      const ssize_t n = ::send(fd, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) sent += static_cast<std::size_t>(n);
      else if (n < 0 && errno == EINTR) continue;
      else break;
    }
    if (sent == response_.size()) {
      ::shutdown(fd, SHUT_WR);
      return;  // the connection closes when its last reference goes
    }
    asio::post(stream_.get_executor(), [self = shared_from_this(), sent] { self->SendRest(sent); });
  }

  void LogAnswer() {
    if (server_.log_) {
      std::fprintf(server_.log_, "flowmark-collector: %s %s: %d, %zu body bytes\n",
                   method_.empty() ? "-" : LoggedTarget(method_).c_str(), LoggedTarget(target_).c_str(),
                   StatusOf(response_), bodyBytes_);
    }
  }

  // The answer from byte `from` on, on the connection's I/O thread.
  void SendRest(std::size_t from) {
    stream_.expires_after(std::chrono::milliseconds(server_.limits_.answerMs));
    asio::async_write(stream_, asio::buffer(response_.data() + from, response_.size() - from),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
  }

  void OnWritten(beast::error_code ec) {
    if (ec) return;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!unread_) return;
    stream_.expires_after(std::chrono::milliseconds(std::min(server_.limits_.answerMs, 1000)));
    Drain();
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->Drain();
    });
  }

  Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<ArrivingBody> parser_;
  bool dashboardOnly_;
  asio::ip::address peer_;
  bool admitted_;
  std::size_t bodyHeld_ = 0;  // counted in the server's bytes in flight
  Clock::time_point requestDeadline_;
  std::string method_, target_, response_;
  std::size_t bodyBytes_ = 0;
  bool unread_ = false;
  char drain_[4096];
};

void CollectorServer::Impl::Accept(tcp::acceptor& acceptor, bool dashboardOnly) {
  asio::io_context& io = *ios_[nextIo_++ % ios_.size()];
  acceptor.async_accept(io.get_executor(), [this, &acceptor, dashboardOnly](beast::error_code ec,
                                                                               tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors or memory: the connection waits in the backlog
      // until a running one ends.
      auto timer = std::make_shared<asio::steady_timer>(*ios_[0], std::chrono::milliseconds(50));
      timer->async_wait(
          [this, &acceptor, dashboardOnly, timer](beast::error_code) { Accept(acceptor, dashboardOnly); });
      return;
    }
    boost::system::error_code peerError;
    const asio::ip::address peer = Plain(socket.remote_endpoint(peerError).address());
    if (Admit(peer)) {
      std::make_shared<Session>(*this, std::move(socket), dashboardOnly, peer, true)->Start();
    } else if (++refusing_ <= kMaxRefusing) {
      std::make_shared<Session>(*this, std::move(socket), dashboardOnly, peer, false)->Refuse();
    } else {
      --refusing_;  // the socket closes here, unanswered
    }
    Accept(acceptor, dashboardOnly);
  });
}

void CollectorServer::Impl::Serve(const volatile std::sig_atomic_t& stop, std::FILE* log) {
  log_ = log;
  // Every connection is a descriptor: the limit is raised as far as the caps
  // need and no further; below that, fewer connections are taken.
  const rlim_t needed = static_cast<rlim_t>(DescriptorsNeeded(limits_));
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
      rlimit raised = files;
      raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
      std::lock_guard lock(admissionMutex_);
      connectionCap_ = std::max<int>(16, static_cast<int>(files.rlim_cur) - kReservedDescriptors);
      if (log_) {
        std::fprintf(log_, "flowmark-collector: at most %d connections at once: the descriptor limit is %llu\n",
                     connectionCap_, static_cast<unsigned long long>(files.rlim_cur));
      }
    }
  }
  if (acceptor_) Accept(*acceptor_, false);
  if (dashboardAcceptor_) Accept(*dashboardAcceptor_, true);
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> runners;
  for (auto& io : ios_) {
    work.push_back(asio::make_work_guard(*io));
    runners.emplace_back([&io] { io->run(); });
  }
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // No new connections; the ones under way end within their deadlines.
  asio::post(*ios_[0], [this] {
    boost::system::error_code ignored;
    if (acceptor_) acceptor_->close(ignored);
    if (dashboardAcceptor_) dashboardAcceptor_->close(ignored);
  });
  const auto giveUp = Clock::now() + std::chrono::milliseconds(limits_.requestMs + limits_.answerMs);
  while (sessions_ > 0 && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  work.clear();
  for (auto& io : ios_) io->stop();
  for (auto& t : runners) t.join();
  if (log_) std::fflush(log_);
}

std::optional<std::string> CollectorServer::Impl::Refusal(const UploadRequest& request,
                                                          std::vector<QualityRecordFields>& records) const {
  if (request.method != "POST") return Response(405, "Method Not Allowed", "only POST is accepted\n");
  auto text = CodePageToUtf8(request.body, codePage_);
  if (!text) return Response(400, "Bad Request", "the body is not text of the OEM code page\n");
  auto split = SplitQualityRecords(*text);
  if (!split) return Response(400, "Bad Request", "the body is not whole quality records\n");
  // A field past what the agent can write is not a record of it; nothing of
  // the upload is kept.
  for (std::size_t i = 0; i < split->size(); ++i) {
    if (auto field = OversizedField((*split)[i])) {
      return Response(400, "Bad Request",
                      Format("record %zu: field %zu holds more than %zu characters\n", i + 1, *field + 1,
                             QualityRecordFieldLimit(*field)));
    }
  }
  records = std::move(*split);
  return std::nullopt;
}

std::string CollectorServer::Impl::Answer(const AddResult& result) {
  if (!result.ok) return Response(500, "Internal Server Error", "the records could not be stored\n");
  // Records already held are a retried upload: the agent must still hear
  // 200, or it keeps its file and sends them for ever.
  return Response(200, "OK", Format("stored %lld records, %lld already held\n", result.added, result.duplicates));
}

std::string CollectorServer::Impl::Answer(const UploadRequest& request, std::string_view receivedUtc) {
  std::vector<QualityRecordFields> records;
  if (auto refusal = Refusal(request, records)) return std::move(*refusal);
  return Answer(store_.Add(records, request.path, receivedUtc, request.client));
}

CollectorServer::CollectorServer(RecordStore& store, int codePage, CollectorLimits limits, DashboardAccess dashboard)
    : impl_(std::make_unique<Impl>(*this, store, codePage, limits, std::move(dashboard))) {}

CollectorServer::~CollectorServer() = default;

bool CollectorServer::Listen(std::string_view address, std::string& error) {
  return impl_->Listen(address, false, error);
}
bool CollectorServer::ListenDashboard(std::string_view address, std::string& error) {
  return impl_->Listen(address, true, error);
}
void CollectorServer::ServePhonebook(PhonebookFolder& folder) { impl_->phonebook_ = &folder; }
bool CollectorServer::TrustProxy(std::string_view address, std::string& error) {
  boost::system::error_code ec;
  const auto parsed = asio::ip::make_address(std::string(address), ec);
  if (ec) {
    error = "not a numeric address: " + std::string(address);
    return false;
  }
  impl_->trustedProxy_ = Plain(parsed);
  return true;
}
std::uint16_t CollectorServer::Port() const { return impl_->PortOf(impl_->acceptor_); }
std::uint16_t CollectorServer::DashboardPort() const { return impl_->PortOf(impl_->dashboardAcceptor_); }

void CollectorServer::Serve(const volatile std::sig_atomic_t& stop, std::FILE* log) { impl_->Serve(stop, log); }

std::string CollectorServer::Answer(const UploadRequest& request, std::string_view receivedUtc) {
  return impl_->Answer(request, receivedUtc);
}

}  // namespace corvane
