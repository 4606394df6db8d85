/*
 * Runs a real CollectorServer on the loopback address over a temporary folder and compares its raw
 * HTTP replies with what the folder holds. The fixture fills the folder with plain files, links, a
 * FIFO and names that must be refused, then serves it from a second thread until TearDown sets the
 * stop flag. The tests send requests over plain sockets and republish files between or during
 * them. The date functions are tested at the end without a server.
 */
#include "collector/PhonebookFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <thread>

#include "collector/CollectorServer.h"
#include "collector/testsupport/MemoryRecordStore.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kPublished = 1793534400;  // Sun, 01 Nov 2026 12:00:00 GMT

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string ReadAll(int fd) {
  std::string reply;
  char buffer[65536];
  // Ends when the server closes the connection (0) or on an error (negative). It therefore relies
  // on the server closing after its answer; a connection kept open would make it wait.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  return reply;
}

std::string Send(int port, const std::string& bytes) {
  int fd = Connect(port);
  // This text begins with no status line, so a failed connection shows up as a failed comparison
  // in the tests.
  if (fd < 0) return "(no connection)";
  // MSG_NOSIGNAL turns a connection closed by the server into an error return, where SIGPIPE would
  // end the whole test program.
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string reply = ReadAll(fd);
  close(fd);
  return reply;
}

// Each line in `headers` must bring its own CRLF, because the blank line that ends the request is
// added directly behind them.
std::string Get(const std::string& target, const std::string& headers = "", const char* method = "GET") {
  return std::string(method) + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// Computes the expected tag in a single call over the content, apart from the server's hashing
// piece by piece, so an error in that loop would show as a difference.
std::string Sha256Etag(const std::string& content) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(content.data()), content.size());
  std::string etag = "\"";
  // Two digits and the final NUL that snprintf writes.
  char hex[3];
  for (unsigned char b : digest) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    etag += hex;
  }
  return etag + "\"";
}

std::string HeaderOf(const std::string& reply, const std::string& name) {
  const std::size_t at = reply.find("\r\n" + name + ": ");
  // A match beyond the blank line belongs to the body and does not count. A header that is missing
  // and one with an empty value both come back as an empty string.
  if (at == std::string::npos || at > reply.find("\r\n\r\n")) return {};
  // The 4 covers the CRLF before the name and the colon and space after it.
  const std::size_t from = at + name.size() + 4;
  return reply.substr(from, reply.find("\r\n", from) - from);
}

std::string BodyOf(const std::string& reply) {
  const std::size_t end = reply.find("\r\n\r\n");
  // A reply without a blank line gives a marker instead of "", so it cannot pass for a reply with
  // an empty body.
  return end == std::string::npos ? std::string("(no head)") : reply.substr(end + 4);
}

