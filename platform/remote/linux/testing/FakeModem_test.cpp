// The test modem's cellular mode, spoken to on its pseudo-terminal as the
// dialer's modem phase would: the SIM, the network, the contexts and the
// packet call the mobile line's tests rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/remote/linux/SerialPort.h"
#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

using corvane::testing::FakeModemProcess;
using corvane::testing::FileLines;

// Judges whether a line ends an answer. Information lines such as "+CSQ: 17,99" and an echoed
// command don't, so Ask reads on past them. A result word not listed here would keep Ask waiting
// until its time limit.
bool IsFinal(const std::string& line) {
  // CONNECT and "+CME ERROR:" are matched as prefixes because a speed or a code follows, as in
  // "CONNECT 100000000"; the others must be the whole line.
  return line == "OK" || line == "ERROR" || line == "NO CARRIER" || line.rfind("CONNECT", 0) == 0 ||
         line.rfind("+CME ERROR:", 0) == 0;
}

// The modem's line, opened as the dialer opens it; each command's answer as
// its lines (blank ones dropped), up to its final result.
class CellularLine {
 public:
  // A failed open leaves port_ null, and Ask and Port dereference it unchecked, so a test must
  // assert Open() first.
  explicit CellularLine(const FakeModemProcess& modem) {
    SerialPort::OpenError error;
    port_ = SerialPort::Open(modem.Path(), "", error);
    if (port_) port_->Configure(115200, SerialLineSettings::Flow::None);
  }
  bool Open() const { return port_ != nullptr; }

  // Expects a modem in command mode. With echo on, the command itself comes back as the first line
  // of the answer.
  std::vector<std::string> Ask(const std::string& command) {
    // The carriage return ends the command. The write's result is not looked at: a lost command
    // shows up as an answer that doesn't match.
    port_->Write(command + "\r");
    std::vector<std::string> lines;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The empty check comes first because back() needs at least one line.
    while (lines.empty() || !IsFinal(lines.back())) {
      if (std::chrono::steady_clock::now() > giveUp) {
        // This text equals no expected answer, so a silent modem fails the comparison and shows in
        // its message instead of hanging the test.
        lines.push_back("(no final result)");
        break;
      }
      std::string got;
      // A line that closes yields whatever lines came before it, without the marker above.
      if (port_->Read(got, 100, -1) == SerialPort::ReadResult::Closed) break;
      pending_ += got;
      // Takes out every complete line and leaves an unfinished one for the next read. "\r\nOK\r\n"
      // gives an empty piece twice, then "OK", then one more empty piece; only "OK" is kept.
      for (std::size_t end; (end = pending_.find_first_of("\r\n")) != std::string::npos;) {
        if (end > 0) lines.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
      }
    }
    return lines;
  }
  // For raw bytes after CONNECT, where no final result will come. Bytes that Ask has already read
  // stay in pending_ and are not seen through this.
  SerialPort& Port() { return *port_; }

 private:
  std::unique_ptr<SerialPort> port_;
  // Kept from one Ask to the next: when an answer's last read stops at "OK\r", the "\n" that
  // follows is dropped as a blank piece by the next Ask.
  std::string pending_;
};

using Lines = std::vector<std::string>;
const Lines kOk{"OK"};

