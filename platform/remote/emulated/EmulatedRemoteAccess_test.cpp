/*
 * Drives the emulated remote access service through whole calls, comparing what it returns,
 * notifies and lists with a schedule worked out by hand. The fixture builds the service over an
 * in-memory hive and a scheduler whose clock moves when a test advances it, so waits of up to a
 * minute take no real time. A typical test starts the service from an ini text, stores an entry,
 * dials it, runs the scheduler and then reads the notes, the status and the connection list. The
 * last two tests use a SQLite hive file instead, because they look at the stored bytes and at a
 * second process.
 */
#include "platform/remote/emulated/EmulatedRemoteAccess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/LineDialingLocation.h"
#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"
#include "platform/window/ManualScheduler.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

constexpr const char* kModem = "Hayes Compatible on COM1:";

// One notification as the window received it. The equality lets a whole call be compared with a
// list of expected notes, timing included.
struct Note {
  std::uint64_t atMs;
  std::uint32_t state;
  std::uint32_t error;
  bool operator==(const Note&) const = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch reads like {1200ms 3
// 0} instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.atMs << "ms " << n.state << " " << n.error << "}";
}

EmulatorConfig ConfigFrom(const std::string& ini) {
  std::vector<std::string> warnings;
  EmulatorConfig cfg = EmulatorConfig::Parse(ini, "emulator.ini", warnings);
  // A warning fails the test, so a misspelt key in an ini text cannot pass unnoticed. The streamed
  // part is evaluated on failure alone, which is why front() is not reached with an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return cfg;
}

RasEntry DialUpEntry(const std::string& phone) {
  RasEntry e;
  // Written in capitals although GetConnectStatus reports "modem": the type is matched without
  // letter case, and the status gives the service's own spelling.
  e.deviceType = "MODEM";
  e.deviceName = kModem;
  e.localPhoneNumber = phone;
  return e;
}

// The device type and name stay at their defaults, which the service dials as a tunnel and reports
// as "vpn". The phone number field carries the server's address.
RasEntry TunnelEntry(const std::string& server) {
  RasEntry e;
  e.localPhoneNumber = server;
  return e;
}

RasDialParams Params(const std::string& entry, const std::string& user = "", const std::string& password = "") {
  RasDialParams p;
  p.entryName = entry;
  p.userName = user;
  p.password = password;
  return p;
}

// Tests must call Start before using ras_, which is null until then. The hive, the keys and the
// scheduler live as long as the fixture, so a second Start in the same test finds the earlier
// entries and a clock that has moved on, but gets a new service with a new SIM.
class EmulatedRemoteAccessTest : public ::testing::Test {
 protected:
  void Start(const std::string& ini = "") {
    config_ = ConfigFrom(ini);
    // The service keeps a reference to config_, not a copy, so the configuration has to be a
    // member and be assigned before the service is built.
    ras_ = std::make_unique<EmulatedRemoteAccess>(config_, *hive_, protect_, scheduler_);
  }
  void AddEntry(const std::string& name, const RasEntry& e) {
    // A fatal assertion returns from the function it stands in, so this helper must return void,
    // and a failure here ends the helper but not the calling test.
    ASSERT_EQ(ras_->SetEntryProperties(name, e, kRasEntrySize, ""), 0u);
  }
  // Dials with window notifications, recorded with the scheduler's time.
  std::uint32_t DialRecorded(const RasDialParams& p, RasConnHandle& h, std::vector<Note>& notes) {
    RasNotifier n;
    // The service keeps the notifier and calls it later from the scheduler. `notes` is captured by
    // reference, so it must stay alive until the call has been hung up or has no more notes to
    // send.
    n.window = [this, &notes](std::uint32_t message, std::uint32_t state, std::int32_t error) {
      EXPECT_EQ(message, kRasDialEventMessage);
      notes.push_back({scheduler_.NowMs(), state, static_cast<std::uint32_t>(error)});
    };
    return ras_->Dial(p, n, h);
  }
  // The enumeration must return 0, so a test may have at most ten connections listed, the size of
  // the room.
  std::uint32_t Count() {
    std::vector<RasConn> room(10);
    std::uint32_t bytes = 0, count = 0;
    EXPECT_EQ(ras_->EnumConnections(room, bytes, count), 0u);
    return count;
  }
  // With a nonzero expectResult this checks that the handle is refused, and the returned status
  // then carries no information.
  RasConnStatus Status(RasConnHandle h, std::uint32_t expectResult = 0) {
    RasConnStatus s;
    EXPECT_EQ(ras_->GetConnectStatus(h, s), expectResult);
    return s;
  }

