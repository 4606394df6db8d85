#include "platform/remote/linux/ChatScript.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "platform/remote/linux/ModemSession.h"

namespace corvane {
namespace {

// The far end of a line: a pseudo-terminal master.
class Peer {
 public:
  Peer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    SerialPort::OpenError error;
    port_ = SerialPort::Open(::ptsname(master_), "", error);
    port_->Configure(115200, SerialLineSettings::Flow::None);
  }
  ~Peer() {
    port_.reset();
    ::close(master_);
  }
  SerialPort& Port() { return *port_; }
  void Say(const std::string& text) { ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  // What the script sent, waiting briefly for it.
  std::string Heard(int waitMs = 50) {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    char buf[256];
    while (::poll(&p, 1, waitMs) > 0) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Answers `answer` once `trigger` has been heard (from another thread).
  std::thread AnswerAfter(std::string trigger, std::string answer) {
    return std::thread([this, trigger, answer] {
      std::string got;
      pollfd p{master_, POLLIN, 0};
      char buf[64];
      while (got.find(trigger) == std::string::npos && ::poll(&p, 1, 2000) > 0) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        got.append(buf, static_cast<std::size_t>(n));
      }
      [[maybe_unused]] auto n = ::write(master_, answer.data(), answer.size());
    });
  }

 private:
  int master_;
  std::unique_ptr<SerialPort> port_;
};

ChatScript Script(std::string_view text) {
  std::string error;
  auto s = ChatScript::Parse(text, error);
  EXPECT_TRUE(s) << error;
  return s.value_or(ChatScript{});
}

TEST(ChatScript, MalformedScriptsAreRefused) {
  for (const char* bad : {"ABORT", "TIMEOUT soon ogin: x", "'ogin: x", "ogin: 'x\ny'"}) {
    std::string error;
    EXPECT_FALSE(ChatScript::Parse(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// A script in the handheld's own language would be taken as expect-send pairs
// and wait for texts that never come: it is refused, naming its line.
TEST(ChatScript, AScriptOfTheHandheldsLanguageIsRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"; Plain terminal login before PPP.\nproc main\n  waitfor \"login:\"\nendproc\n",
       "line 2: \"proc\" is a statement of the handheld's script language, not an expect-send pair"},
      {"ogin: \\U\n\n  WAITFOR \"assword:\"\n", "line 3: \"WAITFOR\""},
      {"ogin: \\U\nassword: \\P\n'ogin", "line 3: a quoted word is not closed"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ChatScript::Parse(c.text, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // The same words elsewhere are texts to expect or send.
  EXPECT_EQ(Script("'proc' x\nogin: transmit\n").Steps().size(), 4u);
}

TEST(ChatScript, AnswersPromptsWithTheValues) {
  Peer peer;
  peer.Say("\r\nWelcome\r\nlogin: ");
  auto script = Script("# comment line\n'' ''\nogin: \\U\nassword: \\P\\c\n");
  std::thread later = peer.AnswerAfter("alice\r", "Password: ");
  EXPECT_EQ(script.Run(peer.Port(), "", {"555", "alice", "pw"}, -1, 1000), 0u);
  later.join();
  EXPECT_EQ(peer.Heard(), "pw") << "\\c leaves out the carriage return";
}

TEST(ChatScript, SubExpectSendsAndWaitsAgain) {
  Peer peer;
  auto script = Script("ogin:-\\r-ogin: bob");
  std::thread later = peer.AnswerAfter("\r", "login:");
  EXPECT_EQ(script.Run(peer.Port(), "", {"", "bob", ""}, -1, 1000), 0u);
  later.join();
  EXPECT_EQ(peer.Heard(), "bob\r");
}

TEST(ChatScript, AbortAndTimeoutFailWith652ControlCharactersAreSent) {
  {
    Peer peer;
    peer.Say("NO CARRIER\r\n");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Script("ABORT 'NO CARRIER' ogin: x").Run(peer.Port(), "", {}, -1, 5000), 652u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "an ABORT text ends at once";
  }
  {
    Peer peer;
    EXPECT_EQ(Script("ogin: x").Run(peer.Port(), "", {}, -1, 50), 652u);
  }
  {
    Peer peer;
    EXPECT_EQ(Script("'' ^C\\N").Run(peer.Port(), "", {}, -1, 50), 0u);
    EXPECT_EQ(peer.Heard(), std::string("\x03\0\r", 3)) << "control characters and NUL";
  }
}

TEST(ChatScript, PendingBytesCountAndCancelEndsTheWait) {
  Peer peer;
  EXPECT_EQ(Script("ogin: x").Run(peer.Port(), "CONNECT\r\nlogin:", {}, -1, 50), 0u)
      << "what arrived with the modem's answer is searched too";
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  ASSERT_EQ(::write(cancel[1], "x", 1), 1);
  EXPECT_EQ(Script("ogin: x").Run(peer.Port(), "", {}, cancel[0], 5000), ModemSession::kCancelled);
  ::close(cancel[0]);
  ::close(cancel[1]);
}

}  // namespace
}  // namespace corvane
