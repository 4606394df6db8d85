/*
 * Drives both ends of the handoff in one process: a pseudo-terminal plays the line, the test
 * thread plays the dialer, and the connect program runs in a second thread when it has to wait for
 * an answer. The last test turns to the peers file, which names the connect program for pppd.
 */
#include "platform/remote/linux/ConnectHandoff.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <future>
#include <string>

#include "platform/remote/linux/PppdPeers.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// A pseudo-terminal standing in for the serial line pppd opened.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    path = ::ptsname(master);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

// Waits up to two seconds for input, then makes one read; a timeout, an error or an end of file
// all give an empty string.
std::string ReadSome(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 2000) != 1) return "";
  char buf[64];
  ssize_t n = ::read(fd, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

// The dialer gets pppd's line itself (what it writes reaches the modem's
// end), and the connect program exits with the dialer's word; a dialer that
// goes away without one fails the program.
TEST(ConnectHandoff, TheLineCrossesAndTheProgramExitsWithTheDialersWord) {
  enum class End { Connected, Failed, Gone };
  struct Case {
    End end;
    int status;
  } cases[] = {{End::Connected, 0}, {End::Failed, 1}, {End::Gone, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    auto handoff = ConnectHandoff::Listen(pty.path);
    ASSERT_NE(handoff, nullptr);
    EXPECT_EQ(ConnectHandoff::Listen(pty.path), nullptr) << "one dialer waits for a line";
    // RunConnectProgram blocks until the dialer's word, so it needs its own thread while this one
    // accepts the line.
    auto program = std::async(std::launch::async, [&] { return RunConnectProgram(pty.slave, 5000); });
    pollfd p{handoff->Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    int line = handoff->AcceptLine();
    ASSERT_GE(line, 0);
    ASSERT_EQ(::write(line, "ATZ\r", 4), 4);
    EXPECT_EQ(ReadSome(pty.master), "ATZ\r");
    ::close(line);
    // Destroying the handoff before Finish is the dialer going away without a word; the program
    // must then give 1.
    if (c.end == End::Gone) handoff.reset();
    else handoff->Finish(c.end == End::Connected);
    EXPECT_EQ(program.get(), c.status);
  }
}

TEST(ConnectHandoff, WithoutAWaitingDialerTheProgramFailsAtOnce) {
  Pty pty;
  EXPECT_EQ(RunConnectProgram(pty.slave, 5000), 1);
  // A descriptor that is open but no terminal must fail too.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  EXPECT_EQ(RunConnectProgram(null, 5000), 1) << "no line at all";
  ::close(null);
}

TEST(ConnectHandoff, ThePeersFileNamesTheConnectProgramOnlyWhenGiven) {
  corvane::testing::TempDir dir;
  ASSERT_EQ(InstallPppdPeers(dir.path(), "", "pptp", "/usr/bin/corvane-connect").error, "");
  EXPECT_NE(dir.Read("peers/corvane").find("\nconnect \"/usr/bin/corvane-connect\"\n"), std::string::npos);
  EXPECT_TRUE(PeerHasConnectProgram(dir / "peers/corvane"));
  // Installing again without a program must take the connect line out of the file that is already
  // there.
  ASSERT_EQ(InstallPppdPeers(dir.path(), "").error, "");
  EXPECT_FALSE(PeerHasConnectProgram(dir / "peers/corvane")) << "an install without the program";
  EXPECT_FALSE(PeerHasConnectProgram(dir / "peers/missing"));
}

}  // namespace
}  // namespace corvane