  // Members are destroyed in reverse order, so the order here matters: ras_ goes first and can
  // still hang up through the hive and cancel tasks on the scheduler, and the directory that holds
  // the keys goes last.
  testing::TempDir dir_;
  std::unique_ptr<RegistryHive> hive_ = MakeMemoryRegistryHive();
  SodiumProtectedData protect_{dir_ / "keys"};
  ManualScheduler scheduler_;
  EmulatorConfig config_;
  std::unique_ptr<EmulatedRemoteAccess> ras_;
};

// The three delays fall in different places: DialMs between states 2 and 3, AuthMs between 5 and
// 14, and StepMs between the others. Five steps of 100 plus 1000 plus 500 bring state 8192 at 2000
// ms.
TEST_F(EmulatedRemoteAccessTest, AGoodCallNotifiesEveryStateOnTheConfiguredTiming) {
  Start("[Timing]\nStepMs=100\nDialMs=1000\nAuthMs=500\n");
  AddEntry("E", DialUpEntry("555-1234"));
  std::vector<Note> notes;
  RasConnHandle h = 0;
  ASSERT_EQ(DialRecorded(Params("E"), h, notes), 0u);
  EXPECT_NE(h, 0u);
  // Even state 0, due at 0 ms, waits for the scheduler, so the caller has its handle before the
  // first notification. The connection is already listed at this point.
  EXPECT_TRUE(notes.empty()) << "nothing is delivered from inside Dial";
  EXPECT_EQ(Count(), 1u);

  scheduler_.RunAll();
  std::vector<Note> expected = {{0, 0, 0},    {100, 1, 0},  {200, 2, 0},  {1200, 3, 0},
                                {1300, 4, 0}, {1400, 5, 0}, {1900, 14, 0}, {2000, 8192, 0}};
  EXPECT_EQ(notes, expected);
  RasConnStatus s = Status(h);
  EXPECT_EQ(s.state, kRascsConnected);
  EXPECT_EQ(s.error, 0u);
  EXPECT_EQ(s.deviceType, "modem");
  EXPECT_EQ(s.deviceName, std::string(kModem));

  std::vector<RasConn> room(2);
  std::uint32_t bytes = 0, count = 0;
  ASSERT_EQ(ras_->EnumConnections(room, bytes, count), 0u);
  EXPECT_EQ(room[0].handle, h);
  EXPECT_EQ(room[0].entryName, "E");
  // The byte count covers the connections listed, one here, and not the two slots offered.
  EXPECT_EQ(bytes, kRasConnSize);

  EXPECT_EQ(ras_->HangUpConnection(h), 0u);
  EXPECT_EQ(Count(), 0u);
  Status(h, kRasErrNoConnection);
}

// The hang-up happens while the service is in the middle of delivering a step, so it has to cope
// with its call record disappearing during the callback. The states stop at 3, because the
// remaining steps are cancelled with the connection.
TEST_F(EmulatedRemoteAccessTest, AHandlerMayHangUpFromInsideANotification) {
  Start();
  AddEntry("E", DialUpEntry("1"));
  std::vector<std::uint32_t> states;
  RasConnHandle h = 0;
  RasNotifier n;
  n.callback = [&](std::uint32_t state, std::uint32_t) {
    states.push_back(state);
    if (state == kRascsDeviceConnected) {
      EXPECT_EQ(ras_->HangUpConnection(h), 0u);
    }
  };
  ASSERT_EQ(ras_->Dial(Params("E"), n, h), 0u);
  EXPECT_TRUE(scheduler_.RunAll());
  EXPECT_EQ(states, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Count(), 0u);
  // A handle that was valid once and the handle 0 give different errors: the first has no
  // connection any more, the second was never a handle.
  EXPECT_EQ(ras_->HangUpConnection(h), kRasErrNoConnection);
  EXPECT_EQ(ras_->HangUpConnection(0), kRasErrInvalidPortHandle);
}

TEST_F(EmulatedRemoteAccessTest, ConfiguredFailuresAreReportedAtTheirStateAndListedUntilHungUp) {
  struct Case {
    std::string number;
    std::string user, password;
    std::uint32_t state, error;
  } cases[] = {
      {"555 0676", "", "", kRascsConnectDevice, 676},
      {"(555) 0678", "", "", kRascsConnectDevice, 678},
      {"5550679", "", "", kRascsDeviceConnected, 679},  // FailAt overrides the default
      {"5550650", "", "", kRascsAuthenticate, 650},
      {"5551000", "nobody", "x", kRascsAuthenticate, 691},
      {"5551000", "ann", "wrong", kRascsAuthenticate, 691},
      {"5550676", "nobody", "x", kRascsConnectDevice, 676},  // the earlier failure wins
  };
  // A section's name is matched against the end of the number's digits: "(555) 0678" falls under
  // [Number 0678], since spaces and brackets do not count, and 5550650 falls under [Number 650].
  Start("[Number 0676]\nResult=676\n[Number 0678]\nResult=678\n"
        "[Number 0679]\nResult=679\nFailAt=3\n[Number 650]\nResult=650\n"
        "[Accounts]\nann=secret\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number + " " + c.user);
    // The entry is written again under the same name on each pass, which replaces the number
    // stored by the pass before.
    AddEntry("E", DialUpEntry(c.number));
    std::vector<Note> notes;
    RasConnHandle h = 0;
    ASSERT_EQ(DialRecorded(Params("E", c.user, c.password), h, notes), 0u);
    scheduler_.RunAll();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().state, c.state);
    EXPECT_EQ(notes.back().error, c.error);
    // Stops one short of the end: the last note carries the error, and the ones before it must
    // carry none.
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) EXPECT_EQ(notes[i].error, 0u);
    // The failed connection stays, as the owner and other processes see it,
    // and keeps its line, until it is hung up.
    EXPECT_TRUE(scheduler_.RunAll()) << "no step follows a failure";
    EXPECT_EQ(notes.back().state, c.state);
    ASSERT_EQ(Count(), 1u);
    RasConnStatus s = Status(h);
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(s.deviceType, "modem");
    // A temporary service with another process identity reads the list from the shared hive. Its
    // destruction does not disturb the connection, because it hangs up only what it dialled
    // itself, and the check for the line being busy still holds afterwards.
    auto seen = EmulatedRemoteAccess(config_, *hive_, protect_, scheduler_, {4242, "other"}).Connections();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status.error, c.error);
    RasConnHandle again = 0;
    EXPECT_EQ(ras_->Dial(Params("E"), RasNotifier{}, again), kRasErrPortNotAvailable);
    EXPECT_EQ(ras_->HangUpConnection(h), 0u);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(ras_->HangUpConnection(h), kRasErrNoConnection);
  }
  // A listed login passes.
  AddEntry("E", DialUpEntry("5551000"));
  std::vector<Note> notes;
  RasConnHandle h = 0;
  ASSERT_EQ(DialRecorded(Params("E", "ann", "secret"), h, notes), 0u);
  scheduler_.RunAll();
  // Takes the time from the note itself, so that only the state and the error are compared.
  EXPECT_EQ(notes.back(), (Note{notes.back().atMs, kRascsConnected, 0}));
}