// Sets access and modification time to a whole second. A failed ASSERT leaves only this helper,
// and the calling test goes on with the failure recorded.
void SetModified(const fs::path& file, std::time_t time) {
  const timespec times[2] = {{time, 0}, {time, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on each run; different seeds keep the old and new contents
  // apart.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The server over a published folder "pb" beside a file it must never serve.
class PhonebookFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lies beside "pb", not in it, so it can be reached only by leaving the folder. Its text
    // begins with the words that the 404 cases later search for.
    dir_.Write("secret", "not for the dialers\n");
    dir_.Write("pb/sub/inner.pbk", "inner\n");
    Publish("phonebook.pbk", kPhonebook);
    Publish("readme.txt", "read me\n");
    Publish(".hidden", "hidden\n");
    fs::create_symlink(dir_ / "secret", Folder() / "out");
    fs::create_symlink("../secret", Folder() / "up");
    fs::create_symlink("phonebook.pbk", Folder() / "alias.pbk");
    // Links within the folder: plain names all the way, or a dot-name somewhere on it.
    dir_.Write("pb/.provider.key", "not for the dialers either\n");
    dir_.Write("pb/.git/config", "not for the dialers at all\n");
    fs::create_symlink("alias.pbk", Folder() / "chain.pbk");
    fs::create_symlink("sub/inner.pbk", Folder() / "inner-link");
    fs::create_symlink(".provider.key", Folder() / "dot-link");
    fs::create_symlink("dot-link", Folder() / "dot-chain");
    fs::create_symlink(".git/config", Folder() / "into-dot-folder");
    fs::create_symlink("sub/../phonebook.pbk", Folder() / "via-dot-dot");
    fs::create_symlink("sub/", Folder() / "to-a-folder");
    // Names itself, so following it never reaches a file and only the limit on links ends the
    // walk.
    fs::create_symlink("loop", Folder() / "loop");
    // Nothing ever writes to this FIFO; a plain blocking open for reading would wait for a writer
    // and hold the server's thread.
    ASSERT_EQ(mkfifo((Folder() / "fifo").c_str(), 0600), 0);

    folder_ = std::make_unique<PhonebookFolder>(Folder());
    CollectorLimits limits;
    limits.ioThreads = 2;
    limits.storeThreads = 4;
    server_ = std::make_unique<CollectorServer>(store_, 437, limits);
    server_->ServePhonebook(*folder_);
    std::string error;
    // Port 0 lets the system pick a free port, which Port() then reports, so test programs running
    // side by side do not collide.
    ASSERT_TRUE(server_->Listen("127.0.0.1:0", error)) << error;
    thread_ = std::thread([this] { server_->Serve(stop_); });
  }
  void TearDown() override {
    // The flag must be set before the join, which waits for Serve to return.
    stop_ = 1;
    // The thread does not exist if an ASSERT ended SetUp early, and joining it then would throw.
    if (thread_.joinable()) thread_.join();
  }

  fs::path Folder() const { return dir_ / "pb"; }
  // Written beside, then renamed into place, as a provider republishes.
  void Publish(const std::string& name, const std::string& content, std::time_t modified = kPublished) {
    dir_.Write("pb/.staging", content);
    // The time is set before the rename, so the published name never appears with another time.
    // The staging name starts with a dot and so is not served in between.
    SetModified(dir_ / "pb/.staging", modified);
    fs::rename(dir_ / "pb/.staging", Folder() / name);
  }
  int Port() const { return server_->Port(); }

  static constexpr const char* kPhonebook = "[Phonebook]\r\nVersion=42\r\n";
  testing::TempDir dir_;
  MemoryRecordStore store_;
  // Declared before the server, and so destroyed after it: the server was given this object and
  // must not outlive it.
  std::unique_ptr<PhonebookFolder> folder_;
  std::unique_ptr<CollectorServer> server_;
  // Set by TearDown on the test's thread while Serve is running on the other.
  volatile std::sig_atomic_t stop_ = 0;
  std::thread thread_;
};

// Each case is one request with its status and, where it matters, its exact body. The refused
// names cover the ways out of the folder: dots, slashes and NULs, plain or escaped, and links
// whose path leads through a dot-name, "..", a folder or themselves.
TEST_F(PhonebookFolderTest, AnswersFilesOfTheFolderOnlyAndConditionalRequestsWith304) {
  const std::string etag = Sha256Etag(kPhonebook);
  const std::string published = "Sun, 01 Nov 2026 12:00:00 GMT";
  const std::string pb = "/phonebook/phonebook.pbk";
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* body;  // nullptr: not checked
  } cases[] = {
      {"a file", Get(pb), 200, kPhonebook},
      {"with a query", Get(pb + "?v=2"), 200, kPhonebook},
      {"an absolute URI, HTTP/1.0", "GET http://pb.example" + pb + " HTTP/1.0\r\n\r\n", 200, kPhonebook},
      {"an escaped name", Get("/phonebook/phone%62ook.pbk"), 200, kPhonebook},
      {"a link inside the folder", Get("/phonebook/alias.pbk"), 200, kPhonebook},
      {"a link to a link", Get("/phonebook/chain.pbk"), 200, kPhonebook},
      {"a link into a subfolder", Get("/phonebook/inner-link"), 200, "inner\n"},
      {"a link to a dot-file", Get("/phonebook/dot-link"), 404, nullptr},
      {"a link to a link to a dot-file", Get("/phonebook/dot-chain"), 404, nullptr},
      {"a link through a dot-folder", Get("/phonebook/into-dot-folder"), 404, nullptr},
      {"a link through ..", Get("/phonebook/via-dot-dot"), 404, nullptr},
      {"a link to a folder", Get("/phonebook/to-a-folder"), 404, nullptr},
      {"a link to itself", Get("/phonebook/loop"), 404, nullptr},
      {"HEAD", Get(pb, "", "HEAD"), 200, ""},
      {"the same ETag", Get(pb, "If-None-Match: " + etag + "\r\n"), 304, ""},
      {"among others, weak", Get(pb, "If-None-Match: \"x\", W/" + etag + "\r\n"), 304, ""},
      {"any", Get(pb, "If-None-Match: *\r\n"), 304, ""},
      {"HEAD, the same ETag", Get(pb, "If-None-Match: " + etag + "\r\n", "HEAD"), 304, ""},
      {"another ETag, whatever the date",
       Get(pb, "If-None-Match: \"old\"\r\nIf-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n"), 200, kPhonebook},
      {"the same date", Get(pb, "If-Modified-Since: " + published + "\r\n"), 304, ""},
      {"a later date, RFC 850's form", Get(pb, "If-Modified-Since: Monday, 02-Nov-26 12:00:00 GMT\r\n"), 304, ""},
      {"the same date, asctime's form", Get(pb, "If-Modified-Since: Sun Nov  1 12:00:00 2026\r\n"), 304, ""},
      {"a second earlier", Get(pb, "If-Modified-Since: Sun, 01 Nov 2026 11:59:59 GMT\r\n"), 200, kPhonebook},
      {"not a date", Get(pb, "If-Modified-Since: Sun, 01 Nov 2026 12:00:00 +0000\r\n"), 200, kPhonebook},
      {"a text file", Get("/phonebook/readme.txt"), 200, "read me\n"},
      {"a missing file", Get("/phonebook/missing.pbk"), 404, nullptr},
      {"HEAD of a missing file", Get("/phonebook/missing.pbk", "", "HEAD"), 404, ""},
      {"..", Get("/phonebook/../secret"), 404, nullptr},
      {"escaped ..", Get("/phonebook/%2e%2e/secret"), 404, nullptr},
      {"escaped .. and /", Get("/phonebook/%2E%2E%2Fsecret"), 404, nullptr},
      {"bare ..", Get("/phonebook/.."), 404, nullptr},
      {"a subfolder", Get("/phonebook/sub/inner.pbk"), 404, nullptr},
      {"a subfolder, escaped", Get("/phonebook/sub%2finner.pbk"), 404, nullptr},
      {"a folder", Get("/phonebook/sub"), 404, nullptr},
      {"absolute", Get("/phonebook//etc/passwd"), 404, nullptr},
      {"absolute, escaped", Get("/phonebook/%2fetc%2fpasswd"), 404, nullptr},
      {"a link out of the folder", Get("/phonebook/out"), 404, nullptr},
      {"a relative link out of the folder", Get("/phonebook/up"), 404, nullptr},
      {"a dot-file", Get("/phonebook/.hidden"), 404, nullptr},
      {"a FIFO", Get("/phonebook/fifo"), 404, nullptr},
      {"NUL", Get("/phonebook/phonebook.pbk%00.txt"), 404, nullptr},
      {"a broken escape", Get("/phonebook/phonebook.pbk%2"), 404, nullptr},
      {"the listing", Get("/phonebook/"), 404, nullptr},
      {"the folder's name", Get("/phonebook"), 404, nullptr},
      {"POST there is still the agents'", "POST /phonebook/phonebook.pbk HTTP/1.0\r\n\r\n", 200, nullptr},
      {"GET elsewhere as before", Get("/phonebookx"), 405, nullptr},
  };
  for (const auto& c : cases) {
    const std::string reply = Send(Port(), c.request);
    // The space after the number makes the whole status match. ASSERT stops at the first wrong
    // status, since the checks below would mean little for such a reply.
    ASSERT_TRUE(reply.starts_with("HTTP/1.0 " + std::to_string(c.status) + " ")) << c.name << ": " << reply;
    // nullptr skips the comparison, whereas "" demands an empty body, as for HEAD and 304.
    if (c.body) {
      EXPECT_EQ(BodyOf(reply), c.body) << c.name;
    }
    EXPECT_EQ(HeaderOf(reply, "Connection"), "close") << c.name;
    if (c.status == 404) {
      // The secret file and two of the dot-files begin with these words, so one search covers all
      // three.
      EXPECT_EQ(reply.find("not for the dialers"), std::string::npos) << c.name;
    }
    // Only the phonebook's content starts with "[", which picks out the cases that return it in
    // full; the pointer is tested before it is read.
    if (c.status == 200 && c.body && *c.body == '[') {
      EXPECT_EQ(HeaderOf(reply, "ETag"), etag) << c.name;
      EXPECT_EQ(HeaderOf(reply, "Last-Modified"), published) << c.name;
      EXPECT_EQ(HeaderOf(reply, "Content-Type"), "application/octet-stream") << c.name;
    }
    if (c.status == 304) {
      EXPECT_EQ(HeaderOf(reply, "ETag"), etag) << c.name;
      // HeaderOf gives "" for an absent header, so this demands that a 304 carries no
      // Content-Length.
      EXPECT_EQ(HeaderOf(reply, "Content-Length"), "") << c.name;
    }
    // A HEAD answer has no body to compare, so its announced length is checked against the file's,
    // 25 bytes.
    if (c.status == 200 && std::string(c.name).starts_with("HEAD")) {
      EXPECT_EQ(HeaderOf(reply, "Content-Length"), std::to_string(std::strlen(kPhonebook))) << c.name;
    }
  }
  EXPECT_EQ(HeaderOf(Send(Port(), Get("/phonebook/readme.txt")), "Content-Type"), "text/plain");
}

