/*
 * Checks the upload collector at three levels: its address parsing and Answer called directly, a
 * server running on a thread of the test process over loopback sockets, and the built agent and
 * collector programs run as child processes. Record and AgentRequest build the bytes of an upload,
 * Send carries them over one connection and returns what came back until the server closed, and
 * the tests compare that reply with what the store then holds. The in-process fixture must
 * configure the server before its thread enters Serve, and must stop and join that thread before
 * its members go. The program fixture keeps database, port file and output in one temporary
 * folder, and stops the collector before it opens the database itself.
 */
#include "collector/CollectorServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <regex>
#include <thread>

#include "collector/testsupport/MemoryRecordStore.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

namespace fs = std::filesystem;

// Builds one quality record of 39 quoted fields, of which only five can hold text. The numbers
// here count from 1, while StoredRecord::fields counts from 0, so `pop`, field 13 here, is read
// back as fields[12].
std::string Record(const std::string& user, const std::string& pop, const std::string& error,
                   const std::string& seconds) {
  // The opening quote, 38 separators of three bytes and the three closing bytes make 118 bytes
  // beside the values. Record("ann", "US1001", "0", "12") adds 18 bytes of values, "Boston"
  // included, and is 136 bytes long.
  std::string line = "\"";
  for (int i = 1; i <= 39; ++i) {
    std::string v = i == 1 ? user : i == 13 ? pop : i == 30 ? error : i == 20 ? seconds : i == 39 ? "Boston" : "";
    line += v + (i < 39 ? "\",\"" : "\"\r\n");
  }
  return line;
}

// The length is taken from the body itself, so a test that wants a short or overlong body has to
// cut the result or write its own head.
std::string AgentRequest(const std::string& body) {
  return "POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A connected socket to host:port, or -1; from the loopback address `from`
// when given, as another client would be.
int Connect(const std::string& host, int port, const char* from = nullptr) {
  // `hints` is zeroed, so the address family stays open and the same call serves IPv4 and IPv6
  // hosts.
  addrinfo hints{}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  // Only numeric addresses are taken, so no name lookup can slow a test or make it depend on the
  // machine's resolver.
  hints.ai_flags = AI_NUMERICHOST;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding before connect sets the source address the server sees. The port stays 0, so the
  // system picks one. The address is an IPv4 one, so `from` goes only with an IPv4 `host`.
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  // A refused connection falls through with -1, so the address list is freed on both paths.
  if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  return fd;
}

// Everything the server sends until it closes.
std::string ReadAll(int fd) {
  std::string reply;
  char buffer[4096];
  // recv gives 0 when the server closes and -1 on an error or when a receive timeout set on the
  // socket runs out; both end the loop, and what arrived until then is returned. Without such a
  // timeout this blocks for as long as the server keeps the connection open.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  return reply;
}

// Whether the server closes `fd` within `ms` (a bound for a broken server,
// not a measure), its answer, if any, read and dropped.
bool ClosedWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  char buffer[4096];
  // poll gives 0 when `ms` pass with nothing to read, which ends the loop with false. The bound
  // starts anew after each piece read, so it limits the silence, not the whole wait.
  while (poll(&p, 1, ms) == 1) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
  return false;
}

// One whole exchange on a connection of its own. The text returned when no connection is made
// begins with no HTTP status, so a caller's starts_with check fails and prints it.
std::string Send(int port, const std::string& bytes, const std::string& host = "127.0.0.1",
                 const char* from = nullptr) {
  int fd = Connect(host, port, from);
  if (fd < 0) return "(no connection)";
  // The server may refuse a request and close before it has read all of it, as with an oversized
  // head or body. MSG_NOSIGNAL turns the write to such a connection into an error instead of a
  // SIGPIPE that would end the test program.
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string reply = ReadAll(fd);
  close(fd);
  return reply;
}

// Refused are a name in place of a number, an IPv6 address without brackets (where the port could
// not be told from the last group), a port that is absent, empty or not a number, and 70000, which
// is beyond the 65535 that 16 bits hold.
TEST(ListenAddressTest, TakesNumericAddressesOfBothFamilies) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080}, {"0.0.0.0:0", "0.0.0.0", 0},   {"[::1]:80", "::1", 80},
      {"[::]:65535", "::", 65535},           {"192.0.2.7:1", "192.0.2.7", 1}, {"localhost:80", nullptr, 0},
      {"127.0.0.1", nullptr, 0},             {"::1:80", nullptr, 0},         {"127.0.0.1:70000", nullptr, 0},
      {"[::1]:http", nullptr, 0},            {"127.0.0.1:", nullptr, 0},     {"[::1]", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto parsed = ParseListenAddress(c.text, error);
    if (!c.host) {
      EXPECT_FALSE(parsed) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    // The way back must give the very text that was parsed, so the brackets taken off an IPv6 host
    // have to be put on again: "[::1]:80" becomes host "::1" and returns as "[::1]:80".
    EXPECT_EQ(FormatListenAddress(parsed->host, parsed->port), c.text);
  }
}