TEST_F(EmulatedRemoteAccessTest, TheRemoteEndDropsTheLineAfterTheConfiguredSeconds) {
  Start("[Timing]\nStepMs=10\nDialMs=10\nAuthMs=10\n[Number 99]\nDropAfter=3\n");
  AddEntry("E", DialUpEntry("12399"));
  std::vector<Note> notes;
  RasConnHandle h = 0;
  ASSERT_EQ(DialRecorded(Params("E"), h, notes), 0u);
  // Seven gaps of 10 ms lie between state 0 and the connected state, so the line is up at exactly
  // 70 ms. The drop is counted from there: 2999 ms later it still holds, and one more millisecond
  // completes the three seconds.
  scheduler_.Advance(70);
  ASSERT_EQ(notes.back().state, kRascsConnected);
  scheduler_.Advance(2999);
  EXPECT_EQ(Status(h).state, kRascsConnected);
  scheduler_.Advance(1);
  RasConnStatus s = Status(h);
  EXPECT_EQ(s.state, kRascsDisconnected);
  EXPECT_EQ(s.error, kRasErrRemoteDisconnection);
  EXPECT_EQ(Count(), 1u) << "listed until hung up";
  EXPECT_EQ(ras_->HangUpConnection(h), 0u);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(EmulatedRemoteAccessTest, ATunnelNeedsAConnectedDialUpLinkAndEndsWithIt) {
  Start("[Vpn 10.0.0.9]\nResult=650\n");
  AddEntry("E", DialUpEntry("5551234"));
  AddEntry("V", TunnelEntry("10.0.0.1"));
  AddEntry("Bad", TunnelEntry("10.0.0.9"));
  int calls = 0;
  RasNotifier cb;
  cb.callback = [&](std::uint32_t state, std::uint32_t error) { ++calls; };
  RasConnHandle t = 0;
  // The refusal comes back from Dial itself, with a zero handle, rather than as a notification.
  EXPECT_EQ(ras_->Dial(Params("V"), cb, t), kRasErrNoConnection);
  EXPECT_EQ(t, 0u);

  RasConnHandle d = 0;
  ASSERT_EQ(ras_->Dial(Params("E"), RasNotifier{}, d), 0u);
  EXPECT_EQ(ras_->Dial(Params("V"), cb, t), kRasErrNoConnection) << "the link is still dialling";
  scheduler_.RunAll();

  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
  // Replaces the counting callback, so `calls` goes on standing for the two refused dials alone.
  // Its final value of 0 shows that a refused dial notifies nobody.
  cb.callback = [&](std::uint32_t state, std::uint32_t error) { seen.push_back({state, error}); };
  ASSERT_EQ(ras_->Dial(Params("V"), cb, t), 0u);
  scheduler_.RunAll();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), std::make_pair(std::uint32_t{kRascsConnected}, 0u));
  EXPECT_EQ(Status(t).deviceType, "vpn");

  seen.clear();
  RasConnHandle bad = 0;
  ASSERT_EQ(ras_->Dial(Params("Bad"), cb, bad), 0u);
  scheduler_.RunAll();
  EXPECT_EQ(seen.back(), std::make_pair(std::uint32_t{kRascsAuthenticate}, 650u));
  EXPECT_EQ(Status(bad).error, 650u) << "a failed tunnel is listed until hung up";

  EXPECT_EQ(Count(), 3u);
  // All three connections hang on the dial-up link, and ending it removes the tunnel that is up as
  // well as the failed one that was still listed.
  EXPECT_EQ(ras_->HangUpConnection(d), 0u);
  EXPECT_EQ(Count(), 0u) << "hanging up the link ends the tunnel";
  EXPECT_EQ(calls, 0);
}

