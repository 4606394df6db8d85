#include "platform/remote/linux/LinuxRemoteAccess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/remote/RasConnectionRecord.h"
#include "platform/remote/linux/ChatScript.h"
#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/linux/PppdPeers.h"
#include "platform/remote/linux/SerialLines.h"
#include "platform/remote/linux/SerialPort.h"
#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"
#include "platform/window/ManualScheduler.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

using corvane::testing::FakeModemProcess;
using corvane::testing::FileLines;

// The same name serves as the line's name, the key of its stored configuration and the entry's
// deviceName; the dialer finds the line through it, so the three must agree.
constexpr const char* kLine = "Test modem";
// Distinctive enough that a plain substring search of a record or a transcript shows whether the
// password got there.
constexpr const char* kPassword = "s3cret-Pa55";
// Used both as the service's poll interval and as the step of simulated time in PumpUntil, so one
// turn of the loop covers one poll.
constexpr std::uint32_t kPollMs = 10;

// One call of the notifier. The equality lets a test compare a whole sequence of notes at once,
// and the stream operator below makes a mismatch readable in the test output.
struct Note {
  std::uint32_t state;
  std::uint32_t error;
  bool operator==(const Note&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Note& n) { return os << "{" << n.state << " " << n.error << "}"; }

// A dialing-location value's strings as the dialer writes them: each ended
// by a NUL, then two more.
std::string LocationStrings(const std::vector<std::string>& strings) {
  // An empty string still contributes its own NUL and so keeps its position: {"a", "", "b"}
  // becomes a NUL NUL b NUL, followed by the two closing NULs, seven bytes in all.
  std::string out;
  for (const std::string& s : strings) out += s + '\0';
  // Built by count, because a literal of NULs would be read as a C string and add nothing.
  return out + std::string(2, '\0');
}

// Matches whole lines, not parts: "AT ATDT5551234" does not match a line with a prefix before the
// number.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The PATH that Debian's login gives an ordinary user (ENV_PATH): no /usr/sbin.
constexpr const char* kLoginPath = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";

// Puts the pppd stand-in as "pppd" in the folder the device's linux.ini
// names ([Ppp] ProgramDir=), runs with the login's PATH, which has no such
// folder, and gives the stand-in its scenario.
class PppdInProgramDir {
 public:
  PppdInProgramDir(const std::filesystem::path& dir, const DeviceRoot& root, const std::string& scenario)
      : record_(dir / "pppd.record") {
    std::filesystem::create_directories(dir / "bin");
    // create_symlink throws when the link is already there, so a case that starts the fixture a
    // second time has to remove the bin folder first.
    std::filesystem::create_symlink(CORVANE_FAKE_PPPD, dir / "bin" / "pppd");
    std::filesystem::create_directories(root.Map(kLinuxLinesIniPath).parent_path());
    WriteFileAtomically(root.Map(kLinuxLinesIniPath), "[Ppp]\nProgramDir=" + (dir / "bin").string() + "\n", 0644);
    // Copied into a string before setenv runs, since changing the variable may invalidate the
    // pointer getenv gave; a missing PATH is kept as an empty one.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", kLoginPath, 1);
    ::setenv("FAKE_PPPD_RECORD", record_.c_str(), 1);
    if (scenario.empty()) ::unsetenv("FAKE_PPPD_SCENARIO");
    else ::setenv("FAKE_PPPD_SCENARIO", scenario.c_str(), 1);
  }
  ~PppdInProgramDir() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("FAKE_PPPD_RECORD");
    ::unsetenv("FAKE_PPPD_SCENARIO");
  }
  std::vector<std::string> Record() const { return FileLines(record_); }
  // Takes the arguments out of the record in the order pppd got them: "ARG nodetach" gives
  // "nodetach". The order matters to callers, which check "call" and the peer's name by position.
  std::vector<std::string> Args() const {
    std::vector<std::string> out;
    for (const auto& l : Record())
      if (l.rfind("ARG ", 0) == 0) out.push_back(l.substr(4));
    return out;
  }

 private:
  std::filesystem::path record_;
  std::string oldPath_;
};

class LinuxDialTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_ / "lock"); }
  void TearDown() override {
    ::unsetenv("FAKE_PPPD_CONNECT");
    ::unsetenv("FAKE_PPPD_LOCK");
  }

  // Back to no service, modem, pppd, notes or hive, for a case's own Start.
  void Forget() {
    // The service goes first, because its destructor hangs up its own connections and needs the
    // hive, and a modem on the line, to be still there.
    ras_.reset();
    // Destroyed here and not by the later assignment in StartOn: there the new object would set
    // the environment first, and the old one's destructor would then clear it again.
    pppd_.reset();
    modem_.reset();
    notes_.clear();
    std::filesystem::remove_all(dir_ / "bin");
    std::filesystem::remove(dir_ / "modem.log");
    // A new hive drops the entries, the line's configuration and the connection records together.
    // A value a case wants in it, such as a dialing location, must therefore be written after
    // Forget and before Start.
    hive_ = MakeMemoryRegistryHive();
  }

  // A modem answering with `modemOptions`, the dial-up entry on it, pppd
  // playing `scenario`.
  void Start(std::vector<std::string> modemOptions, const std::string& scenario = "",
             const std::string& config = "115200,8N1,hardware,AT&F") {
    modem_ = std::make_unique<FakeModemProcess>(std::move(modemOptions), dir_ / "modem.log");
    // A failed ASSERT returns from this helper, not from the test that called it; the same goes
    // for those in StartOn.
    ASSERT_FALSE(modem_->Path().empty());
    StartOn({kLine, modem_->Path()}, scenario, config);
  }

  // The dial-up entry on `line`, pppd playing `scenario`.
  void StartOn(const SerialLine& line, const std::string& scenario = "",
               const std::string& config = "115200,8N1,hardware,AT&F") {
    // LockFile() derives the lock's name from this device, so it follows whichever line was
    // started last.
    device_ = line.device;
    pppd_ = std::make_unique<PppdInProgramDir>(dir_.path(), root_, scenario);
    telephony_ = std::make_unique<LinuxTelephony>(std::vector<SerialLine>{line}, *hive_);
    ASSERT_TRUE(telephony_->StoreConfig(kLine, config));
    LinuxRemoteAccess::Options o;
    // Locks, pppd's options and the peers files all live in the test's own folder, so neither the
    // machine's /etc/ppp nor its real lock folder can influence a case.
    o.lockDir = dir_ / "lock";
    o.initTimeoutMs = initTimeoutMs_;
    o.dialTimeoutMs = dialTimeoutMs_;
    o.scriptTimeoutMs = scriptTimeoutMs_;
    // Short enough to keep the kill cases quick, and long enough to be measured: the case with a
    // pppd deaf to SIGTERM uses it as the lower bound of the hang-up's duration.
    o.killAfterMs = 500;
    o.pollMs = kPollMs;
    o.pppOptionsFile = dir_ / "ppp-options";
    // Five polls, 50 ms of scheduler time, so the status port is read again several times within
    // one pump.
    o.statusIntervalMs = 5 * kPollMs;
    o.peersDir = dir_ / "ppp" / "peers";
    // The tunnel's server is fixed in the peers file here, which is why a tunnel entry can only be
    // dialled to vpn.example.net. An empty connect program leaves the modem phase with the dialer;
    // an empty error text means that the files were written.
    ASSERT_EQ(InstallPppdPeers(dir_ / "ppp", "vpn.example.net", "pptp", onPppdLine_ ? CORVANE_CONNECT_PROGRAM : "").error,
              "");
    if (onPppdLine_) {
      // pppd runs the connect program on the line it opened, and holds the line's lock.
      ::setenv("FAKE_PPPD_CONNECT", CORVANE_CONNECT_PROGRAM, 1);
      ::setenv("FAKE_PPPD_LOCK", LockFile().c_str(), 1);
    }
    // Kept for the cases that build a second service on the same folders and change one option of
    // it.
    options_ = o;
    ras_ = std::make_unique<LinuxRemoteAccess>(root_, *telephony_, *hive_, protect_, scheduler_, o);
    RasEntry e;
    e.deviceType = "modem";
    e.deviceName = kLine;
    e.localPhoneNumber = number_;
    e.script = script_;
    e.options = entryOptions_;
    ASSERT_EQ(ras_->SetEntryProperties("NomraConnect", e, kRasEntrySize, {}), 0u);
  }

  // Hands back Dial's own result, which covers what is refused at once; anything that goes wrong
  // later arrives as a note with an error. handle_ is overwritten on each call, so a test with two
  // connections has to save the first handle itself.
  std::uint32_t Dial(const std::string& entry = "NomraConnect") {
    RasDialParams p;
    p.entryName = entry;
    p.userName = "traveller@net";
    p.password = kPassword;
    p.mobile = mobile_;
    RasNotifier n;
    n.callback = [this](std::uint32_t s, std::uint32_t e) {
      // The note is stored before onNote_ runs, so a hang-up made inside onNote_ cannot keep the
      // final note from the predicate that waits for it.
      notes_.push_back({s, e});
      if (onNote_) onNote_(s, e);
    };
    return ras_->Dial(p, n, handle_);
  }

  // Runs the owner's loop until `done` or five seconds of real time: the
  // worker and the fake modem run on their own.
  bool PumpUntil(const std::function<bool()>& done) {
    return corvane::testing::WaitUntil(done,
                                       {.stepMs = 2, .turn = [this] { scheduler_.Advance(kPollMs); }, .boundMs = 5000});
  }
  // A call is final at its first error or at kRascsConnected; the steps between carry error 0 and
  // another state. The emptiness check comes first because back() on an empty vector is undefined.
  // A second dial needs notes_ cleared, or the first call's last note would end the wait at once.
  bool PumpUntilFinal() {
    return PumpUntil([this] { return !notes_.empty() && (notes_.back().error != 0 || notes_.back().state == kRascsConnected); });
  }
  std::vector<std::string> ModemLog() const { return FileLines(dir_ / "modem.log"); }
  std::filesystem::path LockFile() const { return SerialPort::LockFileFor(device_, dir_ / "lock"); }
  // Starts from a fresh structure each time, so a state left from an earlier poll cannot be taken
  // for the answer of this one.
  std::uint32_t Status(RasConnStatus& s) {
    s = RasConnStatus{};
    return ras_->GetConnectStatus(handle_, s);
  }

  // Members are destroyed in reverse order, and ras_ is declared after the hive, the protected
  // data, the scheduler and the telephony service, which must outlive it. A new member that the
  // service refers to belongs above ras_.
  corvane::testing::TempDir dir_;
  DeviceRoot root_{dir_ / "device"};
  std::unique_ptr<RegistryHive> hive_ = MakeMemoryRegistryHive();
  SodiumProtectedData protect_{dir_ / "keys"};
  ManualScheduler scheduler_;
  std::unique_ptr<FakeModemProcess> modem_;
  std::unique_ptr<PppdInProgramDir> pppd_;
  std::unique_ptr<LinuxTelephony> telephony_;
  LinuxRemoteAccess::Options options_;
  std::unique_ptr<LinuxRemoteAccess> ras_;
  std::string script_;
  std::string number_ = "5551234";
  std::filesystem::path device_;  // the line's
  RasMobileDial mobile_;
  std::uint32_t entryOptions_ = 0;
  bool onPppdLine_ = false;  // the peers file names the connect program
  // Long enough for a modem on a pseudo-terminal to answer; a case whose
  // modem stays silent shortens the wait it runs into.
  std::uint32_t initTimeoutMs_ = 1500;
  std::uint32_t dialTimeoutMs_ = 1500;
  std::uint32_t scriptTimeoutMs_ = 1500;
  RasConnHandle handle_ = 0;
  std::vector<Note> notes_;
  std::function<void(std::uint32_t, std::uint32_t)> onNote_;
};

TEST_F(LinuxDialTest, ConnectsThroughModemAndPppdThenHangsUp) {
  Start({});
  ASSERT_EQ(Dial(), 0u);
  EXPECT_TRUE(notes_.empty()) << "notifications come from the owner's loop, never from inside Dial";
  ASSERT_TRUE(PumpUntilFinal());
  // Each state appears once, in rising order and with error 0. The last, 8192, is kRascsConnected,
  // since PumpUntilFinal returns true without an error only for that state.
  EXPECT_EQ(notes_, (std::vector<Note>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {14, 0}, {8192, 0}}));

  auto log = ModemLog();
  EXPECT_EQ(log, (std::vector<std::string>{"AT AT", "AT AT&F", "AT AT", "AT ATDT5551234"}))
      << "after the reset &F, \"AT\" until the modem answers again";
  EXPECT_TRUE(std::filesystem::exists(LockFile())) << "the line is locked while the call lasts";

  auto args = pppd_->Args();
  // Guards the indexing below: peer name, device and speed are checked by position, the other
  // options wherever they stand.
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "call");
  EXPECT_EQ(args[1], "corvane");
  EXPECT_EQ(args[2], modem_->Path());
  EXPECT_EQ(args[3], "115200");
  for (const char* w : {"nodetach", "crtscts", "user", "traveller@net", "passwordfd"})
    EXPECT_NE(std::find(args.begin(), args.end(), w), args.end()) << w;
  for (const char* w : {"noauth", "plugin", "passwordfd.so"})
    EXPECT_EQ(std::find(args.begin(), args.end(), w), args.end()) << w << " is for root only: the peers file has it";
  auto record = pppd_->Record();
  EXPECT_TRUE(Contains(record, std::string("PASSWORD ") + kPassword));
  for (const auto& l : record) {
    if (l.rfind("PASSWORD ", 0) != 0) {
      EXPECT_EQ(l.find(kPassword), std::string::npos) << "neither an argument nor the environment: " << l;
    }
  }

  RasConnStatus s;
  ASSERT_EQ(Status(s), 0u);
  EXPECT_EQ(s.state, kRascsConnected);
  EXPECT_EQ(s.deviceType, "modem");
  EXPECT_EQ(s.deviceName, kLine);

  // The lock and the listing are checked without pumping in between, so the hang-up must have
  // finished both before it returned.
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  EXPECT_FALSE(std::filesystem::exists(LockFile())) << "hang-up releases the line";
  EXPECT_EQ(Status(s), kRasErrNoConnection);
  EXPECT_EQ(notes_.size(), 8u) << "nothing follows a hang-up";

  // The call's own log outlives the hang-up until it is taken, once.
  const std::string transcript = ras_->TakeCallTranscript(handle_);
  for (const char* line : {"> AT\n< OK\n> AT&F\n< OK\n", "> ATDT5551234\n< CONNECT", "-- pppd started",
                           "pppd: Connect: ppp0 <--> /dev/ttyS0\n", "pppd: Terminating on signal 15\n",
                           "-- pppd ended with exit status 5\n"})
    EXPECT_NE(transcript.find(line), std::string::npos) << line << " in:\n" << transcript;
  EXPECT_EQ(transcript.find(kPassword), std::string::npos) << transcript;
  EXPECT_EQ(ras_->TakeCallTranscript(handle_), "");
}

