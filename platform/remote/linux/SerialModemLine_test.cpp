/*
 * Runs the serial line, the modem session and the chat script together over a pseudo-terminal in
 * real time. The test holds the master end and plays the modem, while a SerialPort opens the slave
 * end. A pipe serves as the cancel descriptor: one byte written to it ends the waits.
 */
#include "platform/remote/linux/SerialModemLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <thread>

#include "platform/remote/linux/ChatScript.h"
#include "platform/remote/linux/ModemSession.h"

namespace corvane {
namespace {

// The real line on a pseudo-terminal, with the real clock: what the scripted
// line stands for in the modem and script tests.
class SerialModemLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    SerialPort::OpenError error;
    // The empty lock folder means no lock file is taken.
    port_ = SerialPort::Open(::ptsname(master_), "", error);
    ASSERT_TRUE(port_);
    port_->Configure(115200, SerialLineSettings::Flow::None);
    ASSERT_EQ(::pipe(cancel_), 0);
  }
  void TearDown() override {
    port_.reset();
    ::close(master_);
    ::close(cancel_[0]);
    ::close(cancel_[1]);
  }
  // The far end: answers each trigger heard, in order, from another thread.
  std::thread Answer(std::vector<std::pair<std::string, std::string>> turns) {
    return std::thread([this, turns] {
      std::string got;
      pollfd p{master_, POLLIN, 0};
      char buf[64];
      for (const auto& [trigger, answer] : turns) {
        // A trigger may arrive in pieces, so the bytes are gathered until it is whole.
        while (got.find(trigger) == std::string::npos && ::poll(&p, 1, 5000) > 0) {
          ssize_t n = ::read(master_, buf, sizeof buf);
          if (n <= 0) return;
          got.append(buf, static_cast<std::size_t>(n));
        }
        // What came after the trigger is kept for the next turn.
        got.erase(0, got.find(trigger) + trigger.size());
        [[maybe_unused]] auto n = ::write(master_, answer.data(), answer.size());
      }
    });
  }

  int master_ = -1;
  int cancel_[2] = {-1, -1};
  std::unique_ptr<SerialPort> port_;
  SystemClock clock_;
};

TEST_F(SerialModemLineTest, AModemAndAScriptOnARealLine) {
  SerialModemLine line(*port_, clock_, cancel_[0]);
  // The first answer starts with the modem's echo of "AT", which has to be passed over to find OK.
  std::thread far = Answer({{"AT\r", "AT\r\r\nOK\r\n"},
                            {"ATDT5551234\r", "CONNECT 115200\r\nlogin:"},
                            {"alice\r", "Password: "}});
  ModemSession modem(line, clock_);
  EXPECT_EQ(modem.Initialize("", 5000), 0u);
  std::string connectLine;
  EXPECT_EQ(modem.Dial("5551234", false, 5000, connectLine), 0u);
  std::string error;
  auto script = ChatScript::Parse("ogin: \\U assword: \\P", error);
  ASSERT_TRUE(script) << error;
  // "login:" is sent in one write with the CONNECT line, so the modem session may have read it
  // already. TakePending hands such bytes on, or the script would wait for a prompt that is gone.
  EXPECT_EQ(script->Run(line, clock_, modem.TakePending(), {"", "alice", "pw"}, 5000), 0u);
  far.join();
}

TEST_F(SerialModemLineTest, DeadlinesTheCancelDescriptorAndAClosedLine) {
  SerialModemLine line(*port_, clock_, cancel_[0]);
  std::string out;
  EXPECT_EQ(line.Read(out, clock_.SteadyMs()), ModemLine::ReadResult::Timeout) << "a deadline passed already";
  EXPECT_EQ(line.Read(out, clock_.SteadyMs() + 20), ModemLine::ReadResult::Timeout);
  ASSERT_EQ(::write(master_, "OK", 2), 2);
  EXPECT_EQ(line.Read(out, clock_.SteadyMs() + 5000), ModemLine::ReadResult::Data);
  EXPECT_EQ(out, "OK");
  EXPECT_TRUE(line.Pause(1));

  // The byte stays in the pipe, so it ends both the read and the pause below.
  ASSERT_EQ(::write(cancel_[1], "x", 1), 1);
  EXPECT_EQ(line.Read(out, clock_.SteadyMs() + 5000), ModemLine::ReadResult::Cancelled);
  EXPECT_FALSE(line.Pause(5000));

  ::close(master_);
  // Keeps TearDown from closing the same descriptor number twice.
  master_ = -1;
  // The pipe is still readable and would give Cancelled before the hang-up is seen, so this line
  // goes without it.
  SerialModemLine uncancelled(*port_, clock_);
  EXPECT_EQ(uncancelled.Read(out, clock_.SteadyMs() + 5000), ModemLine::ReadResult::Closed) << "the far end hung up";
}

}  // namespace
}  // namespace corvane