// Answer is called without Listen or Serve, so this covers the decoding, the checks and the
// storing with no socket involved. Later steps rely on the two records of the first upload being
// the only ones ever kept.
TEST(CollectorAnswerTest, KeepsWholeRecordsOnceAndNothingOfABadBody) {
  MemoryRecordStore store;
  CollectorServer server(store, 437);
  // Byte 0x82 is an e with an acute accent in code page 437. The read at the end expects it as the
  // two UTF-8 bytes C3 A9.
  const std::string two = Record("Jos\x82", "US1001", "0", "12") + Record("ann", "US1002", "676", "");
  EXPECT_TRUE(server.Answer({"POST", "/servlet/SqmServlet", two}, "2026-12-18 10:00:00").starts_with("HTTP/1.0 200 OK\r\n"));
  // The agent's retry of an upload it heard no answer to: nothing new, still 200.
  const std::string again = server.Answer({"POST", "/servlet/SqmServlet", two}, "2026-12-18 10:01:00");
  EXPECT_TRUE(again.starts_with("HTTP/1.0 200 OK\r\n")) << again;
  EXPECT_NE(again.find("stored 0 records, 2 already held"), std::string::npos) << again;

  // Two good records followed by a cut one: the upload is refused as a whole, and the count of 2
  // further down would not show a partial store of these two, since they are held already. The
  // forged upload below covers that with a new user.
  EXPECT_TRUE(server.Answer({"POST", "/x", two + "\"cut"}, "t").starts_with("HTTP/1.0 400 "));
  EXPECT_TRUE(server.Answer({"GET", "/x", ""}, "t").starts_with("HTTP/1.0 405 "));
  EXPECT_TRUE(server.Answer({"POST", "/x", ""}, "t").starts_with("HTTP/1.0 200 OK"));
  // A field longer than the agent writes refuses the whole upload.
  const std::string forged = Record("eve", "US1001", "0", "1") + Record("eve", std::string(200000, 'X'), "0", "1");
  const std::string refused = server.Answer({"POST", "/x", forged}, "t");
  EXPECT_TRUE(refused.starts_with("HTTP/1.0 400 ")) << refused;
  EXPECT_NE(refused.find("record 2: field 13 holds more than 32 characters"), std::string::npos) << refused;
  // From here the store turns additions down. A well-formed upload must then get a 500, not a 200,
  // since the agent deletes its data file once an upload is delivered.
  store.Refuse(true);
  EXPECT_TRUE(server.Answer({"POST", "/x", Record("new", "US1", "0", "1")}, "t").starts_with("HTTP/1.0 500 "));

  // Two records are left after seven more calls: the retry and the empty body added none, and
  // neither did the refused uploads, including the good first record of the forged one.
  ASSERT_EQ(store.Count({}, readError), 2);
  std::vector<StoredRecord> all;
  store.ForEachRecord(
      {},
      [&](const StoredRecord& r) {
        all.push_back(r);
        return true;
      },
      readError);
  EXPECT_EQ(all[0].fields[0], "Jos\xC3\xA9");  // from code page 437
  // The time is that of the first upload, not 10:01:00 from the retry, so a repeated record leaves
  // the held one as it was.
  EXPECT_EQ(all[0].received, "2026-12-18 10:00:00");
  EXPECT_EQ(all[0].path, "/servlet/SqmServlet");
  EXPECT_EQ(all[1].fields[29], "676");
}

// The server in this process, over a store in memory, on free loopback ports.
class RunningServerTest : public ::testing::Test {
 protected:
  // Sets up and starts the server in the order it needs: the listening addresses and the trusted
  // proxy first, then the thread that runs Serve. A failed assertion here returns before the
  // thread exists, which TearDown allows for.
  void Start(CollectorLimits limits = {}, DashboardAccess access = {}, bool dashboard = false,
             const char* address = "127.0.0.1:0", const char* trustedProxy = nullptr) {
    // The thread counts are fixed here whatever the caller passed, so a test can reason about more
    // connections than the server has threads.
    limits.ioThreads = 2;
    limits.storeThreads = 4;
    server_ = std::make_unique<CollectorServer>(store_, 437, limits, access);
    std::string error;
    ASSERT_TRUE(server_->Listen(address, error)) << error;
    if (trustedProxy) {
      ASSERT_TRUE(server_->TrustProxy(trustedProxy, error)) << error;
    }
    if (dashboard) {
      ASSERT_TRUE(server_->ListenDashboard("127.0.0.1:0", error)) << error;
    }
    // Serve gets `stop_` by reference and returns some time after it is set, so the flag and the
    // server must outlive this thread.
    thread_ = std::thread([this] { server_->Serve(stop_); });
  }
  // The join has to come before the members are destroyed: destroying a std::thread that is still
  // joinable ends the whole program. In a test whose Start failed early there is no thread to
  // join.
  void TearDown() override {
    stop_ = 1;
    if (thread_.joinable()) thread_.join();
  }
  // The port the system chose, since the default address asks for port 0. That lets tests run side
  // by side on one machine.
  int Port() const { return server_->Port(); }

  // Declared before `server_`, which holds a reference to it: members are destroyed in reverse
  // order, so the store goes last.
  MemoryRecordStore store_;
  std::unique_ptr<CollectorServer> server_;
  volatile std::sig_atomic_t stop_ = 0;
  std::thread thread_;
};

TEST_F(RunningServerTest, AnswersEachRequestFormOnceAndStoresOnlyWholeUploads) {
  CollectorLimits limits;
  // Between the sizes used below: a record of 136 bytes fits, the body of 5,000 bytes does not.
  // The head limit keeps its default of 8,192 bytes, which the header of 9,000 characters passes.
  limits.maxBody = 4096;
  Start(limits);
  const std::string body = Record("ann", "US1001", "0", "12");
  const std::string length = std::to_string(body.size());
  struct Case {
    const char* name;
    std::string bytes;
    const char* status;
    long long stored;  // records in the store afterwards
  } cases[] = {
      {"the agent's request", AgentRequest(body), "HTTP/1.0 200 OK\r\n", 1},
      {"the same upload again", AgentRequest(body), "HTTP/1.0 200 OK\r\n", 1},
      {"the // form: an absolute URI, HTTP/1.1, no Host",
       "POST http://collector.example/servlet/SqmServlet HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n" +
           Record("bob", "US1001", "0", "12"),
       "HTTP/1.0 200 OK\r\n", 2},
      {"an empty data file: no length, no body", "POST / HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n", 2},
      {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + std::to_string(body.size()) + "\r\n" + body + "\r\n0\r\n\r\n",
       "HTTP/1.0 411 ", 2},
      {"chunked beside a length",
       "POST / HTTP/1.1\r\nContent-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
       "HTTP/1.0 411 ", 2},
      {"a length beside chunked",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n\r\n" + body,
       "HTTP/1.0 411 ", 2},
      {"another coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n" + body, "HTTP/1.0 501 ", 2},
      {"a body beyond the limit", "POST / HTTP/1.0\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, '"'),
       "HTTP/1.0 413 ", 2},
      {"a head beyond the limit", "POST / HTTP/1.0\r\nX: " + std::string(9000, 'x') + "\r\n\r\n", "HTTP/1.0 431 ", 2},
      {"not HTTP", "garbage\r\n\r\n", "HTTP/1.0 400 ", 2},
      {"a length that is not a number", "POST / HTTP/1.0\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.0 400 ", 2},
      {"not whole records", "POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\n\"a\"\r\n", "HTTP/1.0 400 ", 2},
      {"a GET", "GET / HTTP/1.0\r\n\r\n", "HTTP/1.0 405 ", 2},
      {"no dashboard on the agents' address", "GET /dashboard HTTP/1.0\r\n\r\n", "HTTP/1.0 404 ", 2},
  };
  // The cases share one store and run in order, so `stored` is a running total: 1 after the first
  // upload, still 1 after its repeat, 2 after bob's, and 2 from there on because the remaining
  // requests must add nothing.
  for (const auto& c : cases) {
    const std::string reply = Send(Port(), c.bytes);
    EXPECT_TRUE(reply.starts_with(c.status)) << c.name << ": " << reply;
    EXPECT_EQ(store_.Count({}, readError), c.stored) << c.name;
  }
}