// Each case gets a fresh modem, while its dialogue runs in order on that one modem. The steps
// build on each other: the third wrong PIN is what turns "SIM PIN" into "SIM PUK", after which
// even the right PIN is refused.
TEST(FakeModemCellular, AnswersTheSimAndNetworkDialogue) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    // Each command with its complete answer, final result included; an extra or missing line fails
    // the step.
    std::vector<std::pair<std::string, Lines>> dialogue;
  } cases[] = {
      {"a SIM with a PIN: nothing of the network until it is given, then all of it",
       {"--sim-pin", "1234", "--operator", "Roam Mobile", "--mccmnc", "26201", "--csq", "17"},
       {{"AT+GCAP", {"+GCAP: +CGSM,+CLTE", "OK"}},
        {"AT+CPIN?", {"+CPIN: SIM PIN", "OK"}},
        {"AT+CREG?", {"+CREG: 0,0", "OK"}},
        {"AT+COPS?", {"+COPS: 0", "OK"}},
        {"ATD*99#", {"NO CARRIER"}},
        {"AT+CPIN=\"0000\"", {"+CME ERROR: 16"}},
        {"AT+CPIN=\"1234\"", kOk},
        {"at+cpin?", {"+CPIN: READY", "OK"}},
        {"AT+CPIN=\"1234\"", {"+CME ERROR: 3"}},
        {"AT+CREG?", {"+CREG: 0,1", "OK"}},
        {"AT+CEREG?", {"+CEREG: 0,1", "OK"}},
        {"AT+COPS=3,0", kOk},
        {"AT+COPS?", {"+COPS: 0,0,\"Roam Mobile\",7", "OK"}},
        {"AT+COPS=3,2", kOk},
        {"AT+COPS?", {"+COPS: 0,2,\"26201\",7", "OK"}},
        {"AT+CSQ", {"+CSQ: 17,99", "OK"}},
        // Commands joined by ";" are answered in turn, up to the first that fails.
        {"AT+COPS=3,0;+COPS?;+CSQ", {"+COPS: 0,0,\"Roam Mobile\",7", "+CSQ: 17,99", "OK"}},
        {"AT+CPIN=\"1234\";+CSQ", {"+CME ERROR: 3"}}}},
      {"three wrong PINs: the SIM asks for its PUK and takes no PIN",
       {"--sim-pin", "1234"},
       {{"AT+CPIN=\"1111\"", {"+CME ERROR: 16"}},
        {"AT+CPIN=\"2222\"", {"+CME ERROR: 16"}},
        {"AT+CPIN?", {"+CPIN: SIM PIN", "OK"}},
        {"AT+CPIN=3333", {"+CME ERROR: 16"}},
        {"AT+CPIN?", {"+CPIN: SIM PUK", "OK"}},
        {"AT+CPIN=\"1234\"", {"+CME ERROR: 12"}},
        {"AT+CEREG?", {"+CEREG: 0,0", "OK"}}}},
      {"a SIM that asks for its PUK from the start",
       {"--sim-puk", "--sim-pin", "1234"},
       {{"AT+CPIN?", {"+CPIN: SIM PUK", "OK"}}, {"AT+CREG?", {"+CREG: 0,0", "OK"}}, {"ATD*99#", {"NO CARRIER"}}}},
      {"no SIM",
       {"--no-sim"},
       {{"AT", kOk},
        {"AT+CPIN?", {"+CME ERROR: 10"}},
        {"AT+CREG?", {"+CME ERROR: 10"}},
        {"AT+CGDCONT=1,\"IP\",\"internet\"", {"+CME ERROR: 10"}},
        {"ATD*99#", {"NO CARRIER"}}}},
      {"roaming: registered, on the visited network",
       {"--registration", "roaming", "--operator", "Other Net", "--technology", "2"},
       {{"AT+CPIN?", {"+CPIN: READY", "OK"}},
        {"AT+CREG?", {"+CREG: 0,5", "OK"}},
        {"AT+CEREG=2", kOk},
        {"AT+CEREG?", {"+CEREG: 2,5", "OK"}},
        {"AT+COPS?", {"+COPS: 0,0,\"Other Net\",2", "OK"}},
        {"ATD*99#", {"CONNECT 100000000"}}}},
      {"denied",
       {"--registration", "denied"},
       {{"AT+CREG?", {"+CREG: 0,3", "OK"}}, {"AT+COPS?", {"+COPS: 0", "OK"}}, {"ATD*99#", {"NO CARRIER"}}}},
      {"not registered",
       {"--registration", "none"},
       {{"AT+CEREG?", {"+CEREG: 0,0", "OK"}}, {"ATD*99***1#", {"NO CARRIER"}}}},
      {"the network takes only its own APN, in any letter case",
       {"--apn", "internet.example"},
       {{"ATD*99#", {"NO CARRIER"}},
        {"AT+CGDCONT=1,\"IP\",\"other.example\"", kOk},
        {"ATD*99#", {"NO CARRIER"}},
        {"AT+CGDCONT=1,\"IP\",\"Internet.Example\"", kOk},
        {"AT+CGDCONT=3,\"IP\",\"other.example\"", kOk},
        {"AT+CGDCONT?",
         {"+CGDCONT: 1,\"IP\",\"Internet.Example\",\"0.0.0.0\",0,0",
          "+CGDCONT: 3,\"IP\",\"other.example\",\"0.0.0.0\",0,0", "OK"}},
        {"ATD*99***3#", {"NO CARRIER"}},
        {"ATDT5551234", {"NO CARRIER"}},
        {"ATD*99***1#", {"CONNECT 100000000"}}}},
      {"no APN demanded: the modem's own context dials; the plain modem's commands still answer",
       {"--dial-reply", "CONNECT 42"},
       {{"AT&C1&D2", kOk}, {"AT+CMEE=1", kOk}, {"ATDT*99#", {"CONNECT 42"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the modem so that it is destroyed after it: the modem's destructor waits for
    // the process that logs into this directory.
    testing::TempDir dir;
    // Without the echo, the expected answers need not repeat each command.
    std::vector<std::string> options{"--cellular", "--no-echo"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    FakeModemProcess modem(options, dir / "modem.log");
    CellularLine line(modem);
    // Leaves the whole test, so the remaining cases are not run; a wrong answer below only marks a
    // failure and the dialogue goes on.
    ASSERT_TRUE(line.Open());
    for (const auto& [command, answer] : c.dialogue) EXPECT_EQ(line.Ask(command), answer) << command;
  }
}

// The log has what came over the line, the PIN command as received (masking
// it is the dialer's), and the SIM's changes without the PIN; after CONNECT
// the line is the provider's.
TEST(FakeModemCellular, DialsThePacketCallIntoTheBridgeAndLogsNoPinOfItsOwn) {
  testing::TempDir dir;
  // Echo stays on here, so each expected answer starts with the command. "exec cat" sends back
  // whatever the bridge is given.
  FakeModemProcess modem({"--cellular", "--sim-pin", "4711", "--apn", "internet", "--bridge", "exec cat"},
                         dir / "modem.log");
  CellularLine line(modem);
  ASSERT_TRUE(line.Open());
  // An extended command's letters are no settings: "+CMEE" leaves the echo on.
  EXPECT_EQ(line.Ask("AT+CMEE=1"), Lines({"AT+CMEE=1", "OK"}));
  EXPECT_EQ(line.Ask("AT+CPIN=\"4711\""), Lines({"AT+CPIN=\"4711\"", "OK"}));
  EXPECT_EQ(line.Ask("AT+CGDCONT=1,\"IP\",\"internet\""), Lines({"AT+CGDCONT=1,\"IP\",\"internet\"", "OK"}));
  EXPECT_EQ(line.Ask("ATD*99#"), Lines({"ATD*99#", "CONNECT 100000000"}));
  // Written without Ask: the frame has no line end and gets no final result.
  ASSERT_TRUE(line.Port().Write("~frame~"));
  std::string echoed;
  SystemClock clock;
  EXPECT_TRUE(testing::WaitUntil(clock, [&] {
    line.Port().Read(echoed, 10, -1);
    return echoed.find("~frame~") != std::string::npos;
  })) << echoed;

  const std::vector<std::string> log = FileLines(dir / "modem.log");
  // Guards the first five entries and log[5] read below.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(Lines(log.begin(), log.begin() + 5), Lines({"AT AT+CMEE=1", "AT AT+CPIN=\"4711\"", "SIM READY",
                                                        "AT AT+CGDCONT=1,\"IP\",\"internet\"", "AT ATD*99#"}));
  EXPECT_EQ(log[5].rfind("BRIDGE ", 0), 0u) << log[5];
  // Starts at 2 because entry 1 is the PIN command as received.
  for (std::size_t i = 2; i < log.size(); ++i) EXPECT_EQ(log[i].find("4711"), std::string::npos) << log[i];
}

// A network still searching answers 2 until its time after the SIM's unlock
// has passed, and the modem dials only once registered.
TEST(FakeModemCellular, SearchesForTheNetworkAfterTheSimIsReady) {
  testing::TempDir dir;
  // The 1500 ms count from the PIN's acceptance, so the two checks right after it must be made
  // within that time.
  FakeModemProcess modem({"--cellular", "--no-echo", "--sim-pin", "1234", "--registration", "searching:1500"},
                         dir / "modem.log");
  CellularLine line(modem);
  ASSERT_TRUE(line.Open());
  EXPECT_EQ(line.Ask("AT+CREG?"), Lines({"+CREG: 0,0", "OK"})) << "no search before the SIM is ready";
  EXPECT_EQ(line.Ask("AT+CPIN=\"1234\""), kOk);
  EXPECT_EQ(line.Ask("AT+CEREG?"), Lines({"+CEREG: 0,2", "OK"}));
  EXPECT_EQ(line.Ask("ATD*99#"), Lines({"NO CARRIER"}));
  SystemClock clock;
  // Asks again every 50 ms on the real clock, since the modem is a separate process; "+CREG: 0,2"
  // keeps the wait going.
  EXPECT_TRUE(testing::WaitUntil(clock,
                                 [&] {
                                   return line.Ask("AT+CREG?") == Lines({"+CREG: 0,1", "OK"});
                                 },
                                 {.stepMs = 50}));
  // The same dial string that got NO CARRIER during the search.
  EXPECT_EQ(line.Ask("ATD*99#"), Lines({"CONNECT 100000000"}));
}

}  // namespace
}  // namespace corvane