// With the connect program in the peers file pppd holds the line from the
// start and the modem phase runs on it: the same states, the same dialogue,
// the lock pppd's, and nothing but the password pipe carries the password.
TEST_F(LinuxDialTest, TheModemPhaseRunsOnTheLinePppdHolds) {
  onPppdLine_ = true;
  Start({});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_, (std::vector<Note>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {14, 0}, {8192, 0}}));
  EXPECT_EQ(ModemLog(), (std::vector<std::string>{"AT AT", "AT AT&F", "AT AT", "AT ATDT5551234"}));
  auto args = pppd_->Args();
  EXPECT_NE(std::find(args.begin(), args.end(), "lock"), args.end());
  const auto terminate = std::find(args.begin(), args.end(), "lcp-max-terminate");
  // The option and its value are two separate arguments, so the test makes sure that something
  // follows the option before it reads terminate[1].
  ASSERT_NE(terminate, args.end());
  ASSERT_NE(terminate + 1, args.end());
  EXPECT_EQ(terminate[1], "1") << "pppd ends within its kill time and removes its own lock";
  auto record = pppd_->Record();
  EXPECT_TRUE(Contains(record, std::string("PASSWORD ") + kPassword));
  for (const auto& l : record)
    if (l.rfind("PASSWORD ", 0) != 0) {
      EXPECT_EQ(l.find(kPassword), std::string::npos) << l;
    }
  std::string lock;
  ASSERT_TRUE(ReadFileBytes(LockFile(), lock)) << "the line is locked while the call lasts";
  const auto pid = std::find_if(record.begin(), record.end(), [](const auto& l) { return l.rfind("PID ", 0) == 0; });
  ASSERT_NE(pid, record.end());
  // std::stoi skips leading blanks and stops at the first character that is no digit, so padding
  // or a line end in the lock file does not matter; "PID 1234" gives 1234 after its four-character
  // label.
  EXPECT_EQ(std::stoi(lock), std::stoi(pid->substr(4))) << "the lock is pppd's";

  // The free-line check of every other dialer works from pppd's lock.
  EXPECT_TRUE(SerialPort::LockedByOther(modem_->Path(), dir_ / "lock"));

  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  EXPECT_FALSE(std::filesystem::exists(LockFile())) << "pppd's end releases the line";
  RasConnStatus s;
  EXPECT_EQ(Status(s), kRasErrNoConnection);
}

// A modem phase that fails on pppd's line gives the modem's error, not pppd's
// "connect script failed", and pppd is gone with its lock before the word.
TEST_F(LinuxDialTest, AModemFailureOnPppdsLineIsTheModemsError) {
  struct Case {
    std::vector<std::string> modem;
    Note last;
  } cases[] = {
      {{"--dial-reply", "BUSY"}, {kRascsConnectDevice, 676}},
      {{"--init-reply", "ERROR"}, {kRascsOpenPort, kRasErrUnrecognizedResponse}},
  };
  onPppdLine_ = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modem[1]);
    Forget();
    Start(c.modem);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_EQ(notes_.back(), c.last);
    // Looked at before HangUpConnection, so it is the failure itself that released the line and
    // not the hang-up.
    EXPECT_FALSE(std::filesystem::exists(LockFile())) << "pppd ended and released the line";
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  }
}