// The tag is kept between requests, so each step changes the file in a way that leaves some of its
// recorded properties equal and checks that the old tag is not given out again.
TEST_F(PhonebookFolderTest, AChangedFileGetsANewEtagAtOnce) {
  const std::string pb = "/phonebook/phonebook.pbk";
  const std::string first = HeaderOf(Send(Port(), Get(pb)), "ETag");
  // Republished with the same size and time: another inode.
  const std::string second = std::string(kPhonebook).replace(21, 2, "43");
  // Position 21 is the "42" after the 13 characters of the first line and the 8 of "Version=", so
  // the new content has the same length as the old.
  Publish("phonebook.pbk", second);
  std::string reply = Send(Port(), Get(pb, "If-None-Match: " + first + "\r\n"));
  ASSERT_TRUE(reply.starts_with("HTTP/1.0 200 ")) << reply;
  EXPECT_EQ(BodyOf(reply), second);
  EXPECT_EQ(HeaderOf(reply, "ETag"), Sha256Etag(second));
  // Rewritten in place, its time put back: the same inode, size and time.
  const std::string third = std::string(kPhonebook).replace(21, 2, "44");
  dir_.Write("pb/phonebook.pbk", third);
  // utimensat can put the modification time back, but the system stamps the change time itself.
  // That is the one property left to show that the kept hash no longer fits.
  SetModified(Folder() / "phonebook.pbk", kPublished);
  // Asks with the tag of the previous content: a hash wrongly kept would answer 304 here.
  reply = Send(Port(), Get(pb, "If-None-Match: " + Sha256Etag(second) + "\r\n"));
  ASSERT_TRUE(reply.starts_with("HTTP/1.0 200 ")) << reply;
  EXPECT_EQ(HeaderOf(reply, "ETag"), Sha256Etag(third));
  // The new tag must be recognised as well, so the 200 above did not come from conditional
  // requests failing altogether.
  EXPECT_TRUE(Send(Port(), Get(pb, "If-None-Match: " + Sha256Etag(third) + "\r\n")).starts_with("HTTP/1.0 304 "));
}