TEST_F(EmulatedRemoteAccessTest, TheLineIsDialledThroughTheDialingLocationAndATunnelIsNot) {
  Start("[Number 5550101]\nResult=676\n");
  std::string strings;
  // The value is a list of strings, each closed by a null character. It is appended by hand
  // because adding a C string drops its terminator, and without it the empty fields at the end
  // would vanish.
  for (const char* s : {"Work", "9g", "9g", "9g", "617", "*70,", "1", "1", "", ""}) strings += std::string(s) + '\0';
  ASSERT_TRUE(hive_->SetValue(kDialingLocationsKey, kDialingLocationValue,
                              RegValue{RegType::MultiString, Utf8ToUtf16LeBytes(strings)}));
  AddEntry("E", DialUpEntry("16175550100"));
  AddEntry("Busy", DialUpEntry("16175550101"));
  AddEntry("V", TunnelEntry("10.0.0.1"));
  RasConnHandle d = 0;
  ASSERT_EQ(ras_->Dial(Params("E"), RasNotifier{}, d), 0u);
  scheduler_.RunAll();
  RasConnHandle t = 0;
  ASSERT_EQ(ras_->Dial(Params("V"), RasNotifier{}, t), 0u);
  scheduler_.RunAll();
  std::vector<EmulatedRemoteAccess::ConnectionInfo> calls = ras_->Connections();
  ASSERT_EQ(calls.size(), 2u);
  // The location puts "9,*70," in front of the entry's number, and the connection records the full
  // string that went out on the line.
  EXPECT_EQ(calls[0].dialled, "9,*70,16175550100");
  EXPECT_EQ(calls[1].dialled, "10.0.0.1") << "a tunnel's server address is never touched";
  ASSERT_EQ(ras_->HangUpConnection(d), 0u);

  // The number rules match the number, not what the location puts before it.
  std::vector<Note> notes;
  ASSERT_EQ(DialRecorded(Params("Busy"), d, notes), 0u);
  scheduler_.RunAll();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().error, 676u);

  // Without a location value the number is dialled as it stands.
  ASSERT_EQ(ras_->HangUpConnection(d), 0u);
  hive_->DeleteKey(kDialingLocationsKey);
  ASSERT_EQ(ras_->Dial(Params("E"), RasNotifier{}, d), 0u);
  EXPECT_EQ(ras_->Connections().at(0).dialled, "16175550100");
}

// ---- a mobile line ---------------------------------------------------------

constexpr const char* kMobileLines =
    "[Line 0]\nName=Hayes Compatible on COM1:\n[Line 1]\nName=LTE Modem\nKind=mobile\n"
    "[Timing]\nStepMs=100\nDialMs=1000\nAuthMs=500\n";

// The device type stays "MODEM": what makes the call mobile is that the device name belongs to a
// configured line with Kind=mobile.
RasEntry MobileEntry() {
  RasEntry e = DialUpEntry("*99#");
  e.deviceName = "LTE Modem";
  return e;
}

// The PIN comes first here since most callers vary it, while the structure it fills takes the APN
// first.
RasDialParams MobileParams(const std::string& pin, const std::string& apn = "internet", bool allowRoaming = false) {
  RasDialParams p = Params("M");
  p.mobile = {apn, pin, allowRoaming};
  return p;
}

// The SIM, the network and the APN each end the dial with their own error,
// at ConnectDevice when the check is over; the rest connect.
TEST_F(EmulatedRemoteAccessTest, AMobileLineChecksTheSimAndTheNetworkBeforeItDials) {
  // Times in `last` count from the dial. A refusal arrives with ConnectDevice at 200 ms, after two
  // steps of 100, and a good call ends at 2000 ms. A search adds its length, so 3000 gives 5000. A
  // search of 60000 equals kSearchWaitMs and already counts as too long, failing at 60200. Where
  // two checks would fail, the table fixes the order: the PIN before the search, the registration
  // before the APN.
  struct Case {
    const char* mobile;  // the [Mobile] section's keys
    RasDialParams params;
    Note last;
  } cases[] = {
      {"", MobileParams(""), {2000, kRascsConnected, 0}},
      {"Pin=1234", MobileParams("1234"), {2000, kRascsConnected, 0}},
      // The operator's network takes the plan's login whatever the provider's accounts are.
      {"Pin=1234\n[Accounts]\nann=secret", MobileParams("1234"), {2000, kRascsConnected, 0}},
      {"Pin=1234", MobileParams(""), {200, kRascsConnectDevice, kRasErrSimPinRequired}},
      {"Pin=1234", MobileParams("4321"), {200, kRascsConnectDevice, kRasErrSimPinWrong}},
      {"Pin=1234\nSim=puk", MobileParams("1234"), {200, kRascsConnectDevice, kRasErrSimPukRequired}},
      {"Sim=none", MobileParams(""), {200, kRascsConnectDevice, kRasErrSimNotReady}},
      {"Registration=denied", MobileParams(""), {200, kRascsConnectDevice, kRasErrRegistrationDenied}},
      {"Registration=none", MobileParams(""), {200, kRascsConnectDevice, kRasErrNotRegistered}},
      {"Registration=roaming", MobileParams(""), {200, kRascsConnectDevice, kRasErrRoamingNotAllowed}},
      {"Registration=roaming", MobileParams("", "internet", true), {2000, kRascsConnected, 0}},
      // The search delays the dial; one that outlasts the wait fails after it.
      {"Registration=searching\nSearchMs=3000", MobileParams(""), {5000, kRascsConnected, 0}},
      {"Registration=searching\nSearchMs=60000",
       MobileParams(""),
       {200 + 60000, kRascsConnectDevice, kRasErrNetworkSearchTimeout}},
      {"Registration=searching\nSearchMs=3000\nPin=1234",
       MobileParams(""),
       {200, kRascsConnectDevice, kRasErrSimPinRequired}},
      // The network's APN, compared as APNs are, without letter case.
      {"Apn=internet.example", MobileParams("", "Internet.EXAMPLE"), {2000, kRascsConnected, 0}},
      {"Apn=internet.example", MobileParams("", "other.example"), {200, kRascsConnectDevice, kRasErrNoCarrier}},
      {"Apn=internet.example\nRegistration=denied",
       MobileParams("", "other.example"),
       {200, kRascsConnectDevice, kRasErrRegistrationDenied}},
      {"Apn=internet.example", MobileParams("", ""), {200, kRascsConnectDevice, kRasErrNoCarrier}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mobile);
    // The case text is pasted in under [Mobile] and may open a further section of its own, as the
    // one with [Accounts] does. The new service also brings a full set of PIN tries, so a wrong
    // PIN in one case does not count in the next.
    Start(std::string(kMobileLines) + "[Mobile]\n" + c.mobile + "\n");
    AddEntry("M", MobileEntry());
    std::vector<Note> notes;
    RasConnHandle h = 0;
    // The scheduler is shared by all the cases and its clock is not reset, so the note's time is
    // made relative to this one.
    const std::uint64_t dialAt = scheduler_.NowMs();
    ASSERT_EQ(DialRecorded(c.params, h, notes), 0u);
    scheduler_.RunAll();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ((Note{notes.back().atMs - dialAt, notes.back().state, notes.back().error}), c.last);
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) EXPECT_EQ(notes[i].error, 0u);
    EXPECT_EQ(Status(h).error, c.last.error);
    ASSERT_EQ(ras_->HangUpConnection(h), 0u);
  }
}

// The SIM keeps its count of wrong PINs: after three it asks for its PUK,
// and then even the right PIN does not help. A right PIN resets the count,
// and a dial whose line fails before the SIM is asked costs no try.
TEST_F(EmulatedRemoteAccessTest, ThreeWrongPinsLockTheSimUntilItsPuk) {
  Start(std::string(kMobileLines) + "[Mobile]\nPin=1234\n[Number 3333]\nResult=666\nFailAt=1\n");
  AddEntry("M", MobileEntry());
  // Dials once, runs the call to its end and hangs up, so the line is free for the next dial. The
  // result is the error of the last note, 0 when the call connected. All dials share one service,
  // because the count of tries lives in it.
  auto dial = [&](const std::string& pin) {
    std::vector<Note> notes;
    RasConnHandle h = 0;
    RasDialParams p = MobileParams(pin);
    // This PIN is wrong too, but the line fails at state 1, before the SIM is asked at state 2.
    if (pin == "3333") p.phoneNumber = "3333";  // a number whose line fails at PortOpened
    EXPECT_EQ(DialRecorded(p, h, notes), 0u);
    scheduler_.RunAll();
    EXPECT_EQ(ras_->HangUpConnection(h), 0u);
    return notes.empty() ? 0u : notes.back().error;
  };
  EXPECT_EQ(dial("1111"), kRasErrSimPinWrong);
  EXPECT_EQ(dial("2222"), kRasErrSimPinWrong);
  EXPECT_EQ(dial(""), kRasErrSimPinRequired) << "asking without a PIN costs no try";
  EXPECT_EQ(dial("3333"), 666u) << "a line that fails before the SIM is asked costs no try";
  // Two tries are gone by now. Had the empty PIN or the failed line cost one, the SIM would
  // already ask for its PUK and this dial would fail. Success puts the count back to three, so it
  // takes the three wrong PINs below to lock it.
  EXPECT_EQ(dial("1234"), 0u);
  EXPECT_EQ(dial("1111"), kRasErrSimPinWrong);
  EXPECT_EQ(dial("2222"), kRasErrSimPinWrong);
  EXPECT_EQ(dial("5555"), kRasErrSimPinWrong);
  EXPECT_EQ(dial("1234"), kRasErrSimPukRequired);
}

// The operator, technology, roaming and signal from the registration on,
// while dialling and while connected; none before, after a failure, on a
// landline or after the hang-up. The packet call ignores the dialing location.
TEST_F(EmulatedRemoteAccessTest, AMobileCallReportsItsNetworkAndDialsTheNumberAsItStands) {
  Start(std::string(kMobileLines) +
        "[Mobile]\nRegistration=roaming\nOperator=Roam Mobile\nTechnology=umts\nSignal=15\n");
  std::string strings;
  for (const char* s : {"Work", "9g", "9g", "9g", "617", "*70,", "1", "1", "", ""}) strings += std::string(s) + '\0';
  ASSERT_TRUE(hive_->SetValue(kDialingLocationsKey, kDialingLocationValue,
                              RegValue{RegType::MultiString, Utf8ToUtf16LeBytes(strings)}));
  AddEntry("M", MobileEntry());
  AddEntry("E", DialUpEntry("5551234"));
  RasConnHandle h = 0;
  ASSERT_EQ(ras_->Dial(MobileParams("", "internet", true), RasNotifier{}, h), 0u);
  RasMobileStatus status;
  // Registration comes with ConnectDevice at 200 ms, so one millisecond earlier there is no
  // network to report.
  scheduler_.Advance(199);
  EXPECT_EQ(ras_->GetMobileStatus(h, status), kRasErrNoConnection) << "not registered yet";
  scheduler_.Advance(1);
  ASSERT_EQ(ras_->GetMobileStatus(h, status), 0u);
  // Signal=15 is shown as -113 + 2 * 15 = -83 dBm and three bars. The last field is the reading's
  // time, 200 ms after the dial, and it stays the same once the call is connected.
  const RasMobileStatus expected{"Roam Mobile", "UMTS", true, -83, 3, 200};
  EXPECT_EQ(status, expected);
  scheduler_.RunAll();
  ASSERT_EQ(Status(h).state, kRascsConnected);
  // Cleared so that the comparison below cannot succeed on values left from the first reading.
  status = {};
  ASSERT_EQ(ras_->GetMobileStatus(h, status), 0u);
  EXPECT_EQ(status, expected);
  EXPECT_EQ(ras_->Connections().at(0).dialled, "*99#");

  RasConnHandle landline = 0;
  ASSERT_EQ(ras_->Dial(Params("E"), RasNotifier{}, landline), 0u);
  scheduler_.RunAll();
  // The landline's number gets the location's prefix while the mobile call above went out
  // unchanged, both under the same location value.
  EXPECT_EQ(ras_->Connections().at(1).dialled, "9,*70,5551234");
  EXPECT_EQ(ras_->GetMobileStatus(landline, status), kRasErrNoConnection);
  ASSERT_EQ(ras_->HangUpConnection(h), 0u);
  EXPECT_EQ(ras_->GetMobileStatus(h, status), kRasErrNoConnection);

  ASSERT_EQ(ras_->Dial(MobileParams(""), RasNotifier{}, h), 0u);  // roaming refused
  scheduler_.RunAll();
  EXPECT_EQ(Status(h).error, kRasErrRoamingNotAllowed);
  EXPECT_EQ(ras_->GetMobileStatus(h, status), kRasErrNoConnection);
}

// The strength in dBm is -113 plus twice the configured value, and 99 means that it is not known.
// The pairs sit on both sides of each step in the bars: 1 and 2, 9 and 10, 14 and 15, 19 and 20.
TEST_F(EmulatedRemoteAccessTest, TheSignalIsShownInDbmAndBars) {
  struct Case {
    std::uint32_t rssi;
    std::optional<int> dbm;
    int bars;
  } cases[] = {{0, -113, 0}, {1, -111, 0}, {2, -109, 1}, {9, -95, 1},  {10, -93, 2}, {14, -85, 2},
               {15, -83, 3}, {19, -75, 3}, {20, -73, 4}, {31, -51, 4}, {99, std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rssi);
    Start(std::string(kMobileLines) + "[Mobile]\nSignal=" + std::to_string(c.rssi) + "\n");
    AddEntry("M", MobileEntry());
    RasConnHandle h = 0;
    ASSERT_EQ(ras_->Dial(MobileParams(""), RasNotifier{}, h), 0u);
    scheduler_.RunAll();
    RasMobileStatus status;
    ASSERT_EQ(ras_->GetMobileStatus(h, status), 0u);
    EXPECT_EQ(status.signalDbm, c.dbm);
    EXPECT_EQ(status.signalBars, c.bars);
    ASSERT_EQ(ras_->HangUpConnection(h), 0u);
  }
}

TEST_F(EmulatedRemoteAccessTest, DialChecksTheEntryAndItsDevice) {
  Start();
  RasEntry other = DialUpEntry("1");
  other.deviceName = "No such modem";
  AddEntry("Other", other);
  RasEntry typeless = DialUpEntry("1");
  typeless.deviceType = "x25";
  AddEntry("Typeless", typeless);
  AddEntry("E", DialUpEntry("1"));
  RasDialParams badSize = Params("E");
  badSize.size = 1000;
  // Each case has one thing wrong and the rest in order, so the error can have no other cause.
  struct Case {
    RasDialParams params;
    std::uint32_t result;
  } cases[] = {{Params("Missing"), kRasErrCannotFindPhonebookEntry},
               {Params("Other"), kRasErrDeviceDoesNotExist},
               {Params("Typeless"), kRasErrDeviceTypeDoesNotExist},
               {badSize, kRasErrInvalidSize}};
  for (const auto& c : cases) {
    // Starts at a nonzero value to show that a refused dial sets the handle to 0 instead of
    // leaving it alone.
    RasConnHandle h = 7;
    EXPECT_EQ(ras_->Dial(c.params, RasNotifier{}, h), c.result) << c.params.entryName;
    EXPECT_EQ(h, 0u);
  }
  RasConnHandle h = 0;
  ASSERT_EQ(ras_->Dial(Params("E"), RasNotifier{}, h), 0u);
  RasConnHandle second = 0;
  // The first call has not run a single step yet: a line is taken from the moment Dial accepts it.
  EXPECT_EQ(ras_->Dial(Params("E"), RasNotifier{}, second), kRasErrPortNotAvailable) << "one call per line";
  EXPECT_EQ(Count(), 1u);
}

TEST_F(EmulatedRemoteAccessTest, AServiceHangsUpOnlyItsOwnConnectionsWhenDestroyed) {
  Start("[Line 0]\nName=A\n[Line 1]\nName=B\n");
  RasEntry a = DialUpEntry("1");
  a.deviceName = "A";
  RasEntry b = DialUpEntry("2");
  b.deviceName = "B";
  AddEntry("A", a);
  AddEntry("B", b);
  AddEntry("V", TunnelEntry("10.0.0.1"));
  // Both services run in this process over the same hive, so the process identity cannot tell
  // their connections apart. What counts on destruction is which instance dialled.
  auto mine = std::make_unique<EmulatedRemoteAccess>(config_, *hive_, protect_, scheduler_);
  RasConnHandle h = 0;
  ASSERT_EQ(mine->Dial(Params("A"), RasNotifier{}, h), 0u);
  // The link has to be connected before the tunnel on the next line can be dialled.
  scheduler_.RunAll();
  ASSERT_EQ(mine->Dial(Params("V"), RasNotifier{}, h), 0u);
  ASSERT_EQ(ras_->Dial(Params("B"), RasNotifier{}, h), 0u);
  EXPECT_EQ(Count(), 3u);
  // The tunnel is still dialling here, so its pending steps must be cancelled too, or the
  // scheduler would later call into a destroyed service.
  mine.reset();
  std::vector<RasConn> room(4);
  std::uint32_t bytes = 0, count = 0;
  ASSERT_EQ(ras_->EnumConnections(room, bytes, count), 0u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(room[0].entryName, "B");
  EXPECT_TRUE(scheduler_.RunAll()) << "the destroyed service left no step behind";
}

TEST_F(EmulatedRemoteAccessTest, EntriesRoundTripThroughTheHive) {
  Start();
  // The number holds a space, a slash and a backslash, and the fields below take distinct values,
  // so one that is lost, altered or swapped on its way through the hive shows in the comparison.
  RasEntry e = DialUpEntry("0 800/12\\34");
  e.options = kRaseoSwCompression | kRaseoSpecificNameServers;
  e.countryId = 44;
  e.countryCode = 44;
  e.areaCode = "020";
  e.alternateOffset = 0;
  e.ipAddr.bytes = {10, 1, 2, 3};
  e.dnsAddr.bytes = {192, 168, 1, 44};
  e.dnsAltAddr.bytes = {8, 8, 4, 4};
  e.winsAddr.bytes = {1, 2, 3, 4};
  e.winsAltAddr.bytes = {5, 6, 7, 8};
  e.frameSize = 1006;
  e.netProtocols = kRasNpIp | kRasNpIpx;
  e.framingProtocol = kRasFpPpp;
  e.script = "\\Program Files\\Nomra\\login.scp";
  std::string config = varblock::Make(64);
  config[40] = 'C';
  ASSERT_EQ(ras_->SetEntryProperties("NomraConnect", e, kRasEntrySize, config), 0u);

  // A second service over the same hive reads what the first stored.
  EmulatedRemoteAccess other(config_, *hive_, protect_, scheduler_);
  RasEntry back;
  // Filled with a visible character to show that the service clears the room behind the 64 bytes
  // it writes.
  std::string info(256, 'x');
  std::uint32_t infoSize = 0, entrySize = 0;
  // The name is looked up without letter case. Both sizes go in as 0 and come back filled, so the
  // room for the device information is the length of the string, not the number passed in.
  ASSERT_EQ(other.GetEntryProperties("nomraconnect", &back, &entrySize, &info, &infoSize), 0u);
  EXPECT_EQ(back, e);
  EXPECT_EQ(entrySize, kRasEntrySize);
  EXPECT_EQ(infoSize, 64u);
  EXPECT_EQ(info.substr(0, 64), config);
  EXPECT_EQ(info.substr(64), std::string(192, '\0'));

  std::string small(16, '\0');
  EXPECT_EQ(other.GetEntryProperties("NomraConnect", &back, nullptr, &small, &infoSize), kRasErrBufferTooSmall);
  EXPECT_EQ(infoSize, 64u);
  // Without an entry to fill, the call still reports the size and tells whether the name exists.
  // The next check shows that a longer name with the same beginning does not match.
  EXPECT_EQ(other.GetEntryProperties("NomraConnect", nullptr, &entrySize, nullptr, nullptr), 0u);
  EXPECT_EQ(other.GetEntryProperties("NomraConnectVpn", nullptr, &entrySize, nullptr, nullptr),
            kRasErrCannotFindPhonebookEntry);
  RasEntry wrongSize;
  wrongSize.size = 100;
  EXPECT_EQ(other.GetEntryProperties("NomraConnect", &wrongSize, nullptr, nullptr, nullptr), kRasErrInvalidSize);
  EXPECT_EQ(other.SetEntryProperties("NomraConnect", e, 3000, ""), kRasErrInvalidSize);

  // Names that would reach other keys are refused.
  for (const char* name : {"", "a\\b", "..\\RasConnections", "twenty-one characters"})
    EXPECT_EQ(other.SetEntryProperties(name, e, kRasEntrySize, ""), kRasErrCannotWritePhonebook) << name;
  // The refused writes left nothing behind.
  EXPECT_EQ(other.EntryNames(), (std::vector<std::string>{"NomraConnect"}));

  EXPECT_EQ(other.DeleteEntry("NomraConnect"), 0u);
  EXPECT_EQ(other.DeleteEntry("NomraConnect"), kRasErrCannotFindPhonebookEntry);
  EXPECT_TRUE(other.EntryNames().empty());
}

// The password must not be readable in the file, yet a later service with the same keys must be
// able to use it.
TEST(EmulatedRemoteAccessFile, TheKeptPasswordIsProtectedInTheHiveFileAndUsedForLaterDials) {
  testing::TempDir dir;
  const std::string password = "Sesame-Open-42";
  EmulatorConfig config = ConfigFrom("[Timing]\nStepMs=1\nDialMs=1\nAuthMs=1\n[Accounts]\nann=" + password + "\n");
  SodiumProtectedData protect(dir / "keys");
  ManualScheduler scheduler;
  {
    auto hive = OpenSqliteRegistryHive(dir / "registry.hive");
    ASSERT_TRUE(hive);
    EmulatedRemoteAccess ras(config, *hive, protect, scheduler);
    ASSERT_EQ(ras.SetEntryProperties("E", DialUpEntry("1"), kRasEntrySize, ""), 0u);
    RasDialParams p = Params("E", "ann", password);
    p.domain = "corp";
    ASSERT_EQ(ras.SetDialParams(p, true), 0u);
    EXPECT_EQ(ras.SetDialParams(Params("Missing", "ann", password), true), kRasErrCannotFindPhonebookEntry);

    RasDialParams back;
    bool hasPassword = false;
    ASSERT_EQ(ras.GetDialParams("E", back, hasPassword), 0u);
    EXPECT_TRUE(hasPassword);
    EXPECT_EQ(back.userName, "ann");
    EXPECT_EQ(back.domain, "corp");
    // Reading the parameters back tells that a password is kept, but does not hand it out.
    EXPECT_EQ(back.password, "");
  }
  std::string bytes;
  // SQLite may keep recent writes in the -wal file, so both are searched. The second may not
  // exist, and is then skipped.
  for (const char* name : {"registry.hive", "registry.hive-wal"}) {
    std::string part;
    if (ReadFileBytes(dir / name, part)) bytes += part;
  }
  ASSERT_FALSE(bytes.empty());
  // The domain was stored beside the password as clear UTF-16. Finding it proves that the two
  // searches below look in the right bytes and the right encoding, and do not pass merely because
  // nothing was found.
  EXPECT_NE(bytes.find(Utf8ToUtf16LeBytes("corp")), std::string::npos) << "the search would find clear text";
  EXPECT_EQ(bytes.find(password), std::string::npos);
  EXPECT_EQ(bytes.find(Utf8ToUtf16LeBytes(password)), std::string::npos);

  auto hive = OpenSqliteRegistryHive(dir / "registry.hive");
  EmulatedRemoteAccess ras(config, *hive, protect, scheduler);
  // An empty password makes the service fall back on the stored one. With [Accounts] configured
  // the login is checked, so the result shows whether that password was there and correct.
  auto dialWithoutPassword = [&] {
    std::uint32_t last = 0;
    RasNotifier n;
    n.callback = [&](std::uint32_t, std::uint32_t error) { last = error; };
    RasConnHandle h = 0;
    EXPECT_EQ(ras.Dial(Params("E", "ann", ""), n, h), 0u);
    scheduler.RunAll();
    ras.HangUpConnection(h);
    return last;
  };
  EXPECT_EQ(dialWithoutPassword(), 0u) << "the stored password is used";
  ASSERT_EQ(ras.SetDialParams(Params("E", "ann", ""), false), 0u);
  EXPECT_EQ(dialWithoutPassword(), kRasErrAuthenticationFailure) << "the password was forgotten";
}

// The owner is killed outright, so no destructor hangs up for it and the connection has to
// disappear because its process has ended.
TEST(EmulatedRemoteAccessProcesses, AnotherProcessSeesTheConnectionUntilItsOwnerIsKilled) {
  testing::TempDir dir;
  EmulatorConfig config = ConfigFrom("[Timing]\nStepMs=1\nDialMs=1\nAuthMs=1\n");
  SodiumProtectedData protect(dir / "keys");
  {
    // The hive is closed again before the fork, and each process opens its own afterwards: a
    // SQLite connection must not be carried across a fork.
    auto hive = OpenSqliteRegistryHive(dir / "registry.hive");
    ManualScheduler scheduler;
    EmulatedRemoteAccess ras(config, *hive, protect, scheduler);
    ASSERT_EQ(ras.SetEntryProperties("E", DialUpEntry("1"), kRasEntrySize, ""), 0u);
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    auto hive = OpenSqliteRegistryHive(dir / "registry.hive");
    ManualScheduler scheduler;
    EmulatedRemoteAccess ras(config, *hive, protect, scheduler);
    RasConnHandle h = 0;
    char ok = (ras.Dial(Params("E"), RasNotifier{}, h) == 0 && scheduler.RunAll()) ? '1' : '0';
    // The byte tells the parent that the connection is up, so it need not guess a delay. _exit
    // leaves without running the test program's own exit handlers in the child.
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    // Keeps the child alive as the owner until it is killed, which also keeps its service from
    // being destroyed.
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, the read below ends when the child dies early,
  // instead of waiting forever.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);

  auto hive = OpenSqliteRegistryHive(dir / "registry.hive");
  ManualScheduler scheduler;
  EmulatedRemoteAccess ras(config, *hive, protect, scheduler);
  // Taken while the child is alive and checked after it is gone. The kill comes before the
  // assertions, so that one that fails cannot leave the child running.
  auto connections = ras.Connections();
  kill(child, SIGKILL);
  int status = 0;
  // Collects the dead child, since until then its process id stays in use and could still look
  // like a living owner.
  waitpid(child, &status, 0);

  ASSERT_EQ(ok, '1');
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].entryName, "E");
  EXPECT_EQ(connections[0].ownerPid, static_cast<std::uint32_t>(child));
  EXPECT_EQ(connections[0].status.state, kRascsConnected);
  EXPECT_TRUE(ras.Connections().empty());
  RasConnStatus s;
  EXPECT_EQ(ras.GetConnectStatus(connections[0].handle, s), kRasErrNoConnection);
}

}  // namespace
}  // namespace corvane