TEST_F(LinuxDialTest, APasswordLongerThanTheRecordsFieldIsRefusedAtOnce) {
  Start({});
  RasDialParams p;
  p.entryName = "NomraConnect";
  p.userName = "traveller@net";
  // 71680 bytes, against the 65536 a Linux pipe holds by default: a writer could block on it
  // before pppd reads. The size is therefore refused inside Dial, with no handle and no connection
  // record left behind.
  p.password = std::string(70 * 1024, 'p');  // more than a pipe holds
  RasNotifier n;
  n.callback = [this](std::uint32_t s, std::uint32_t e) { notes_.push_back({s, e}); };
  EXPECT_EQ(ras_->Dial(p, n, handle_), kRasErrInvalidSize);
  EXPECT_EQ(handle_, 0u);
  std::uint32_t bytes = 0, count = 0;
  std::vector<RasConn> room(4);
  EXPECT_EQ(ras_->EnumConnections(room, bytes, count), 0u);
  EXPECT_EQ(count, 0u);

  // The longest password allowed still goes through, and reaches pppd uncut.
  p.password = std::string(kRasMaxPassword, 'p');
  ASSERT_EQ(ras_->Dial(p, n, handle_), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
  EXPECT_TRUE(Contains(pppd_->Record(), "PASSWORD " + p.password));
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
}

TEST_F(LinuxDialTest, TheLineStaysLockedByTheDialerUnlessPppdLocksItself) {
  // The distribution's options say "lock": the peers file of "linux install"
  // says "nolock", and the dialer keeps the lock (a pppd killed at hang-up
  // would leave its own behind); a peers file of before hands it to pppd.
  { std::ofstream(dir_ / "ppp-options") << "# Debian's defaults\nasyncmap 0\nlock\n"; }
  Start({});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_TRUE(std::filesystem::exists(LockFile()));
  EXPECT_TRUE(Contains(ModemLog(), "AT ATDT5551234"));
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  EXPECT_FALSE(std::filesystem::exists(LockFile()));

  // A pseudo-terminal has no DTR to drop at the hang-up, so the test modem is
  // still online: the second call first brings it back with "+++" and its
  // guard times, past the pump's usual bound.
  { std::ofstream(dir_ / "ppp" / "peers" / kDialPeer) << "noauth\nplugin passwordfd.so\n"; }
  // Otherwise the first call's connected note would satisfy the wait below before the second call
  // had begun.
  notes_.clear();
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(corvane::testing::WaitUntil(
      [this] { return !notes_.empty() && (notes_.back().error != 0 || notes_.back().state == kRascsConnected); },
      {.stepMs = 2, .turn = [this] { scheduler_.Advance(kPollMs); }, .boundMs = 20000}));
  EXPECT_EQ(notes_.back().state, kRascsConnected) << notes_.back().error << [&] { std::string s; for (auto& l : ModemLog()) s += l + "\n"; return s; }();
  EXPECT_FALSE(std::filesystem::exists(LockFile())) << "pppd's own \"lock\" would find the line locked";
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
}

TEST_F(LinuxDialTest, ModemAnswersBecomeStatesAndErrors) {
  // Each case pairs a modem answer with the last note expected. Failures while the modem is set up
  // stay at kRascsOpenPort, and failures after the dial command at kRascsConnectDevice, so the
  // state tells which phase ended the call.
  struct Case {
    std::vector<std::string> modem;
    Note last;
  } cases[] = {
      {{"--dial-reply", "BUSY"}, {kRascsConnectDevice, 676}},
      {{"--dial-reply", "NO ANSWER"}, {kRascsConnectDevice, 678}},
      {{"--dial-reply", "NO CARRIER"}, {kRascsConnectDevice, 679}},
      {{"--dial-reply", "NO DIALTONE"}, {kRascsConnectDevice, 680}},
      {{"--dial-reply", "NO DIAL TONE"}, {kRascsConnectDevice, 680}},
      {{"--dial-reply", "ERROR"}, {kRascsConnectDevice, 652}},
      {{"--dial-reply", "silence"}, {kRascsConnectDevice, 678}},
      {{"--init-reply", "silence"}, {kRascsOpenPort, kRasErrDeviceNotReady}},
      {{"--init-reply", "ERROR"}, {kRascsOpenPort, kRasErrUnrecognizedResponse}},
      {{"--refuse", "&F"}, {kRascsOpenPort, kRasErrUnrecognizedResponse}},
      // At once, within the dial timeout of a minute that the pump's bound would not outlast.
      {{"--dial-reply", "BLACKLISTED"}, {kRascsConnectDevice, kRasErrNumberBlacklisted}},
      {{"--dial-reply", "DELAYED"}, {kRascsConnectDevice, kRasErrDialDelayed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modem[0] + " " + c.modem[1]);
    Forget();
    const bool silent = c.modem[1] == "silence";
    // Only the wait a silent modem runs into is cut to 50 ms. The other cases dial with a timeout
    // of 60000 ms, far past the pump's 5000, so they can pass only when the modem's answer itself
    // ends the call.
    initTimeoutMs_ = silent && c.modem[0] == "--init-reply" ? 50 : 1500;
    dialTimeoutMs_ = silent && c.modem[0] == "--dial-reply" ? 50 : 60000;
    Start(c.modem);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_EQ(notes_.back(), c.last);
    RasConnStatus s;
    ASSERT_EQ(Status(s), 0u) << "a failed call is listed until hung up";
    EXPECT_EQ(s.state, c.last.state);
    EXPECT_EQ(s.error, c.last.error);
    EXPECT_FALSE(std::filesystem::exists(LockFile())) << "a failed call releases the line";
    EXPECT_TRUE(pppd_->Record().empty()) << "no pppd without a connected modem";
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
    EXPECT_EQ(Status(s), kRasErrNoConnection);
  }
}

// The test modem behaving as real ones do: each call still connects.
TEST_F(LinuxDialTest, RealModemsWaysOfAnsweringStillConnect) {
  // Each case names a log line that a plainly behaving modem would not be sure to give, beside the
  // connected state. For instance, a modem that stays deaf for 450 ms outlasts one 300 ms wait,
  // and "IGNORED ATQ0" shows that the dialer did speak during that time and got through later.
  struct Case {
    std::vector<std::string> modem;
    std::uint32_t initTimeoutMs;
    const char* logged;  // a line of the modem's log that shows the behaviour was met
    std::string config = "115200,8N1,hardware,AT&F";
  } cases[] = {
      {{"--no-echo", "--numeric"}, 1500, "AT ATDT5551234"},
      {{"--ring-every-ms", "30"}, 1500, "AT ATDT5551234"},
      {{"--quiet"}, 300, "AT ATQ0"},
      {{"--quiet", "--settle-ms", "450"}, 300, "IGNORED ATQ0", "115200,8N1,hardware,ATZ"},
      {{"--settle-ms", "400"}, 1500, "IGNORED AT"},
      {{"--online", "--guard-ms", "300"}, 300, "HANGUP call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modem[0]);
    Forget();
    initTimeoutMs_ = c.initTimeoutMs;
    Start(c.modem, "", c.config);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
    const auto log = ModemLog();
    EXPECT_TRUE(Contains(log, c.logged)) << ::testing::PrintToString(log);
    // Nothing may follow the dial command, since further bytes could abort the dialling or end up
    // in the connection's data.
    EXPECT_EQ(log.back(), "AT ATDT5551234") << "the dial command is the last one, and heard";
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  }
}

TEST_F(LinuxDialTest, TheModemDialsThroughTheDialingLocation) {
  struct Case {
    std::string strings;  // the location value's strings, each ended by a NUL
    const char* command;
  };
  // The strings hold the name, three dialing rules, the area code, the call-waiting code, the
  // country code and the pulse flag. With the rule "9g" and the code "*70," the number 5551234
  // becomes "9,*70,5551234"; the rule "g" with no code leaves it as it is. A last string of "1"
  // turns ATDT into ATDP.
  const Case cases[] = {
      {LocationStrings({"Work", "g", "g", "g", "212", "", "1", "1"}), "AT ATDP5551234"},
      {LocationStrings({"Work", "9g", "9g", "9g", "212", "*70,", "1", ""}), "AT ATDT9,*70,5551234"},
      {LocationStrings({"Work", "9g", "9g", "9g", "212", "*70,", "1", "1"}), "AT ATDP9,*70,5551234"},
  };
  auto restart = [&](const std::string& strings) {
    // Forget replaces the hive, so the location has to be written after it.
    Forget();
    ASSERT_TRUE(hive_->SetValue("ControlPanel\\Dial\\Locations", "0",
                                RegValue{RegType::MultiString, Utf8ToUtf16LeBytes(strings)}));
    Start({});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    restart(c.strings);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_TRUE(Contains(ModemLog(), c.command));
    std::vector<RasStore::ConnectionInfo> calls = ras_->Store().Connections();
    ASSERT_EQ(calls.size(), 1u);
    // Character 6 of "AT ATDP5551234" is the T or P after "ATD". The record's dialled text leaves
    // out the command and that letter, so putting them back must give the line the modem logged.
    EXPECT_EQ("AT ATD" + std::string(1, c.command[6]) + calls[0].dialled, c.command);
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  }
  // The prefix goes into the modem's command line too.
  restart(LocationStrings({"Work", "9;Hg", "9;Hg", "9;Hg", "212", "", "1", ""}));
  // The semicolon and H come from the location's rule and not from the entry's number, so the
  // check must cover the text after the prefix has been joined to it. It happens inside Dial,
  // before a worker could send anything.
  EXPECT_EQ(Dial(), 749u);
}

TEST_F(LinuxDialTest, LoginScriptAnswersThePromptBeforePppd) {
  root_.EnsureExists();
  std::filesystem::create_directories(root_.Map("\\Windows"));
  {
    // "ogin:" and "assword:" leave out the first letter, so the prompts match in either case. \U
    // and \P stand for the dial parameters' user name and password, and the modem's log below
    // shows them filled in.
    std::ofstream f(root_.Map("\\Windows\\login.chat"));
    f << "# the test network's login\nABORT 'Access denied'\nTIMEOUT 1\nogin: \\U\nassword: \\P\nWelcome ''\n";
  }
  script_ = "\\Windows\\login.chat";
  Start({"--login"});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
  auto log = ModemLog();
  EXPECT_TRUE(Contains(log, "LOGIN traveller@net"));
  EXPECT_TRUE(Contains(log, std::string("PASSWORD ") + kPassword));
  // The script's exchange carries the login: the call's own log has only its end.
  ras_->HangUpConnection(handle_);
  const std::string transcript = ras_->TakeCallTranscript(handle_);
  EXPECT_NE(transcript.find("-- the login script ran to its end\n"), std::string::npos) << transcript;
  // The prompt is searched for as well as the two secrets: the whole exchange stays out of the
  // log, not just the answers.
  for (const char* secret : {kPassword, "traveller@net", "ogin:"})
    EXPECT_EQ(transcript.find(secret), std::string::npos) << secret << " in:\n" << transcript;
}

// The sample bundle's scripts are what a provider copies: they must run here.
TEST_F(LinuxDialTest, TheSampleBundlesScriptsRunAndAHandheldScriptIsRefusedAtOnce) {
  const std::filesystem::path bundle = SAMPLE_BUNDLE_DIR;
  ASSERT_TRUE(std::filesystem::exists(bundle / "login.scp")) << bundle;
  root_.EnsureExists();
  std::filesystem::create_directories(root_.Map("\\Program Files\\Nomra"));
  // Both scripts have to parse, but only login.scp is then run against the modem.
  for (const char* name : {"login.scp", "pppmenu.scp"}) {
    std::filesystem::copy_file(bundle / name, root_.Map("\\Program Files\\Nomra\\") / name);
    std::string text;
    ASSERT_TRUE(ReadFileBytes(bundle / name, text));
    std::string error;
    EXPECT_TRUE(ChatScript::Parse(text, error)) << name << ": " << error;
  }
  script_ = "\\Program Files\\Nomra\\login.scp";
  Start({"--login"});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
  EXPECT_TRUE(Contains(ModemLog(), "LOGIN traveller@net"));
  // The script ends on sending the password, so pppd may start before the
  // test modem has read and logged it.
  EXPECT_TRUE(PumpUntil([this] { return Contains(ModemLog(), std::string("PASSWORD ") + kPassword); }));
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);

  // The form the bundle used to ship: refused at Dial, before the line is touched.
  { std::ofstream(root_.Map("\\Program Files\\Nomra\\old.scp")) << "; login\nproc main\n  waitfor \"login:\"\nendproc\n"; }
  script_ = "\\Program Files\\Nomra\\old.scp";
  // Much as Forget does, but the hive is kept; Start writes the entry again with the new script
  // path.
  ras_.reset();
  pppd_.reset();
  modem_.reset();
  std::filesystem::remove_all(dir_ / "bin");
  std::filesystem::remove(dir_ / "modem.log");
  Start({"--login"});
  EXPECT_EQ(Dial(), kRasErrUnrecognizedResponse);
  // handle_ still held the first call's value before this Dial, so a refused dial has to write 0
  // and not merely leave the handle alone.
  EXPECT_EQ(handle_, 0u);
  EXPECT_TRUE(ModemLog().empty()) << "nothing was dialled";
}

TEST_F(LinuxDialTest, ScriptThatIsNotAnsweredFailsWith652) {
  root_.EnsureExists();
  std::filesystem::create_directories(root_.Map("\\Windows"));
  { std::ofstream(root_.Map("\\Windows\\login.chat")) << "Username: \\U\n"; }
  script_ = "\\Windows\\login.chat";
  // This script sets no TIMEOUT of its own, so the service's option decides how long it waits. The
  // test modem never sends "Username:", and the call ends at kRascsAllDevicesConnected: the modem
  // is connected, but pppd was never started.
  scriptTimeoutMs_ = 50;
  Start({"--login"});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsAllDevicesConnected, 652}));
  EXPECT_TRUE(pppd_->Record().empty());
}