TEST_F(PhonebookFolderTest, ALargeFileReplacedDuringItsAnswerIsServedWholeAsItWas) {
  // 12 MiB make 192 pieces of 64 KiB. The replacement is shorter and has other bytes, so a switch
  // between the files in mid-answer would change the body.
  const std::string old = RandomBytes(12 << 20, 1), fresh = RandomBytes(5 << 20, 2);
  Publish("bundle.bin", old);
  int fd = Connect(Port());
  ASSERT_GE(fd, 0);
  const std::string request = Get("/phonebook/bundle.bin");
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // The head has arrived, so the file is open; the rest waits on this reader.
  std::string reply;
  char buffer[4096];
  // Reads little at a time so that most of the file is still unsent at the replacement. Bytes of
  // the body that arrive along with the head stay in `reply`.
  while (reply.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // Zero or less would mean the connection ended before a full head, and the loop would never
    // finish.
    ASSERT_GT(n, 0);
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  // The rename takes the name from the old file, but its bytes remain readable through the
  // descriptor that the running answer holds.
  Publish("bundle.bin", fresh);
  reply += ReadAll(fd);
  close(fd);
  EXPECT_EQ(HeaderOf(reply, "Content-Length"), std::to_string(old.size()));
  EXPECT_EQ(HeaderOf(reply, "ETag"), Sha256Etag(old));
  // Compared inside EXPECT_TRUE so that a failure prints the size, not megabytes of binary data as
  // EXPECT_EQ would.
  EXPECT_TRUE(BodyOf(reply) == old) << BodyOf(reply).size() << " bytes";
  // A new request opens the name afresh and must get the replacement, with its own tag.
  reply = Send(Port(), Get("/phonebook/bundle.bin"));
  EXPECT_EQ(HeaderOf(reply, "ETag"), Sha256Etag(fresh));
  EXPECT_TRUE(BodyOf(reply) == fresh) << BodyOf(reply).size() << " bytes";
}

TEST(HttpDateTest, WritesTheFixedFormAndReadsAllThree) {
  EXPECT_EQ(HttpDate(kPublished), "Sun, 01 Nov 2026 12:00:00 GMT");
  EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  // The three spellings mean the same second. An empty optional equals no number, so a failed
  // parse fails the comparison too.
  EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
  EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
  // Each entry breaks one thing: in "GMT x" all eight fields are read, but only 29 of the 31
  // characters are used; "Foo" fits the pattern and fails in the month table; day 32 fails the
  // range check.
  for (const char* bad : {"", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 GMT x",
                          "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 32 Nov 1994 08:49:37 GMT", "784111777"}) {
    EXPECT_FALSE(ParseHttpDate(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvane
