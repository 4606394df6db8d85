#include "collector/CollectorServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string Record(const std::string& user, const std::string& pop, const std::string& error,
                   const std::string& seconds) {
  std::string line = "\"";
  for (int i = 1; i <= 39; ++i) {
    std::string v = i == 1 ? user : i == 13 ? pop : i == 30 ? error : i == 20 ? seconds : i == 39 ? "Boston" : "";
    line += v + (i < 39 ? "\",\"" : "\"\r\n");
  }
  return line;
}

TEST(UploadRequestTest, ParsesTheAgentsRequests) {
  const std::string body = Record("ann", "US1001", "0", "12");
  const std::string agent = "POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\n\r\n" + body;
  struct Case {
    const char* name;
    std::string bytes;
    RequestParse result;
  } cases[] = {
      {"the agent's request", agent, RequestParse::Complete},
      {"body still arriving", agent.substr(0, agent.size() - 5), RequestParse::Incomplete},
      {"head still arriving", "POST / HTTP/1.0\r\nContent-Le", RequestParse::Incomplete},
      {"empty file: no length, no body", "POST / HTTP/1.0\r\n\r\n", RequestParse::Complete},
      {"bytes beyond the length", "POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nabcdef", RequestParse::Complete},
      {"no version", "POST /\r\n\r\n", RequestParse::Bad},
      {"a length that is not a number", "POST / HTTP/1.0\r\nContent-Length: 1x\r\n\r\n", RequestParse::Bad},
      {"two different lengths", "POST / HTTP/1.0\r\ncontent-length: 1\r\nContent-Length: 2\r\n\r\nab", RequestParse::Bad},
      {"a body beyond the limit", "POST / HTTP/1.0\r\nContent-Length: 1000001\r\n\r\n", RequestParse::TooLarge},
      {"a head beyond the limit", "POST / HTTP/1.0\r\nX: " + std::string(kMaxRequestHead, 'x'), RequestParse::TooLarge},
  };
  for (const auto& c : cases) {
    UploadRequest r;
    EXPECT_EQ(ParseUploadRequest(c.bytes, 1000000, r), c.result) << c.name;
  }
  UploadRequest r;
  ASSERT_EQ(ParseUploadRequest(agent, 1000000, r), RequestParse::Complete);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/servlet/SqmServlet");
  EXPECT_EQ(r.body, body);
  ASSERT_EQ(ParseUploadRequest("POST / HTTP/1.0\r\nContent-Length: 2\r\n\r\nabcdef", 10, r), RequestParse::Complete);
  EXPECT_EQ(r.body, "ab");
}

class CollectorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = CollectorStore::Open(dir_ / "records.db", error);
    ASSERT_TRUE(store_) << error;
  }
  testing::TempDir dir_;
  std::unique_ptr<CollectorStore> store_;
};

TEST_F(CollectorServerTest, KeepsWholeRecordsAndNothingOfABadBody) {
  CollectorServer server(*store_, 437);
  const std::string two = Record("Jos\x82", "US1001", "0", "12") + Record("ann", "US1002", "676", "");
  std::string ok = server.Answer({"POST", "/servlet/SqmServlet", two}, "2026-12-18 10:00:00");
  EXPECT_TRUE(ok.starts_with("HTTP/1.0 200 OK\r\n")) << ok;

  EXPECT_TRUE(server.Answer({"POST", "/x", two + "\"cut"}, "t").starts_with("HTTP/1.0 400 "));
  EXPECT_TRUE(server.Answer({"GET", "/x", ""}, "t").starts_with("HTTP/1.0 405 "));
  EXPECT_TRUE(server.Answer({"POST", "/x", ""}, "t").starts_with("HTTP/1.0 200 OK"));

  auto all = store_->All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].fields[0], "Jos\xC3\xA9");  // from code page 437
  EXPECT_EQ(all[0].received, "2026-12-18 10:00:00");
  EXPECT_EQ(all[0].path, "/servlet/SqmServlet");
  EXPECT_EQ(all[0].fields[19], "12");
  EXPECT_EQ(all[1].fields[19], "");  // no connection time: NULL, not 0
  EXPECT_EQ(all[1].fields[29], "676");
  EXPECT_EQ(all[1].fields[38], "Boston");
}