TEST_F(RunningServerTest, ServesAnUploadWhileOthersTrickle) {
  CollectorLimits limits;
  // Both deadlines are far longer than the test, so the idle connections stay open because nothing
  // ends them, and the upload is not helped by their being timed out.
  limits.headMs = 60000;
  limits.requestMs = 60000;
  Start(limits);
  // Connections that sent part of a head and wait: each holds a descriptor,
  // none holds a thread.
  std::vector<int> idle;
  // Fifty waiting connections against two I/O threads and four store threads: if a waiting
  // connection held a thread, none would be left for the upload below.
  for (int i = 0; i < 50; ++i) {
    int fd = Connect("127.0.0.1", Port());
    ASSERT_GE(fd, 0);
    // 27 bytes: 17 for the request line with its line end and 10 for the start of a header name.
    // The head has no end yet, so the server has to go on waiting.
    send(fd, "POST / HTTP/1.0\r\nContent-Le", 27, MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  EXPECT_TRUE(Send(Port(), AgentRequest(Record("ann", "US1001", "0", "12"))).starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(store_.Count({}, readError), 1);
  for (int fd : idle) close(fd);
}

TEST_F(RunningServerTest, ClosesAConnectionWhoseHeadOrBodyIsLate) {
  CollectorLimits limits;
  limits.headMs = 100;
  limits.requestMs = 200;
  // At the default of 1,000 bytes a second, the 126 body bytes that arrive in the second case
  // would add about 126 ms to the 200 ms of requestMs.
  limits.slowLinkBytesPerSecond = 0;
  Start(limits);
  const std::string body = Record("ann", "US1001", "0", "12");
  // The first part ends inside the head and so runs into headMs. The second has a whole head and
  // all but the last 10 bytes of the body, so it is requestMs that ends it. In both cases the
  // connection closes with no answer at all.
  for (const std::string& part : {std::string("POST / HTTP/1.0\r\n"),
                                  AgentRequest(body).substr(0, AgentRequest(body).size() - 10)}) {
    int fd = Connect("127.0.0.1", Port());
    ASSERT_GE(fd, 0);
    send(fd, part.data(), part.size(), MSG_NOSIGNAL);
    // Blocks until the server gives up on the request and closes.
    EXPECT_EQ(ReadAll(fd), "") << part;
    close(fd);
  }
  EXPECT_EQ(store_.Adds(), 0);
}

TEST_F(RunningServerTest, AnAnnouncedLengthBuysNoTime) {
  CollectorLimits limits;
  limits.requestMs = 200;  // and 1 s a 1,000 bytes that arrive
  Start(limits);
  // A head promising 4 MiB, then silence: closed at the request's deadline,
  // not 70 minutes later. A body that arrives is still taken.
  int fd = Connect("127.0.0.1", Port());
  ASSERT_GE(fd, 0);
  // Were the promised 4,194,304 bytes counted at the default 1,000 a second, the deadline would
  // move out by about 4,194 seconds. None of them arrive, so it stays at 200 ms.
  const std::string head = "POST / HTTP/1.0\r\nContent-Length: 4194304\r\n\r\n";
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  // The 10 seconds are only there to fail the test in reasonable time; the close is expected after
  // about 200 ms.
  EXPECT_TRUE(ClosedWithin(fd, 10000));
  close(fd);
  EXPECT_EQ(store_.Adds(), 0);
  EXPECT_TRUE(Send(Port(), AgentRequest(Record("ann", "US1001", "0", "12"))).starts_with("HTTP/1.0 200 OK\r\n"));
}

// Fills first the cap of one address and then the cap on the whole server, and checks that room is
// found again once the connections are gone.
TEST_F(RunningServerTest, AnswersBusyPastItsCaps) {
  CollectorLimits limits;
  limits.headMs = 60000;
  limits.requestMs = 60000;
  limits.maxConnections = 4;
  limits.maxConnectionsPerAddress = 2;
  limits.maxBodyBytesInFlight = 2000;
  Start(limits);
  std::vector<int> held;
  auto hold = [&](const char* from) {
    held.push_back(Connect("127.0.0.1", Port(), from));
    // A request line without the blank line that ends a head, so the connection stays open and
    // counted until the test closes it.
    send(held.back(), "POST / HTTP/1.0\r\n", 17, MSG_NOSIGNAL);
  };
  auto releaseAll = [&] {
    for (int fd : held) close(fd);
    held.clear();
  };
  const std::string upload = AgentRequest(Record("ann", "US1001", "0", "12"));
  hold("127.0.0.2");
  hold("127.0.0.2");
  EXPECT_TRUE(Send(Port(), upload, "127.0.0.1", "127.0.0.2").starts_with("HTTP/1.0 503 ")) << "per address";
  hold("127.0.0.3");
  hold("127.0.0.3");
  EXPECT_TRUE(Send(Port(), upload, "127.0.0.1", "127.0.0.4").starts_with("HTTP/1.0 503 ")) << "overall";
  releaseAll();
  // The server learns of the closed connections in its own time, so the upload is tried until one
  // gets through. The tries answered 503 store nothing, which the count of 1 bears out.
  EXPECT_TRUE(testing::WaitUntil(
      [&] { return Send(Port(), upload, "127.0.0.1", "127.0.0.4").starts_with("HTTP/1.0 200 OK"); }));
  EXPECT_EQ(store_.Count({}, readError), 1);
}

TEST_F(RunningServerTest, AnswersBusyPastTheBodyBytesInFlight) {
  CollectorLimits limits;
  limits.headMs = 60000;
  limits.requestMs = 60000;
  limits.maxBodyBytesInFlight = 2000;
  Start(limits);
  // 1,500 bytes of one body arrived and wait for the rest: another 1,000
  // would pass the bytes in flight.
  std::vector<int> held;
  // 1,500 of the 1,800 promised bytes are sent, so the body is never complete and its bytes stay
  // counted. With the other request's 1,000 they would come to 2,500, past the cap of 2,000.
  const std::string part = "POST / HTTP/1.0\r\nContent-Length: 1800\r\n\r\n" + std::string(1500, '"');
  auto hold = [&] {
    held.push_back(Connect("127.0.0.1", Port()));
    send(held.back(), part.data(), part.size(), MSG_NOSIGNAL);
  };
  hold();
  const std::string other = "POST / HTTP/1.0\r\nContent-Length: 1000\r\n\r\n" + std::string(1000, '"');
  EXPECT_TRUE(testing::WaitUntil([&] {
    // The connections run on several I/O threads: when one of the others
    // was read first, the held body was the one past the cap and has its
    // answer. Then it is held again.
    char c;
    // Looks without waiting and without taking the byte out. -1 means nothing has come and the
    // body is still held; 0 or 1 means the server closed the connection or answered it, so it no
    // longer takes up any of the cap.
    if (recv(held.back(), &c, 1, MSG_PEEK | MSG_DONTWAIT) >= 0) {
      close(held.back());
      held.pop_back();
      hold();
      return false;
    }
    return Send(Port(), other).starts_with("HTTP/1.0 503 ");
  }));
  close(held.back());
  // 400 is the sign wanted here: the body of 1,000 quotes was received in full and judged not to
  // be whole records, so it was no longer turned away for lack of room.
  EXPECT_TRUE(testing::WaitUntil([&] { return Send(Port(), other).starts_with("HTTP/1.0 400 "); }));
  EXPECT_EQ(store_.Adds(), 0);
}

// A store with threads of its own: every upload is held until the test
// lets them go, then stored and its caller told, as the store's syncing
// thread would.
class HeldAsyncStore final : public MemoryRecordStore {
 public:
  // Tells the server to hand uploads over through AddAsync and to answer from the callback.
  bool AddsAsync() const override { return true; }
  // Only queues the upload with its callback and returns, so the calling thread is free at once.
  // The lock is needed because server threads call this while the test thread calls Held and
  // LetGo.
  void AddAsync(Upload upload, std::function<void(AddResult)> done) override {
    std::lock_guard lock(mutex_);
    held_.push_back({std::move(upload), std::move(done)});
  }
  // Add as such a store gives it: through AddAsync, waiting for the outcome.
  using RecordStore::Add;
  // Blocks until another thread calls LetGo; called on the thread that is to call LetGo, it would
  // wait forever. The callback refers to locals of this call, which is sound because the call does
  // not return before the callback has run.
  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc,
                std::string_view client) override {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<AddResult> outcome;
    AddAsync({records, std::string(path), std::string(receivedUtc), std::string(client)}, [&](AddResult r) {
      std::lock_guard lock(mutex);
      outcome = r;
      // Notified with the lock still held: the waiting thread cannot return and destroy `changed`
      // until this callback has let go of the mutex.
      changed.notify_one();
    });
    std::unique_lock lock(mutex);
    // The condition is checked before the first wait as well, so an outcome that came before this
    // line is not missed.
    changed.wait(lock, [&] { return outcome.has_value(); });
    return *outcome;
  }
  std::size_t Held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  // Stores what is queued at this moment and reports each outcome. Uploads queued later wait for
  // the next call, which is why the test calls it repeatedly.
  void LetGo() {
    std::vector<std::pair<Upload, std::function<void(AddResult)>>> held;
    {
      std::lock_guard lock(mutex_);
      // The queue is taken out under the lock and worked through without it, so a callback that
      // leads to another AddAsync does not block on the mutex.
      held.swap(held_);
    }
    // The base class is named to bypass the override above: a plain Add would queue the upload
    // again and wait for a LetGo that is already running. The record is in the store before `done`
    // is called, so a client that has its 200 can count on it.
    for (auto& [u, done] : held) done(MemoryRecordStore::Add(u.records, u.path, u.receivedUtc, u.client));
  }

 private:
  std::mutex mutex_;
  // Uploads not yet stored, in order of arrival, each with the callback its client's answer waits
  // on. Guarded by `mutex_`.
  std::vector<std::pair<Upload, std::function<void(AddResult)>>> held_;
};

// Uploads to such a store wait on it without a store thread each: with one
// store thread, uploads beyond it are all handed over at once, and each is
// answered, from the store's outcome, once the store has kept it.
TEST(AsyncStoreServerTest, HandsUploadsOverWithoutAStoreThreadEachAndAnswersOnTheStoresWord) {
  HeldAsyncStore store;
  CollectorLimits limits;
  limits.ioThreads = 2;
  // This makes the wait for six held uploads telling: if each upload kept a store thread until its
  // outcome, no more than one could be held at a time.
  limits.storeThreads = 1;
  CollectorServer server(store, 437, limits);
  std::string error;
  ASSERT_TRUE(server.Listen("127.0.0.1:0", error)) << error;
  volatile std::sig_atomic_t stop = 0;
  std::thread serving([&] { server.Serve(stop); });
  constexpr int kUploads = 6;
  // Sized before the clients start, so each thread writes to an element of its own and the vector
  // never moves. The replies are read only after the joins.
  std::vector<std::string> replies(kUploads);
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kUploads; ++i) {
    clients.emplace_back([&, i] {
      replies[i] = Send(server.Port(), AgentRequest(Record("u" + std::to_string(i), "US1001", "0", "12")));
      ++answered;
    });
  }
  EXPECT_TRUE(testing::WaitUntil([&] { return store.Held() == kUploads; })) << store.Held() << " held";
  // A client counts itself after its whole reply has come, so 0 here means that none of the six
  // was told of success while its record was merely queued.
  EXPECT_EQ(answered, 0) << "answered before the store's word";
  EXPECT_EQ(store.Count({}, readError), 0);
  // A refused upload is answered without the store.
  EXPECT_TRUE(Send(server.Port(), AgentRequest("\"cut")).starts_with("HTTP/1.0 400 "));
  // Let every upload go, also those a server hands over one at a time.
  EXPECT_TRUE(testing::WaitUntil([&] {
    store.LetGo();
    return store.Count({}, readError) == kUploads;
  }));
  // The records are in the store before the last answers have gone out, so the count reached above
  // does not yet mean the replies are complete.
  for (auto& t : clients) t.join();
  for (const auto& reply : replies) EXPECT_TRUE(reply.starts_with("HTTP/1.0 200 OK\r\n")) << reply;
  EXPECT_EQ(store.Count({}, readError), kUploads);
  stop = 1;
  serving.join();
}

TEST_F(RunningServerTest, ServesIPv6) {
  Start({}, {}, false, "[::1]:0");
  EXPECT_TRUE(Send(Port(), AgentRequest(Record("ann", "US1001", "0", "12")), "::1").starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(store_.Count({}, readError), 1);
}

TEST_F(RunningServerTest, DashboardOnItsOwnAddressOnly) {
  Start({}, {}, true);
  // An upload with no records, so the count stays 0 and the check at the end shows that the one
  // sent to the dashboard's address was not stored.
  store_.Add({}, "/", "t");
  const int dashboard = server_->DashboardPort();
  ASSERT_NE(dashboard, 0);
  const std::string page = Send(dashboard, "GET /dashboard?country=US HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(page.starts_with("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n")) << page;
  EXPECT_NE(page.find("<!DOCTYPE html>"), std::string::npos);
  // Separation runs both ways: the dashboard's address takes no uploads, and the agents' address
  // shows no dashboard.
  EXPECT_TRUE(Send(dashboard, AgentRequest(Record("ann", "US1001", "0", "12"))).starts_with("HTTP/1.0 404 "));
  EXPECT_TRUE(Send(Port(), "GET /dashboard HTTP/1.0\r\n\r\n").starts_with("HTTP/1.0 404 "));
  EXPECT_EQ(store_.Count({}, readError), 0);
}

TEST_F(RunningServerTest, DashboardOfAStoreThatCannotBeReadIsAnError) {
  Start({}, {}, true);
  // Set after the start, so the failure comes from the query made for the page and not from
  // opening the store.
  store_.FailReads(true);
  const std::string page = Send(server_->DashboardPort(), "GET /dashboard HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(page.starts_with("HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/plain; charset=utf-8\r\n"))
      << page;
  EXPECT_NE(page.find("\r\n\r\nThe records cannot be read: the database failed."), std::string::npos) << page;
  EXPECT_EQ(page.find("file is not a database"), std::string::npos) << "the reason is for the log";
}

TEST_F(RunningServerTest, DashboardTokenFromAHeaderOrOnceFromTheAddress) {
  Start({}, {"s3cret-token", true}, true);
  // `onAgentsAddress` is set, so both addresses serve the dashboard and both must ask for the
  // token in the same way.
  for (int port : {Port(), static_cast<int>(server_->DashboardPort())}) {
    EXPECT_TRUE(Send(port, "GET /dashboard HTTP/1.0\r\n\r\n").starts_with("HTTP/1.0 401 ")) << port;
    // Differs from the token only in the case of its last letter, so a comparison that ignored
    // case or looked at a prefix would let it in.
    EXPECT_TRUE(Send(port, "GET /dashboard HTTP/1.0\r\nAuthorization: Bearer s3cret-tokeN\r\n\r\n")
                    .starts_with("HTTP/1.0 401 "));
    EXPECT_TRUE(Send(port, "GET /dashboard HTTP/1.0\r\nAuthorization: Bearer s3cret-token\r\n\r\n")
                    .starts_with("HTTP/1.0 200 OK"));
    // A token in the address is traded for a cookie: the redirect leads to the same page with the
    // other parameters kept and the token gone, so it does not stay in the browser's address line.
    const std::string moved = Send(port, "GET /dashboard?country=US&token=s3cret-token HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(moved.starts_with("HTTP/1.0 303 ")) << moved;
    EXPECT_NE(moved.find("\r\nLocation: /dashboard?country=US\r\n"), std::string::npos) << moved;
    EXPECT_NE(moved.find("\r\nSet-Cookie: flowmark_dashboard=s3cret-token; Path=/dashboard; HttpOnly; SameSite=Strict\r\n"),
              std::string::npos)
        << moved;
    EXPECT_TRUE(Send(port, "GET /dashboard?country=US HTTP/1.0\r\nCookie: a=b; flowmark_dashboard=s3cret-token\r\n\r\n")
                    .starts_with("HTTP/1.0 200 OK"));
  }
}

TEST_F(RunningServerTest, TheClientIsTheConnectionsOrTheTrustedProxysWord) {
  Start({}, {}, false, "127.0.0.1:0", "127.0.0.2");
  const std::string body = Record("ann", "US1001", "0", "12");
  const struct {
    const char* from;
    const char* forwardedFor;  // nullptr: none
    const char* client;
  } cases[] = {
      {"127.0.0.3", nullptr, "127.0.0.3"},
      {"127.0.0.3", "203.0.113.9", "127.0.0.3"},  // anybody's word but the proxy's is not taken
      {"127.0.0.2", "203.0.113.9", "203.0.113.9"},
      {"127.0.0.2", "198.51.100.1, 203.0.113.7", "203.0.113.7"},  // the proxy's own, not the client's
      {"127.0.0.2", "not an address", "127.0.0.2"},
      {"127.0.0.2", nullptr, "127.0.0.2"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A user name of its own makes each record distinct. Equal records would be taken as a repeat,
    // stored once, and leave clients missing from the comparison.
    const std::string user = "u" + std::to_string(++n);
    const std::string record = Record(user, "US1001", "0", "12");
    const std::string request = "POST / HTTP/1.0\r\nContent-Length: " + std::to_string(record.size()) + "\r\n" +
                                (c.forwardedFor ? std::string("X-Forwarded-For: ") + c.forwardedFor + "\r\n" : "") +
                                "\r\n" + record;
    ASSERT_TRUE(Send(Port(), request, "127.0.0.1", c.from).starts_with("HTTP/1.0 200 OK")) << c.from;
  }
  std::vector<std::string> clients;
  // A row can stand for several attempts, so its client is entered once for each of them. That
  // gives one entry per upload however the store groups its rows.
  for (const auto& call : store_.AccessPointCalls({}, readError)) {
    for (long long i = 0; i < call.attempts; ++i) clients.push_back(call.client);
  }
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.client);
  std::sort(clients.begin(), clients.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(clients, expected);
}

TEST_F(RunningServerTest, DashboardOnTheAgentsAddressOnlyWhenAskedFor) {
  Start({}, {"s3cret-token"}, true);
  const std::string withToken = "GET /dashboard HTTP/1.0\r\nAuthorization: Bearer s3cret-token\r\n\r\n";
  // The token is right and the answer is still 404, not 401: without `onAgentsAddress` the agents'
  // address does not let on that a dashboard exists.
  EXPECT_TRUE(Send(Port(), withToken).starts_with("HTTP/1.0 404 "));
  EXPECT_TRUE(Send(server_->DashboardPort(), withToken).starts_with("HTTP/1.0 200 OK"));
}

TEST_F(RunningServerTest, DashboardCookieIsSecureOverTheTrustedProxysTls) {
  Start({}, {"s3cret-token"}, true, "127.0.0.1:0", "127.0.0.2");
  const struct {
    const char* from;
    const char* proto;  // X-Forwarded-Proto, nullptr: none
    bool secure;
  } cases[] = {
      {"127.0.0.2", "https", true},  {"127.0.0.2", " HTTPS ", true}, {"127.0.0.2", "http", false},
      {"127.0.0.2", nullptr, false}, {"127.0.0.3", "https", false},  {"127.0.0.1", "https", false},
  };
  for (const auto& c : cases) {
    const std::string request = std::string("GET /dashboard?token=s3cret-token HTTP/1.0\r\n") +
                                (c.proto ? std::string("X-Forwarded-Proto: ") + c.proto + "\r\n" : "") + "\r\n";
    const std::string moved = Send(server_->DashboardPort(), request, "127.0.0.1", c.from);
    EXPECT_TRUE(moved.starts_with("HTTP/1.0 303 ")) << moved;
    // The line end is part of the text looked for, so a Secure that should not be there fails the
    // check just as a lacking one does.
    EXPECT_NE(moved.find(std::string("; HttpOnly; SameSite=Strict") + (c.secure ? "; Secure\r\n" : "\r\n")),
              std::string::npos)
        << c.from << " " << (c.proto ? c.proto : "-") << ": " << moved;
  }
}

// The real programs: the agent's report run uploads to the collector program.
class CollectorProgramTest : public ::testing::Test {
 protected:
  // Ends a collector that a test left running, also after a failed assertion. Stored sets the pid
  // to -1 once it has waited for the program, so the signal cannot hit another process that got
  // the same number.
  void TearDown() override {
    if (collector_.pid > 0) {
      kill(collector_.pid, SIGKILL);
      waitpid(collector_.pid, nullptr, 0);
    }
  }

  // The agent's run against the device at `root`, as the dialer starts it.
  int RunAgent(const std::string& arguments, const fs::path& root) {
    // The arguments go to the agent as one string, quotes and all, so splitting them is the
    // agent's work and is tested with it.
    return testing::RunProgram(dir_.path(), {FLOWMARK_PATH, arguments},
                               {{"CORVANE_ROOT", root.string()}, {"FLOWMARK_ARGS", std::nullopt}})
        .status;
  }

  // Starts the collector on a free port; the port, or 0.
  int StartCollector(const std::string& address = "127.0.0.1:0") {
    collector_ = testing::StartProgram(dir_.path(), "collector",
                                       {COLLECTOR_PATH, "--listen", address, "--db", (dir_ / "records.db").string(),
                                        "--ready-file", (dir_ / "port").string()});
    // The collector was asked for any free port, so the ready file is where the test learns which
    // one it got. Requests sent before the file exists could find nobody listening.
    testing::WaitUntil([this] { return fs::exists(dir_ / "port"); }, {.boundMs = 10000});
    return std::atoi(dir_.Read("port").c_str());
  }

  // One dial attempt recorded and uploaded by the real agent to `servlet`;
  // whether the agent's data file was delivered (deleted).
  bool AgentUpload(const std::string& servlet, const std::string& user) {
    const fs::path root = dir_ / "device";
    fs::create_directories(root / "Program Files" / "Nomra");
    // This helper takes exit status 1 as the agent's success, in both runs. The "-b" run has to
    // come first, and both work on the same device folder.
    if (RunAgent("-b", root) != 1) return false;
    const std::string report =
        "-h " + servlet + " -u \"" + user + "\" -o US1001 -m 617/5550100 -l \"US,MA,Boston\" -e 0";
    if (RunAgent(report, root) != 1) return false;
    // The agent's status does not tell whether the upload arrived. A data file that is still there
    // means it did not, and the next report then sends its records again.
    return !fs::exists(DataFile());
  }
  fs::path DataFile() const { return dir_ / "device" / "Program Files" / "Nomra" / "Thruput.dat"; }

  // Stops the collector and reads what it kept. It must be the last use of the running collector
  // in a test, and waiting for the exit with status 0 makes sure the database is finished with
  // before it is opened here.
  std::vector<StoredRecord> Stored() {
    kill(collector_.pid, SIGTERM);
    EXPECT_EQ(testing::FinishProgram(collector_).status, 0);
    collector_.pid = -1;
    std::string error;
    auto store = OpenRecordStore((dir_ / "records.db").string(), error);
    std::vector<StoredRecord> out;
    if (store) {
      store->ForEachRecord(
          {},
          [&](const StoredRecord& r) {
            out.push_back(r);
            return true;
          },
          readError);
    }
    return out;
  }

  testing::TempDir dir_;
  testing::StartedProgram collector_;
};

TEST_F(CollectorProgramTest, StoresTheAgentsUploadAndReportsIt) {
  const int port = StartCollector();
  ASSERT_GT(port, 0) << dir_.Read("collector.err");
  EXPECT_TRUE(AgentUpload("127.0.0.1:" + std::to_string(port) + "/servlet/SqmServlet", "Jos\xC3\xA9"))
      << dir_.Read("collector.err");

  EXPECT_TRUE(Send(port, "POST /x HTTP/1.0\r\nContent-Length: 5\r\n\r\n\"a\"\r\n").starts_with("HTTP/1.0 400 "));
  EXPECT_TRUE(Send(port, "garbage\r\n\r\n").starts_with("HTTP/1.0 400 "));

  // The two malformed requests went in before this, so exactly one record shows that they left
  // nothing behind.
  auto all = Stored();
  ASSERT_EQ(all.size(), 1u);
  // The indexes count from 0: f[12] is field 13 of the record, and f[36] to f[38] are the last
  // three, from the agent's "-l" argument.
  const auto& f = all[0].fields;
  EXPECT_EQ(all[0].path, "/servlet/SqmServlet");
  EXPECT_EQ(f[0], "Jos\xC3\xA9");
  EXPECT_EQ(f[2], "Nxr_CE 3.01");
  EXPECT_EQ(f[12], "US1001");
  EXPECT_EQ(f[14], "Regular");
  EXPECT_FALSE(f[17].empty());
  EXPECT_FALSE(f[19].empty());  // connection time in seconds
  EXPECT_EQ(f[29], "-100");     // no RAS connection was active
  EXPECT_EQ(f[33], "617/5550100");
  EXPECT_EQ(f[36] + "," + f[37] + "," + f[38], "US,MA,Boston");

  const testing::ProgramRun report =
      testing::RunProgram(dir_.path(), {COLLECTOR_PATH, "report", "--db", (dir_ / "records.db").string()});
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string& text = report.out;
  EXPECT_NE(text.find("1 record received"), std::string::npos) << text;
  EXPECT_NE(text.find("US, MA, Boston"), std::string::npos) << text;
  EXPECT_NE(text.find("failures by error code\n  -100    1\n"), std::string::npos) << text;
}

TEST_F(CollectorProgramTest, ListensByDefaultOnTheAgentsPort) {
  // The port may be taken on a shared machine: then the refusal names it.
  collector_ = testing::StartProgram(
      dir_.path(), "collector",
      {COLLECTOR_PATH, "--db", (dir_ / "records.db").string(), "--ready-file", (dir_ / "port").string()});
  // waitpid with WNOHANG gives 0 while the collector runs, so the wait ends either when the ready
  // file appears or as soon as the program has given up, without sitting out the 10 seconds.
  testing::WaitUntil([this] { return fs::exists(dir_ / "port") || waitpid(collector_.pid, nullptr, WNOHANG) != 0; },
                     {.boundMs = 10000});
  const std::string said = dir_.Read("collector.out") + dir_.Read("collector.err");
  EXPECT_TRUE(said.find("listening on 127.0.0.1:8931\n") != std::string::npos ||
              said.find("cannot listen on 127.0.0.1:8931:") != std::string::npos)
      << said;
}

TEST_F(CollectorProgramTest, ReportWithoutDbReadsTheServicesDatabaseAndSaysWhich) {
  {
    std::string error;
    auto store = OpenRecordStore((dir_ / "service.db").string(), error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add(*SplitQualityRecords(Record("ann", "US1001", "0", "12")), "/", "2026-12-18 10:00:00").ok);
  }
  fs::create_directories(dir_ / "cwd");
  const std::string defaults = (dir_ / "defaults").string();
  // The value is written in quotes and after a comment line. The message checked below names the
  // path without quotes, so the reader has to take them off.
  dir_.Write("defaults", "# settings\nFLOWMARK_COLLECTOR_LISTEN=127.0.0.1:8931\nFLOWMARK_COLLECTOR_DB=\"" +
                             (dir_ / "service.db").string() + "\"\n");
  // From a folder of its own, so that ./records.db is the test's.
  auto report = [&](const std::string& defaultsFile) {
    // The shell gets "sh" as $0, the folder as $1 and the program as $2. With exec the program
    // replaces the shell, so the status seen is the report's own.
    return testing::RunProgram(
        dir_.path(),
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" report", "sh", (dir_ / "cwd").string(), COLLECTOR_PATH},
        {{"FLOWMARK_COLLECTOR_DB", std::nullopt}, {"FLOWMARK_COLLECTOR_DEFAULTS", defaultsFile}});
  };
  testing::ProgramRun named = report(defaults);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("1 record received"), std::string::npos) << named.out;
  EXPECT_NE(named.err.find("reading " + (dir_ / "service.db").string() + ", named in " + defaults), std::string::npos)
      << named.err;

  // No such file, or one naming no database: ./records.db, said so.
  dir_.Write("other", "FLOWMARK_COLLECTOR_LISTEN=127.0.0.1:8931\n");
  // Both files must lead to the same fallback. The folder `cwd` holds no records.db, so the run
  // ends with status 1 instead of creating an empty database and reporting 0 records.
  for (const std::string& file : {(dir_ / "missing").string(), (dir_ / "other").string()}) {
    testing::ProgramRun fallback = report(file);
    EXPECT_EQ(fallback.status, 1) << file;
    EXPECT_NE(fallback.err.find("reading ./records.db (no --db, and " + file + " names no database)"),
              std::string::npos)
        << fallback.err;
    EXPECT_NE(fallback.err.find("no database ./records.db"), std::string::npos) << fallback.err;
  }
}

TEST_F(CollectorProgramTest, IdleHeadsLeaveARealUploadAnswered) {
  // The test's own 2,000 sockets; the collector runs with 1,024 descriptors.
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  // Only the soft limit is raised, and no further than the hard limit, which a process without
  // privileges cannot pass. Where that is too low, the assertion below stops the test with the
  // reason.
  if (files.rlim_cur < 4096) {
    files.rlim_cur = std::min<rlim_t>(4096, files.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  }
  ASSERT_GE(files.rlim_cur, 2100u) << "the test needs 2,100 descriptors";
  // "ulimit -n" in the shell sets the soft and the hard limit, so the collector cannot raise its
  // own again and has to live with 1,024.
  collector_ = testing::StartProgram(
      dir_.path(), "collector",
      {"/bin/sh", "-c", "ulimit -n 1024 && exec \"$@\"", "sh", COLLECTOR_PATH, "--listen", "127.0.0.1:0", "--db",
       (dir_ / "records.db").string(), "--ready-file", (dir_ / "port").string()});
  testing::WaitUntil([this] { return fs::exists(dir_ / "port"); }, {.boundMs = 10000});
  const int port = std::atoi(dir_.Read("port").c_str());
  ASSERT_GT(port, 0) << dir_.Read("collector.err");

  // Heads that promise 4 MiB and send nothing more, from one client.
  std::vector<int> idle;
  const std::string head = "POST / HTTP/1.0\r\nContent-Length: 4194304\r\n\r\n";
  // The 2,000 connections pass both the 256 allowed to one address and the 512 the collector can
  // take in all.
  for (int i = 0; i < 2000; ++i) {
    const int fd = Connect("127.0.0.1", port, "127.0.0.2");
    if (fd < 0) break;
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  EXPECT_EQ(idle.size(), 2000u);
  // The real upload, from another client, answered within 5 s.
  const int fd = Connect("127.0.0.1", port);
  ASSERT_GE(fd, 0);
  timeval bound{5, 0};
  // The bound applies to each recv. When it runs out ReadAll returns what it has, so a server that
  // does not answer shows up as an empty reply and not as a hanging test.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  const std::string upload = AgentRequest(Record("ann", "US1001", "0", "12"));
  send(fd, upload.data(), upload.size(), MSG_NOSIGNAL);
  const std::string reply = ReadAll(fd);
  close(fd);
  EXPECT_TRUE(reply.starts_with("HTTP/1.0 200 OK\r\n")) << reply << dir_.Read("collector.err");
  for (int idleFd : idle) close(idleFd);
  // 1,024 descriptors less the 512 of kReservedDescriptors leave 512 connections, below the
  // default maximum of 2,048.
  EXPECT_NE(dir_.Read("collector.err").find("at most 512 connections at once: the descriptor limit is 1024"),
            std::string::npos);
}

TEST(CollectorUnitTest, LimitsTheServiceWithinTheServersCaps) {
  std::ifstream in(COLLECTOR_UNIT_FILE);
  ASSERT_TRUE(in) << COLLECTOR_UNIT_FILE;
  const std::string unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  // As many descriptors as the default caps need: the server then needs no
  // raise, which the unit's system call filter would refuse.
  ASSERT_TRUE(std::regex_search(unit, m, std::regex("\nLimitNOFILE=(\\d+)\n"))) << unit;
  // With the defaults this is 2,048 + 512 = 2,560, so a change to maxConnections or
  // kReservedDescriptors has to be made in the unit file too.
  EXPECT_EQ(std::stol(m[1]), DescriptorsNeeded({}));
  ASSERT_TRUE(std::regex_search(unit, m, std::regex("\nMemoryMax=(\\d+)M\n"))) << unit;
  // With the defaults the least that passes is 2 x 256 MiB + 256 MiB = 768 MiB. The pattern above
  // takes only a whole number followed by M, so the same amount written in another unit fails the
  // test.
  const CollectorLimits defaults;
  // Room for the bodies in flight twice over (one copy as they arrive, one
  // decoded), the connections' buffers and the store's caches.
  EXPECT_GE(std::stoll(m[1]) << 20, static_cast<long long>(2 * defaults.maxBodyBytesInFlight + (256ll << 20)));
  EXPECT_NE(unit.find("\n[Service]\n"), std::string::npos);
  // The position matters because systemd heeds these settings only in the [Service] section; in
  // another one they would be ignored and the limits would not apply.
  EXPECT_LT(unit.find("\n[Service]\n"), unit.find("\nLimitNOFILE="));
  EXPECT_LT(unit.find("\nMemoryMax="), unit.find("\n[Install]\n"));
}

TEST_F(CollectorProgramTest, ReportOfADatabaseThatCannotBeReadFailsWithTheReason) {
  const std::string db = (dir_ / "records.db").string();
  {
    std::string error;
    auto store = OpenRecordStore(db, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add(*SplitQualityRecords(Record("ann", "US1001", "0", "12")), "/", "2026-12-18 10:00:00").ok);
  }
  // The file opens, the pages of the records and their indexes are damaged:
  // "0 records" would be a lie.
  std::vector<long long> roots;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // Moves what is still in the write-ahead log into the database file and empties the log.
    // Otherwise good copies of the pages could be read from the log and hide the damage.
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE tbl_name = 'records' AND rootpage > 0", -1, &s,
                       nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) roots.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }
  // The table and at least one index, so that a report cannot get around the damaged table by way
  // of an index.
  ASSERT_GE(roots.size(), 2u);
  const int fd = ::open(db.c_str(), O_WRONLY);
  const std::string garbage(4096, '\x5a');
  // SQLite numbers its pages from 1, so page 3 begins at byte 8,192. The pages are taken to be
  // 4,096 bytes, SQLite's default size. The schema on page 1 stays whole, so the file still opens
  // and only reading the records fails.
  for (long long page : roots) ASSERT_EQ(pwrite(fd, garbage.data(), garbage.size(), (page - 1) * 4096), 4096);
  close(fd);
  for (const char* form : {"--records", "--json"}) {
    const testing::ProgramRun report = testing::RunProgram(dir_.path(), {COLLECTOR_PATH, "report", "--db", db, form});
    EXPECT_EQ(report.status, 1) << form;
    // Nothing may be printed before the failure, so a caller that saves the output is not left
    // with the start of a report that looks complete.
    EXPECT_EQ(report.out, "") << form;
    EXPECT_EQ(report.err, "flowmark-collector: cannot read " + db + ": database disk image is malformed\n") << form;
  }
}

TEST_F(CollectorProgramTest, ListensOnIPv6) {
  const int port = StartCollector("[::1]:0");
  ASSERT_GT(port, 0) << dir_.Read("collector.err");
  EXPECT_TRUE(Send(port, AgentRequest(Record("ann", "US1001", "0", "12")), "::1").starts_with("HTTP/1.0 200 OK\r\n"));
  EXPECT_EQ(Stored().size(), 1u);
  // The line names the port actually taken and not the 0 that was asked for, with the IPv6 host in
  // brackets.
  EXPECT_NE(dir_.Read("collector.out").find("listening on [::1]:" + std::to_string(port) + "\n"), std::string::npos);
}

TEST_F(CollectorProgramTest, TakesTheAgentsAbsoluteFormAndARetriedUploadOnce) {
  const int port = StartCollector();
  ASSERT_GT(port, 0) << dir_.Read("collector.err");
  const std::string servlet = "127.0.0.1:" + std::to_string(port);
  // "HOST:PORT//proxy/path" sends "POST http://proxy/path HTTP/1.1" and no Host.
  ASSERT_TRUE(AgentUpload(servlet + "//collector.example/servlet/SqmServlet", "ann")) << dir_.Read("collector.err");

  // An upload that fails leaves the agent's file; it is sent again with the
  // next record. Sending that same file once more, as after an answer that
  // never reached the agent, adds only the new record, and is delivered.
  int closed = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Bound but never listening, so a connection to this port is refused, and holding the socket
  // keeps other programs from taking the port meanwhile.
  ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  // The bind asked for port 0, so the number the system chose has to be read back.
  getsockname(closed, reinterpret_cast<sockaddr*>(&sa), &len);
  EXPECT_FALSE(AgentUpload("127.0.0.1:" + std::to_string(ntohs(sa.sin_port)) + "/servlet/SqmServlet", "bob"));
  close(closed);
  // At this point the file holds bob's record alone. carl's report then sends bob and carl
  // together and the file is gone, and writing this copy back makes dora's report send bob a
  // second time.
  const std::string kept = dir_.Read("device/Program Files/Nomra/Thruput.dat");
  ASSERT_FALSE(kept.empty());
  ASSERT_TRUE(AgentUpload(servlet + "/servlet/SqmServlet", "carl"));
  dir_.Write("device/Program Files/Nomra/Thruput.dat", kept);
  ASSERT_TRUE(AgentUpload(servlet + "/servlet/SqmServlet", "dora")) << dir_.Read("collector.err");

  auto all = Stored();
  std::vector<std::string> users;
  for (const auto& r : all) users.push_back(r.fields[0]);
  // Five records were delivered from the second address on and before it, counting ann, bob twice,
  // carl and dora; bob is kept once, in the place of his first arrival.
  EXPECT_EQ(users, (std::vector<std::string>{"ann", "bob", "carl", "dora"}));
  ASSERT_FALSE(all.empty());
  // The path is kept as it stood in the request line, with the scheme and host of the absolute
  // form.
  EXPECT_EQ(all[0].path, "http://collector.example/servlet/SqmServlet");
}

}  // namespace
}  // namespace corvane