TEST_F(LinuxDialTest, PppdExitBeforeTheLinkIsUpIsMappedAtItsState) {
  // The state depends on what pppd said before it ended. After its "Connect:" message the call has
  // reached kRascsAuthenticate; an exit without that message stays at kRascsAllDevicesConnected.
  // The same exit code can mean different things: 16 after a failed PAP login gives 691, while in
  // the next test 16 after the link was up gives a remote disconnection.
  struct Case {
    std::string scenario;
    Note last;
  } cases[] = {
      {"say:Connect: ppp0 <--> /dev/pts/0;say:PAP authentication failed;exit:19", {kRascsAuthenticate, 691}},
      // The provider's modem hung up after refusing the login, before pppd ended: still refused.
      {"say:Connect: ppp0 <--> /dev/pts/0;say:PAP authentication failed;exit:16", {kRascsAuthenticate, 691}},
      {"exit:4", {kRascsAllDevicesConnected, 711}},
      {"say:Connect: ppp0 <--> /dev/pts/0;exit:10", {kRascsAuthenticate, 718}},
      {"exit:7", {kRascsAllDevicesConnected, 633}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    ras_.reset();
    pppd_.reset();
    modem_.reset();
    notes_.clear();
    std::filesystem::remove_all(dir_ / "bin");
    hive_ = MakeMemoryRegistryHive();
    Start({}, c.scenario);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_EQ(notes_.back(), c.last);
    EXPECT_FALSE(std::filesystem::exists(LockFile()));
  }
}

TEST_F(LinuxDialTest, PppdEndingAfterConnectedLeavesADisconnectedRecord) {
  // The "local  IP address" message brings the call to connected; the 50 ms after it keep the
  // link's start and its end apart as two events.
  Start({}, "say:Connect: ppp0 <--> /dev/pts/0;say:local  IP address 10.0.0.2;sleep:50;exit:16");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
  RasConnStatus s;
  // Waits on the listed status, as the last note already says connected and PumpUntilFinal would
  // return at once.
  ASSERT_TRUE(PumpUntil([&] { return Status(s) == 0 && s.state == kRascsDisconnected; }));
  EXPECT_EQ(s.error, kRasErrRemoteDisconnection);
  EXPECT_FALSE(std::filesystem::exists(LockFile())) << "the line is given up with pppd";
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
}

TEST_F(LinuxDialTest, CarrierLostAfterConnectIsARemoteDisconnection) {
  // The stand-in never notices: the dialer sees the line hang up and ends pppd itself.
  Start({"--drop-after-ms", "100"}, "say:Connect: ppp0 <--> /dev/pts/0;say:local  IP address 10.0.0.2;wait");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  RasConnStatus s;
  ASSERT_TRUE(PumpUntil([&] { return Status(s) == 0 && s.state == kRascsDisconnected; }));
  EXPECT_EQ(s.error, kRasErrRemoteDisconnection);
  EXPECT_TRUE(Contains(ModemLog(), "DROP carrier"));
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

TEST_F(LinuxDialTest, PppdsOwnStatusWinsWhenItHangsUpTheLineAsItEnds) {
  // Two ends compete: the carrier drops after 50 ms, while pppd exits with 19 only after 150. The
  // lost line must not decide the result at once; the dialer has to leave pppd the time to end by
  // itself and then use its status.
  Start({"--drop-after-ms", "50"}, "say:Connect: ppp0 <--> /dev/pts/0;sleep:150;exit:19");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsAuthenticate, kRasErrAuthenticationFailure}));
}

TEST_F(LinuxDialTest, HangUpWhileDiallingEndsQuietly) {
  Start({"--dial-reply", "silence"});
  ASSERT_EQ(Dial(), 0u);
  // Waits until the dial has been sent, so that the hang-up interrupts a worker that is waiting
  // for the modem's answer.
  ASSERT_TRUE(PumpUntil([&] { return !notes_.empty() && notes_.back().state == kRascsConnectDevice; }));
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
  const auto count = notes_.size();
  // A hundred polls' worth of scheduler time; a poll task left behind by the hang-up would have
  // run and could have added a note.
  scheduler_.Advance(1000);
  EXPECT_EQ(notes_.size(), count);
}