TEST_F(CollectorServerTest, ListensOnLoopbackOnly) {
  CollectorServer server(*store_, 437);
  std::string error;
  for (const char* address : {"0.0.0.0:0", "192.168.1.1:0", "localhost:0", "127.0.0.1", "127.0.0.1:70000"}) {
    EXPECT_FALSE(server.Listen(address, error)) << address;
  }
  ASSERT_TRUE(server.Listen("127.0.0.1:0", error)) << error;
  EXPECT_NE(server.Port(), 0);
}

// The real programs: the agent's report run uploads to the collector program.
class CollectorProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (collector_ > 0) {
      kill(collector_, SIGKILL);
      waitpid(collector_, nullptr, 0);
    }
  }

  pid_t Spawn(std::vector<std::string> args, const fs::path& out, const fs::path& root = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      if (!root.empty()) setenv("CORVANE_ROOT", root.c_str(), 1);
      unsetenv("FLOWMARK_ARGS");
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  int Wait(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts the collector on a free port; the port, or 0.
  int StartCollector() {
    collector_ = Spawn({COLLECTOR_PATH, "--listen", "127.0.0.1:0", "--db", (dir_ / "records.db").string(),
                        "--ready-file", (dir_ / "port").string()},
                       dir_ / "collector.log");
    testing::WaitUntil([this] { return fs::exists(dir_ / "port"); }, {.boundMs = 10000});
    return std::atoi(dir_.Read("port").c_str());
  }

  std::string Send(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
      send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      char buffer[512];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
    close(fd);
    return reply;
  }

  testing::TempDir dir_;
  pid_t collector_ = -1;
};

TEST_F(CollectorProgramTest, StoresTheAgentsUploadAndReportsIt) {
  if (std::string(FLOWMARK_PATH).empty()) GTEST_SKIP() << "flowmark is not built here";
  const int port = StartCollector();
  ASSERT_GT(port, 0) << dir_.Read("collector.log");

  const fs::path root = dir_ / "device";
  fs::create_directories(root / "Program Files" / "Nomra");
  ASSERT_EQ(Wait(Spawn({FLOWMARK_PATH, "-b"}, dir_ / "agent.log", root)), 1);
  const std::string report = "-h 127.0.0.1:" + std::to_string(port) +
                             "/servlet/SqmServlet -u \"Jos\xC3\xA9\" -o US1001 -m 617/5550100 -l \"US,MA,Boston\" -e 0";
  ASSERT_EQ(Wait(Spawn({FLOWMARK_PATH, report}, dir_ / "agent.log", root)), 1);
  // Delivered: the agent deletes its data file only on "200 OK".
  EXPECT_FALSE(fs::exists(root / "Program Files" / "Nomra" / "Thruput.dat")) << dir_.Read("collector.log");

  EXPECT_TRUE(Send(port, "POST /x HTTP/1.0\r\nContent-Length: 5\r\n\r\n\"a\"\r\n").starts_with("HTTP/1.0 400 "));
  EXPECT_TRUE(Send(port, "garbage\r\n\r\n").starts_with("HTTP/1.0 400 "));

  kill(collector_, SIGTERM);
  EXPECT_EQ(Wait(collector_), 0);
  collector_ = -1;

  std::string error;
  auto store = CollectorStore::Open(dir_ / "records.db", error);
  auto all = store->All();
  ASSERT_EQ(all.size(), 1u);
  const auto& f = all[0].fields;
  EXPECT_EQ(f[0], "Jos\xC3\xA9");
  EXPECT_EQ(f[2], "Nxr_CE 3.01");
  EXPECT_EQ(f[12], "US1001");
  EXPECT_EQ(f[14], "Regular");
  EXPECT_FALSE(f[17].empty());
  EXPECT_FALSE(f[19].empty());  // connection time in seconds
  EXPECT_EQ(f[29], "-100");     // no RAS connection was active
  EXPECT_EQ(f[33], "617/5550100");
  EXPECT_EQ(f[36] + "," + f[37] + "," + f[38], "US,MA,Boston");

  ASSERT_EQ(Wait(Spawn({COLLECTOR_PATH, "report", "--db", (dir_ / "records.db").string()}, dir_ / "report.txt")), 0);
  const std::string text = dir_.Read("report.txt");
  EXPECT_NE(text.find("1 record received"), std::string::npos) << text;
  EXPECT_NE(text.find("US, MA, Boston"), std::string::npos) << text;
  EXPECT_NE(text.find("failures by error code\n  -100    1\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace corvane