TEST_F(LinuxDialTest, PppdDeafToSigtermIsKilled) {
  Start({}, "deaf;say:Connect: ppp0 <--> /dev/pts/0;say:local  IP address 10.0.0.2;wait");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that pppd got its full 500 ms after SIGTERM, the upper one that the kill
  // followed without a long extra wait.
  EXPECT_GE(took, std::chrono::milliseconds(options_.killAfterMs)) << "SIGTERM first";
  EXPECT_LT(took, std::chrono::seconds(3)) << "then SIGKILL";
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

// A pppd killed on its line (deaf to SIGTERM) cannot remove its own lock:
// the dialer removes it once pppd is gone.
TEST_F(LinuxDialTest, AKilledPppdsLockOnItsOwnLineIsRemoved) {
  onPppdLine_ = true;
  Start({}, "deaf;say:Connect: ppp0 <--> /dev/pts/0;say:local  IP address 10.0.0.2;wait");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  ASSERT_TRUE(std::filesystem::exists(LockFile()));
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

TEST_F(LinuxDialTest, HangUpFromInsideTheConnectedNotification) {
  Start({});
  // The hang-up is made while the service is still inside its own notification, and it removes the
  // very call being reported. The service must therefore not use that call's data again after the
  // notifier returns.
  onNote_ = [this](std::uint32_t s, std::uint32_t) {
    if (s == kRascsConnected) {
      EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
    }
  };
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  RasConnStatus s;
  EXPECT_EQ(Status(s), kRasErrNoConnection);
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
}

TEST_F(LinuxDialTest, DestroyedServiceHangsUpItsConnections) {
  Start({}, "say:Connect: ppp0 <--> /dev/pts/0;say:local  IP address 10.0.0.2;exit:16");
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  RasConnStatus s;
  // Waiting for the disconnected state makes sure that pppd has ended and the line is given up, so
  // that only the record is left for the destructor to remove.
  ASSERT_TRUE(PumpUntil([&] { return Status(s) == 0 && s.state == kRascsDisconnected; }));
  ras_.reset();
  EXPECT_FALSE(std::filesystem::exists(LockFile()));
  EXPECT_TRUE(hive_->EnumSubkeys(kRasConnectionsKey).empty())
      << "even a connection whose pppd has already ended";
}

TEST_F(LinuxDialTest, AnotherProcessHangsUpThroughTheRecord) {
  Start({});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  // A second service of the same device, as corvane-ctl in another process would hold it.
  ProcessIdentity other{0x7FFFFFF0u, "other"};
  // A foreign identity makes the second service treat the call as another process's, and a probe
  // that always says alive makes it take the owner for running. It then works through the shared
  // record and leaves the line to the owner, whose next polls have to notice.
  LinuxRemoteAccess second(root_, *telephony_, *hive_, protect_, scheduler_, options_, other,
                           [](const ProcessIdentity&) { return true; });
  EXPECT_EQ(second.HangUpConnection(handle_), 0u);
  ASSERT_TRUE(PumpUntil([&] { return !std::filesystem::exists(LockFile()); }))
      << "the owner notices the missing record and gives up the line";
  EXPECT_TRUE(Contains(pppd_->Record(), "ARG nodetach"));
}

// The dialer is killed while pppd negotiates: another process's service
// finds the call from pppd's identity, and its state from pppd's pid file
// and the interface once that is up.
TEST_F(LinuxDialTest, AKilledDialersCallIsBroughtUpToDateFromPppdsFiles) {
  Start({}, "say:Using interface ppp0;say:Connect: ppp0 <--> /dev/ttyS0;wait");
  ASSERT_EQ(Dial(), 0u);
  const std::string key = RasConnectionKey(handle_);
  // Waits for both the pid in the record and the state, since the service below has nothing but
  // the hive to find the call by.
  ASSERT_TRUE(PumpUntil([&] {
    return hive_->QueryValue(key, "PppdPid").has_value() && !notes_.empty() &&
           notes_.back().state == kRascsAuthenticate;
  }));
  const std::uint32_t pppd = hive_->QueryValue(key, "PppdPid")->AsDword().value_or(0);

  const ProcessIdentity dialer = ProcessIdentity::Current();
  LinuxRemoteAccess::Options o = options_;
  o.pppdRunDir = dir_ / "run";
  o.sysNetDir = dir_ / "sys";
  // The probe plays the killed dialer: it reports this test's own process as gone and asks the
  // system about any other, so pppd still counts as running. The call is then an orphan with a
  // living pppd.
  LinuxRemoteAccess other(root_, *telephony_, *hive_, protect_, scheduler_, o, ProcessIdentity{0x7FFFFFF0u, "other"},
                          [&](const ProcessIdentity& p) { return p.pid != dialer.pid && ProcessIsAlive(p); });
  RasConnStatus s;
  auto state = [&] {
    s = RasConnStatus{};
    other.AdoptOrphans();
    EXPECT_EQ(other.GetConnectStatus(handle_, s), 0u) << "listed while its pppd runs";
    return s.state;
  };
  EXPECT_EQ(state(), kRascsAuthenticate);
  dir_.Write("run/ppp0.pid", std::to_string(pppd) + "\n");
  // Bit 0 of the flags is the kernel's IFF_UP. It is clear in 0x1090 and set in 0x1091, so the pid
  // file alone is not enough to call the link connected.
  dir_.Write("sys/ppp0/flags", "0x1090\n");
  EXPECT_EQ(state(), kRascsAuthenticate) << "the interface is not up yet";
  // ppp1 is up, but its pid file names another process; adopting any interface that is up would
  // give this call a stranger's link.
  dir_.Write("run/ppp1.pid", std::to_string(pppd + 1) + "\n");
  dir_.Write("sys/ppp1/flags", "0x1091\n");
  EXPECT_EQ(state(), kRascsAuthenticate) << "another pppd's interface";
  dir_.Write("sys/ppp0/flags", "0x1091\n");
  EXPECT_EQ(state(), kRascsConnected);
  EXPECT_EQ(hive_->QueryValue(key, "Interface")->AsString().value_or(""), "ppp0");
  // Done through the first service, which in truth still runs and owns the worker, the line and
  // pppd.
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
}

TEST_F(LinuxDialTest, RefusesWhatCannotBeDialledSafely) {
  Start({});
  RasEntry e;
  e.deviceType = "modem";
  e.deviceName = kLine;
  // The carriage return would end the dial command, and the modem would take "ATH" as a command of
  // its own. Storing such an entry succeeds; the number is checked when it is dialled.
  e.localPhoneNumber = "555\rATH";
  ASSERT_EQ(ras_->SetEntryProperties("Injected", e, kRasEntrySize, {}), 0u);
  EXPECT_EQ(Dial("Injected"), 749u);
  e.deviceName = "no such line";
  e.localPhoneNumber = "5551234";
  ASSERT_EQ(ras_->SetEntryProperties("Nowhere", e, kRasEntrySize, {}), 0u);
  EXPECT_EQ(Dial("Nowhere"), kRasErrDeviceDoesNotExist);
  EXPECT_EQ(Dial("Missing"), kRasErrCannotFindPhonebookEntry);
  EXPECT_EQ(handle_, 0u);
}

TEST_F(LinuxDialTest, NoRunnablePppdFailsTheDialAtOnce) {
  Start({});
  std::filesystem::remove(dir_ / "bin" / "pppd");
  LinuxRemoteAccess::Options o = options_;
  // Names the program outright, so the check meets a path where nothing exists and must fail
  // before the modem is touched.
  o.pppdProgram = dir_ / "bin" / "pppd";
  LinuxRemoteAccess ras(root_, *telephony_, *hive_, protect_, scheduler_, o);
  RasDialParams p;
  p.entryName = "NomraConnect";
  RasConnHandle h = 0;
  EXPECT_EQ(ras.Dial(p, {}, h), kRasErrRasmanCannotInitialize);
  EXPECT_EQ(h, 0u);
  EXPECT_TRUE(ModemLog().empty()) << "no call is placed that pppd could not carry";
}

TEST_F(LinuxDialTest, TunnelRunsPppdOverThePptpClient) {
  Start({});
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  // The tunnel's Dial will overwrite handle_, and the link's handle is needed at the end to hang
  // up both.
  const RasConnHandle link = handle_;

  RasEntry vpn;
  vpn.deviceType = "vpn";
  vpn.localPhoneNumber = "vpn.example.net";
  vpn.options = kRaseoRequireDataEncryption;
  ASSERT_EQ(ras_->SetEntryProperties("NomraConnectVpn", vpn, kRasEntrySize, {}), 0u);
  // The host name has to be refused when it carries shell characters, as this one does with its
  // semicolon and blanks.
  vpn.localPhoneNumber = "host; rm -rf ~";
  ASSERT_EQ(ras_->SetEntryProperties("BadVpn", vpn, kRasEntrySize, {}), 0u);
  EXPECT_EQ(Dial("BadVpn"), 749u);

  notes_.clear();
  ASSERT_EQ(Dial("NomraConnectVpn"), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  EXPECT_EQ(notes_.back(), (Note{kRascsConnected, 0}));
  auto args = pppd_->Args();
  ASSERT_GE(args.size(), 2u);
  // The link's pppd was started with the peer "corvane", so these positions also rely on the
  // record showing the tunnel's run and not the earlier one.
  EXPECT_EQ(args[0], "call");
  EXPECT_EQ(args[1], "corvane-tunnel") << "the peers file runs the pptp client";
  EXPECT_EQ(std::find(args.begin(), args.end(), "pty"), args.end());
  EXPECT_NE(std::find(args.begin(), args.end(), "require-mppe"), args.end());
  // Another server than the peers file's needs a new install.
  vpn.localPhoneNumber = "vpn2.example.net";
  ASSERT_EQ(ras_->SetEntryProperties("OtherVpn", vpn, kRasEntrySize, {}), 0u);
  // A refused Dial sets handle_ to 0, so the tunnel's handle is put aside and restored for the
  // checks that follow.
  RasConnHandle first = handle_;
  EXPECT_EQ(Dial("OtherVpn"), kRasErrRasmanCannotInitialize);
  handle_ = first;

  RasConnStatus s;
  ASSERT_EQ(ras_->GetConnectStatus(handle_, s), 0u);
  EXPECT_EQ(s.deviceType, "vpn");
  EXPECT_EQ(ras_->HangUpConnection(link), 0u) << "the link's hang-up takes its tunnel along";
  EXPECT_EQ(ras_->GetConnectStatus(handle_, s), kRasErrNoConnection);
}

// ---- a mobile line ---------------------------------------------------------

// A modem on a pseudo-terminal of the test's own: it answers each trigger
// it hears, in order, from a thread of its own, and keeps what it heard.
// It holds the terminal's other end open itself, so that the dialer's
// opening and closing it leave the far end as it was.
class PtyModem {
 public:
  using Turns = std::vector<std::pair<std::string, std::string>>;
  // On a failed step the constructor returns with path_ still empty and no thread running;
  // StartMobile checks Path() for that. The thread is started last, when both descriptors it polls
  // are ready.
  explicit PtyModem(Turns turns) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::pipe(stop_) != 0) return;
    path_ = ::ptsname(master_);
    // With no one holding this end, Linux fails a read on the master side with EIO, and Run would
    // end as soon as the dialer closed the line.
    held_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw as a serial line, whoever opens it (pppd's stand-in sets nothing up).
    termios t{};
    // Without raw mode the terminal would echo the modem's own answers back to it and turn
    // carriage returns into line feeds, and triggers ending in \r would not match.
    if (held_ >= 0 && ::tcgetattr(held_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(held_, TCSANOW, &t);
    }
    thread_ = std::thread([this, turns = std::move(turns)] { Run(turns); });
  }
  ~PtyModem() {
    // One byte in the pipe wakes the thread out of its poll. The descriptors are closed only after
    // the join, because the thread may use them until then; a constructor that failed early leaves
    // no thread to wait for.
    if (thread_.joinable()) {
      [[maybe_unused]] auto n = ::write(stop_[1], "x", 1);
      thread_.join();
    }
    for (int fd : {master_, held_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }
  const std::string& Path() const { return path_; }
  std::string Heard() const {
    // The modem's thread appends to heard_ while the test reads it, so a copy is taken under the
    // lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  // Plays the turns strictly in order, looking only for the next trigger. A command that is not
  // next gets no answer, so a dialer that skips or reorders a step runs into its timeout.
  void Run(const Turns& turns) {
    std::size_t next = 0;
    std::string pending;  // heard since the last trigger
    for (;;) {
      pollfd p[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      // A stop request wins over data that is waiting, so the destructor does not depend on the
      // rest of the dialogue being played.
      if (::poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.append(buf, static_cast<std::size_t>(n));
      }
      // One command may arrive in several reads, or several in one, so the bytes are gathered
      // before they are searched.
      pending.append(buf, static_cast<std::size_t>(n));
      std::size_t at;
      while (next < turns.size() && (at = pending.find(turns[next].first)) != std::string::npos) {
        // Drops the trigger and whatever came before it. With "AT\rAT+CMEE=1\r" pending, the first
        // turn removes three characters and is answered, and the loop then finds the second
        // command in the rest.
        pending.erase(0, at + turns[next].first.size());
        const std::string& answer = turns[next++].second;
        [[maybe_unused]] auto w = ::write(master_, answer.data(), answer.size());
      }
    }
  }

  int master_ = -1;
  int held_ = -1;
  int stop_[2] = {-1, -1};
  std::string path_;
  mutable std::mutex mutex_;
  std::string heard_;
  std::thread thread_;
};

// The shape of an information reply: the line, a blank line and the final OK. Info("+CSQ: 18,99")
// gives "\r\n+CSQ: 18,99\r\n\r\nOK\r\n".
std::string Info(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

// The dialogue of a SIM asking for its PIN, registered as roaming, up to
// "CONNECT" after the dial.
PtyModem::Turns MobileDialogue() {
  // The reply to the PIN command repeats the command, as a modem with echo on does, so the PIN
  // also comes back over the line and must be kept out of the log there too. Other tests copy the
  // first three or five turns by count, so a turn added near the top shifts what they get.
  return {
      {"AT\r", "\r\nOK\r\n"},
      {"AT+CMEE=1\r", "\r\nOK\r\n"},
      {"AT+CPIN?\r", Info("+CPIN: SIM PIN")},
      {"AT+CPIN=\"4711\"\r", "AT+CPIN=\"4711\"\r\r\nOK\r\n"},
      {"AT+CPIN?\r", Info("+CPIN: READY")},
      {"AT+CREG?\r", Info("+CREG: 0,5")},
      {"AT+COPS=3,0\r", "\r\nOK\r\n"},
      {"AT+COPS?\r", Info("+COPS: 0,0,\"Nomra Mobil\",7")},
      {"AT+CSQ\r", Info("+CSQ: 18,99")},
      {"AT+CGDCONT=1,\"IP\",\"web.nomra.example\"\r", "\r\nOK\r\n"},
      {"ATD*99#\r", "\r\nCONNECT 150000000\r\n"},
  };
}

class MobileDialTest : public LinuxDialTest {
 protected:
  void SetUp() override {
    // The base part comes first. The location is written into the hive the fixture starts with, so
    // the cases here clear up by hand: Forget would replace the hive and lose it.
    LinuxDialTest::SetUp();
    number_ = "*99#";
    mobile_ = {"web.nomra.example", "4711", true};
    // A location whose prefix and call-waiting code a mobile line never dials.
    ASSERT_TRUE(hive_->SetValue(
        "ControlPanel\\Dial\\Locations", "0",
        RegValue{RegType::MultiString,
                 Utf8ToUtf16LeBytes(LocationStrings({"Work", "9g", "9g", "9g", "212", "*70,", "1", "1"}))}));
  }
  void StartMobile(PtyModem& modem, const std::filesystem::path& statusDevice = {}) {
    ASSERT_FALSE(modem.Path().empty());
    SerialLine line{kLine, modem.Path()};
    line.kind = "mobile";
    line.statusDevice = statusDevice;
    // This configuration has no init string, and MobileDialogue accordingly has no turn for a
    // reset.
    StartOn(line, "", "115200,8N1,none");
  }
};

// The SIM unlocked, the network read, the context set and "ATD*99#" dialled
// without the location's prefix, on either line; the PIN is in neither the
// call's log nor anything pppd gets.
TEST_F(MobileDialTest, AMobileLineUnlocksRegistersAndDialsItsPacketService) {
  for (bool onPppdLine : {false, true}) {
    SCOPED_TRACE(onPppdLine ? "on pppd's line" : "on the dialer's line");
    ras_.reset();
    notes_.clear();
    std::filesystem::remove_all(dir_ / "bin");
    onPppdLine_ = onPppdLine;
    PtyModem modem(MobileDialogue());
    StartMobile(modem);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    EXPECT_EQ(notes_, (std::vector<Note>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {14, 0}, {8192, 0}}));
    const std::string heard = modem.Heard();
    // Matched as one piece, so nothing may come between setting the packet context and dialling;
    // the packet service is dialled with the context just set.
    EXPECT_NE(heard.find("AT+CGDCONT=1,\"IP\",\"web.nomra.example\"\rATD*99#\r"), std::string::npos) << heard;
    // The location in the hive would have made this "9,*70,*99#".
    EXPECT_EQ(ras_->Store().Connections().at(0).dialled, "*99#");

    RasMobileStatus status;
    ASSERT_EQ(ras_->GetMobileStatus(handle_, status), 0u);
    EXPECT_EQ(status.operatorName, "Nomra Mobil");
    EXPECT_EQ(status.technology, "LTE");
    EXPECT_TRUE(status.roaming);
    // The signal value 18 stands for -113 + 2 * 18 = -77 dBm.
    EXPECT_EQ(status.signalDbm, -77);
    EXPECT_EQ(status.signalBars, 3);

    for (const auto& l : pppd_->Record()) EXPECT_EQ(l.find("4711"), std::string::npos) << l;
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
    EXPECT_EQ(ras_->GetMobileStatus(handle_, status), kRasErrNoConnection);
    const std::string transcript = ras_->TakeCallTranscript(handle_);
    // The log shows the PIN command with dots in place of its value and without the echoed copy,
    // while the replies around it stay readable.
    for (const char* line : {"> AT+CPIN?\n< +CPIN: SIM PIN\n< OK\n> AT+CPIN=...\n< OK\n", "> AT+CREG?\n< +CREG: 0,5\n",
                             "> ATD*99#\n< CONNECT 150000000\n"})
      EXPECT_NE(transcript.find(line), std::string::npos) << line << " in:\n" << transcript;
    EXPECT_EQ(transcript.find("4711"), std::string::npos) << transcript;
  }
}

// Each end before the dial stops the call at once, at the state it
// reached, with its own error; nothing is dialled.
TEST_F(MobileDialTest, TheSimAndTheNetworkStopTheCallBeforeTheDial) {
  const PtyModem::Turns dialogue = MobileDialogue();
  // The first three turns end with the SIM asking for its PIN. The modem then answers the PIN with
  // an error, and a further query still finds the SIM locked.
  PtyModem::Turns wrongPin(dialogue.begin(), dialogue.begin() + 3);
  wrongPin.push_back({"AT+CPIN=\"4711\"\r", "\r\n+CME ERROR: 16\r\n"});
  wrongPin.push_back({"AT+CPIN?\r", Info("+CPIN: SIM PIN")});
  // Five turns reach the unlocked SIM; after that the network denies registration, and the
  // question about the LTE side has an answer of its own.
  PtyModem::Turns denied(dialogue.begin(), dialogue.begin() + 5);
  denied.push_back({"AT+CREG?\r", Info("+CREG: 0,3")});
  denied.push_back({"AT+CEREG?\r", Info("+CEREG: 0,0")});
  struct Case {
    const char* name;
    PtyModem::Turns turns;
    bool allowRoaming;
    bool onPppdLine;
    std::uint32_t error;
  } cases[] = {
      {"a wrong PIN", wrongPin, true, false, kRasErrSimPinWrong},
      {"roaming refused, on pppd's line", MobileDialogue(), false, true, kRasErrRoamingNotAllowed},
      {"denied", denied, true, false, kRasErrRegistrationDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ras_.reset();
    notes_.clear();
    std::filesystem::remove_all(dir_ / "bin");
    onPppdLine_ = c.onPppdLine;
    mobile_.allowRoaming = c.allowRoaming;
    PtyModem modem(c.turns);
    StartMobile(modem);
    ASSERT_EQ(Dial(), 0u);
    ASSERT_TRUE(PumpUntilFinal());
    // The port was opened and the call went no further: kRascsConnectDevice, the state of
    // dialling, is not reached, and the modem heard no "ATD".
    EXPECT_EQ(notes_.back(), (Note{kRascsPortOpened, c.error}));
    EXPECT_EQ(modem.Heard().find("ATD"), std::string::npos);
    RasMobileStatus status;
    // Roaming is refused only after the registration has been read, so the status exists. In the
    // other two cases the modem never registered, and there is nothing to report.
    EXPECT_EQ(ras_->GetMobileStatus(handle_, status), c.error == kRasErrRoamingNotAllowed ? 0u : kRasErrNoConnection)
        << "a roaming call refused still says where it is roaming";
    EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
    EXPECT_EQ(ras_->TakeCallTranscript(handle_).find("4711"), std::string::npos);
  }

  // An APN that would break out of its quotes is never sent.
  ras_.reset();
  std::filesystem::remove_all(dir_ / "bin");
  onPppdLine_ = false;
  PtyModem modem(MobileDialogue());
  StartMobile(modem);
  // May be set after StartMobile because Dial reads mobile_. Put between quotes, this value would
  // close them early and add a parameter to the context command. It is refused inside Dial, so the
  // modem hears nothing at all.
  mobile_.apn = "web\",\"x";
  EXPECT_EQ(Dial(), kRasErrBadPhoneNumber);
  EXPECT_EQ(modem.Heard(), "");
}

// With a status port the network is read there during the call, and the
// data line hears nothing after its dial.
TEST_F(MobileDialTest, TheStatusPortRefreshesTheNetworkDuringTheCall) {
  PtyModem::Turns status;
  // One round is used up by each read of the status port; fifty leave enough for the repeated
  // reads while the test pumps.
  for (int i = 0; i < 50; ++i) {
    status.push_back({"AT+CREG?\r", Info("+CREG: 0,1")});
    status.push_back({"AT+COPS=3,0\r", "\r\nOK\r\n"});
    status.push_back({"AT+COPS?\r", Info("+COPS: 0,0,\"Orbit\",2")});
    status.push_back({"AT+CSQ\r", Info("+CSQ: 25,99")});
  }
  PtyModem port(status);
  PtyModem modem(MobileDialogue());
  StartMobile(modem, port.Path());
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(PumpUntilFinal());
  // Taken once the call is connected, for the comparison below: later status reads must not add a
  // byte to the data line.
  const std::string dialled = modem.Heard();
  RasMobileStatus s;
  // Success alone would not do, as the values read before the dial are already there under the
  // name "Nomra Mobil"; the other operator's name proves that the status port was read.
  ASSERT_TRUE(PumpUntil([&] { return ras_->GetMobileStatus(handle_, s) == 0 && s.operatorName == "Orbit"; }));
  EXPECT_EQ(s.technology, "UMTS");
  EXPECT_FALSE(s.roaming) << "registered at home now";
  // By the same reckoning as before, 25 gives -113 + 2 * 25 = -63 dBm.
  EXPECT_EQ(s.signalDbm, -63);
  EXPECT_EQ(s.signalBars, 4);
  EXPECT_EQ(modem.Heard(), dialled) << "the data line is left alone";
  EXPECT_EQ(ras_->HangUpConnection(handle_), 0u);
  // The status port has a lock file under its own device name, apart from the data line's, and the
  // hang-up must leave neither behind.
  EXPECT_FALSE(std::filesystem::exists(SerialPort::LockFileFor(port.Path(), dir_ / "lock")))
      << "the status port is closed with the call";
}

}  // namespace
}  // namespace corvane
