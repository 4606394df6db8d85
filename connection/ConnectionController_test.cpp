/*
 * Drives a connection controller through whole dial-up, tunnel and mobile calls against an
 * emulated remote access service, and checks what the user, the event actions, the log and the
 * service get to see. CallScenario owns the world, a recording window, hand-driven timers and a
 * message queue; a test opens a call, moves time on with Advance and then reads what was recorded.
 * The derived fixtures change the emulator's answers or the user's settings before the first call
 * is opened. The world outlives each controller, so event actions, messages and diagnostics pile
 * up over several calls in one test unless the test clears them or compares differences.
 */
#include "connection/ConnectionController.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "connection/ConnectionTestWorld.h"
#include "connection/ConnectionWindow.h"
#include "connection/PrepareRasEntries.h"
#include "connection/RecordingConnectionWindow.h"
#include "dialing/DialRules.h"
#include "dialing/DialingTestWorld.h"
#include "mobile/MobilePlanBook.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PhonebookTestFiles.h"
#include "platform/window/ManualWindowTimers.h"
#include "platform/window/WindowTimers.h"
#include "testing/ForwardingRemoteAccess.h"

namespace corvane {
namespace {

using C = ConnectionController;
using connection_testing::ConnectionWorld;
using connection_testing::DefaultEmulatorConfig;
using connection_testing::EarlierLocation;
using Texts = std::vector<std::string>;

// Two errors are expected to lead to this one text: 691 from a refused login and 5 from a
// notification. The comparison is exact, so the double blank and the closing quotation mark count.
constexpr const char* kAccessDeniedText =
    "Access denied because your username/password is invalid.  Please confirm your username/password was input "
    "correctly.\"";

// Forwards to the emulated service; fails chosen operations.
class FailingRemote final : public testing::ForwardingRemoteAccess {
 public:
  using ForwardingRemoteAccess::ForwardingRemoteAccess;
  // Records first and decides afterwards, so a refused dial is in the records too. A failure set
  // for the entry in dialFailures comes before the queue of answers and uses up none of them; what
  // neither of them refuses goes on to the emulated service.
  std::uint32_t Dial(const RasDialParams& p, const RasNotifier& n, RasConnHandle& h) override {
    lastDial = &p;
    dialledPasswords.push_back(p.password);
    if (p.entryName == kDialEntryName) dials.push_back(p);
    // This failure is keyed by entry name and stays until a test removes it, so it refuses every
    // dial of that entry, redials included. Each refusal also zeroes the handle, since no
    // connection came into being.
    if (auto it = dialFailures.find(p.entryName); it != dialFailures.end()) {
      h = 0;
      return it->second;
    }
    // Only dials of the line take from the queue, so a tunnel dial in between does not shift the
    // answers. With {0, 903}, for example, the first dial goes through to the emulator and the
    // second is refused with 903.
    if (p.entryName == kDialEntryName && !answers.empty()) {
      const std::uint32_t answer = answers.front();
      answers.pop_front();
      if (answer != 0) {
        h = 0;
        return answer;
      }
    }
    return ForwardingRemoteAccess::Dial(p, n, h);
  }
  std::uint32_t GetMobileStatus(RasConnHandle h, RasMobileStatus& status) override {
    // Counted before the outcome is known, so a count of zero proves that the controller did not
    // even ask.
    ++mobileStatusReads;
    if (!mobileStatus || h == 0) return kRasErrNoConnection;
    status = *mobileStatus;
    return 0;
  }
  // With a failure set, nothing reaches the emulated service, so the stored parameters stay as
  // they were.
  std::uint32_t SetDialParams(const RasDialParams& p, bool keep) override {
    return setDialParamsFailure ? setDialParamsFailure : ForwardingRemoteAccess::SetDialParams(p, keep);
  }
  // A call's own log names its handle, and says whether the call was still listed.
  std::string TakeCallTranscript(RasConnHandle h) override {
    // The status query doubles as a test of whether the handle is still known. The transcript
    // therefore shows on which side of the hang-up it was taken, which the tests of the call log
    // rely on.
    RasConnStatus status;
    const bool listed = GetConnectStatus(h, status) == 0;
    return "> ATDT for " + std::to_string(h) + (listed ? " (listed)" : " (hung up)") + "\n";
  }

  // Entry name to error code. An entry that is not in the map is dialled normally.
  std::map<std::string, std::uint32_t> dialFailures;
  std::uint32_t setDialParamsFailure = 0;
  // The caller's own parameters of the latest Dial: valid only while the
  // caller is still inside the dial (an event action it runs on a failure).
  const RasDialParams* lastDial = nullptr;
  // Copies made at the moment of the call, for the line and the tunnel alike. They keep the
  // password that was really handed over, even after the caller has wiped its own parameters.
  std::vector<std::string> dialledPasswords;
  // Every dial of the line as it was handed over, secrets included.
  std::vector<RasDialParams> dials;
  // Each dial of the line takes the next answer: 0 or none leaves the
  // emulated line to answer, another code is Dial's own refusal.
  std::deque<std::uint32_t> answers;
  // Empty stands for a line whose state can't be read: GetMobileStatus then reports that there is
  // no connection and leaves the caller's status untouched.
  std::optional<RasMobileStatus> mobileStatus;
  int mobileStatusReads = 0;
};

// Base of the call tests. A test normally goes through Open or Connect, acts on the controller or
// sends messages through the port, and reads the window, the events and the live connections.
// Settings in the world's user, policy and customer must be in place before Open, as the call
// starts dialing there.
class CallScenario : public ::testing::Test {
 protected:
  explicit CallScenario(EmulatorConfig config = DefaultEmulatorConfig()) : w(std::move(config)) {
    // This number comes back in the text for an ended call, "Connection limit of 30 minutes
    // exceeded."
    w.customer.connectionLimit = 30;
    const char* commands[] = {"agent -e0 <PopID>", "agent -e1 <Login> <DialString>", "agent -e2", "agent -e3",
                              "agent -e4", "agent -e5", "agent -e6", "agent -e7 <RasErrorCode>", "agent -e8",
                              "agent -e9", "agent -e10"};
    // Gives each event from 0 to 10 one action, whose argument begins with the event's own number.
    // The launcher's list of arguments thereby becomes a readable record of which events ran and
    // in what order.
    for (int event = 0; event < 11; ++event) {
      auto a = std::make_unique<EventAction>();
      a->eventNumber = event;
      a->commandLine = commands[event];
      a->waitForExit = event == 7;  // so that a test can look at the moment it runs
      w.user.Actions().List(event)->Append(std::move(a));
    }
  }

  // Starts a fresh call and may be used repeatedly in one test. The old controller goes first,
  // because it works with the window, timers and port that the new one takes over. The window's
  // records start from nothing afterwards, while the launcher's, the messages' and the
  // diagnostics' carry on.
  void Open(const PopRecord& pop, std::string dialString = "9, 555 1234") {
    controller.reset();
    window = RecordingConnectionWindow();
    pops = {&pop};
    controller = std::make_unique<C>(context, window, timers, port, std::move(dialString), pops);
    // Assigning a new window above dropped the old callback, so it is set again for each call. It
    // tells the controller that its window has gone, which the real dialog would do when it is
    // destroyed.
    window.onEnd = [this](int) { controller->OnWindowDestroyed(); };
    controller->OnInitDialog();
    // Moves no time, but delivers what OnInitDialog posted. A dial that is refused at once has
    // therefore already failed when Open returns.
    Advance(0);
  }
  // Moves the clock, the service and the window's timers on together in
  // 100-ms steps, delivering the posted messages on the way.
  void Advance(std::uint64_t ms) {
    // The first round has a step of 0 and only delivers messages already waiting. Advance(2000)
    // thus makes 21 rounds and moves 2000 ms; a time that is no multiple of 100 is rounded down,
    // so Advance(250) moves 200 ms.
    for (std::uint64_t t = 0; t <= ms; t += 100) {
      const std::uint64_t step = t == 0 ? 0 : 100;
      w.clock.Advance(step);
      w.scheduler.Advance(step);
      // Messages are delivered before the timers, so that a tick sees the call state the service
      // has just reported, and again after them, so that whatever a tick posted is handled in the
      // same step.
      port.DeliverPosted();
      timers.Advance(step);
      port.DeliverPosted();
    }
  }
  // The default emulator connects well within these two seconds. ASSERT_EQ only leaves this
  // helper, not the calling test, so a test goes on after a failed connect.
  void Connect(const PopRecord& pop) {
    Open(pop);
    Advance(2000);
    ASSERT_EQ(controller->CallState(), C::kConnected);
  }
  std::vector<std::string> Events() const { return w.launcher.Arguments(); }
  // How many actions of `event` ran.
  int EventCount(int event) const {
    // The tag is compared as a whole argument or up to a blank. A plain prefix test would count
    // "-e10" as a run of event 1.
    const std::string tag = "-e" + std::to_string(event);
    auto a = Events();
    return static_cast<int>(std::count_if(a.begin(), a.end(), [&](const std::string& s) {
      return s == tag || s.starts_with(tag + " ");
    }));
  }
  std::size_t LiveConnections() { return w.remote.Connections().size(); }
  // Records, whenever event 7's action runs, how many connections the agent
  // would find.
  void WatchEventSeven() {
    // The hook runs while the controller waits for an action to exit. Event 7's action is the one
    // with waitForExit set here, so each entry in the list is one run of event 7, taken in the
    // middle of the controller's failure handling.
    w.launcher.onWait = [this](ProcessLauncher::ProcessId) { liveAtEventSeven.push_back(LiveConnections()); };
  }
  std::vector<std::size_t> liveAtEventSeven;
  // What has to hold however a call was ended: the dialog's result, the user's earlier location
  // restored, no connection left and the call's three timers stopped. The redial timer is not
  // among them; the test that cancels a pause checks it separately.
  void ExpectClosedWithLocationBack(int result = kDialogResultCancel) {
    EXPECT_EQ(window.endResult, result);
    EXPECT_EQ(w.LocationValue(), EarlierLocation());
    EXPECT_EQ(LiveConnections(), 0u);
    EXPECT_FALSE(timers.IsRunning(C::kDialTimer) || timers.IsRunning(C::kDialingTimer) ||
                 timers.IsRunning(C::kDurationTimer));
  }

  ConnectionWorld w;
  // Wraps the world's own service, so it has to be declared after the world. Tests reach past it
  // to w.remote when they want the emulator's state without the injected failures.
  FailingRemote remote{w.remote};
  // The null pointer is the place of the phonebook. Without one, the calls need a dial string
  // handed in, which Open's default supplies; tests that let the controller compose the number put
  // a phonebook there.
  ConnectionContext context{*w.hive, remote, w.telephony, w.messages, w.customer, w.policy, w.user,
                            w.devices, w.run, w.macros, w.launcher, w.waitCursor, w.clock, w.diagnostics,
                            w.root, nullptr, 0};
  RecordingConnectionWindow window;
  ManualWindowTimers timers;
  QueuedMessagePort port;
  // Holds pointers only, so the access points must outlive the call they are dialled in.
  std::vector<const PopRecord*> pops;
  // Declared last and therefore destroyed first, while the window, timers, port and context it
  // works with still exist.
  std::unique_ptr<C> controller;
};

TEST_F(CallScenario, AGoodCallFromStartToDisconnect) {
  Open(w.ProviderPop());
  EXPECT_EQ(w.macros.Find("<WinHandle>")->value, "74565");
  Advance(2000);

  EXPECT_EQ(Events(), (Texts{"-e0 P100", "-e1 pre.auth/alice@example.net.suf 9, 555 1234", "-e8", "-e2", "-e3",
                             "-e4"}));
  EXPECT_EQ(controller->CallState(), C::kConnected);
  EXPECT_EQ(window.statusTexts,
            (Texts{"", connection_testing::kLineName, "Opening port", "Port opened", "Connecting device",
                   "Connecting...", "Authenticating username/password ...", ""}));
  // The first text shows the bare count, and the timer's later ones are laid out over three lines
  // with two-digit seconds. Both forms are checked, since they are built differently.
  EXPECT_EQ(window.mainTexts.front(), "Dialing San Jose 9, 555 1234...(0 seconds)");
  EXPECT_EQ(window.mainTexts[1], "Dialing San Jose...\n 9, 555 1234...\n(01 seconds...)");
  EXPECT_EQ(window.mainText, "Connected to San Jose 9, 555 1234");
  EXPECT_EQ(window.cancelCaption, "Disconnect");
  EXPECT_TRUE(window.dialAnotherShown);
  EXPECT_FALSE(timers.IsRunning(C::kDialingTimer));
  EXPECT_EQ(timers.PeriodOf(C::kDurationTimer), 1000u);

  // The dial went out with the stored parameters and the entry's own number.
  RasDialParams stored;
  bool hasPassword = false;
  ASSERT_EQ(w.remote.GetDialParams(kDialEntryName, stored, hasPassword), 0u);
  EXPECT_EQ(stored.userName, "pre.auth/alice@example.net.suf");
  EXPECT_EQ(stored.domain, "");
  EXPECT_TRUE(hasPassword);
  // The entry gets the dial string without its blanks: "9, 555 1234" becomes "9,5551234". The
  // comma stays.
  EXPECT_EQ(w.Entry(kDialEntryName).localPhoneNumber, "9,5551234");

  // Clearing the list drops the texts of the dialing phase, so that index 0 is the first tick of
  // the duration timer.
  window.statusTexts.clear();
  Advance(2000);
  ASSERT_GE(window.statusTexts.size(), 2u);
  EXPECT_EQ(window.statusTexts[0], "Duration: 00:00:01");
  EXPECT_EQ(window.statusTexts[1], "Duration: 00:00:02");
  EXPECT_NE(w.LocationValue(), EarlierLocation());

  // One queued answer for the first question. Once the queue is used up the box answers Yes, which
  // the second OnCancel relies on.
  w.messages.answers = {MessageAnswer::No};
  controller->OnCancel();
  EXPECT_EQ(w.messages.Texts(), Texts{"Do you really want to disconnect?"});
  EXPECT_EQ(w.messages.shown[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(window.endResult, 0);
  EXPECT_EQ(controller->CallState(), C::kConnected);
  EXPECT_EQ(LiveConnections(), 1u);
  EXPECT_EQ(EventCount(5), 0);

  controller->OnCancel();  // answered Yes
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_TRUE(controller->UserEnded());
  // Ending by the user's own wish is told by UserEnded and leaves the state at connected. The
  // other ways of ending a call move the state instead.
  EXPECT_EQ(controller->CallState(), C::kConnected);
  ExpectClosedWithLocationBack();
  EXPECT_EQ(EventCount(9) + EventCount(10), 0);
  EXPECT_NE(std::find(w.diagnostics.lines.begin(), w.diagnostics.lines.end(), "RAS EVENT RASCS_Connected 0"),
            w.diagnostics.lines.end());
  EXPECT_EQ(w.diagnostics.lines.back(), "HangUp - onCancel");
}

class LongDial : public CallScenario {
 protected:
  static EmulatorConfig Config() {
    EmulatorConfig c = DefaultEmulatorConfig();
    // Longer than the 62 seconds the test runs, so the call is still dialing when the seconds pass
    // the minute.
    c.dialMs = 70000;
    return c;
  }
  LongDial() : CallScenario(Config()) {}
};

TEST_F(LongDial, TheDialingTextsSecondsWrapAfterAMinute) {
  Open(w.ProviderPop());
  Advance(62000);
  std::vector<std::string> seconds;
  for (const auto& text : window.mainTexts) {
    // Only the timer's texts have dots right after the city, so the opening "Dialing San Jose 9,
    // ..." is skipped. From "(58 seconds...)" the two characters after the bracket are kept, "58".
    auto at = text.find('(');
    if (text.starts_with("Dialing San Jose...")) seconds.push_back(text.substr(at + 1, 2));
  }
  auto at58 = std::find(seconds.begin(), seconds.end(), "58");
  ASSERT_NE(at58, seconds.end());
  // Four entries from "58" on must exist. Running to 62 seconds leaves one tick to spare after the
  // "01" of second 61.
  EXPECT_EQ(Texts(at58, at58 + 4), (Texts{"58", "59", "00", "01"}));
}

// Base for calls whose outcome hangs on the number dialled. A result of 0 lets the call connect,
// and dropAfter then ends it that many seconds later; another result is the error the service
// reports.
struct NumberRuleCall : CallScenario {
  static EmulatorConfig WithRule(std::uint32_t result, std::uint32_t dropAfter = 0) {
    EmulatorConfig c = DefaultEmulatorConfig();
    EmulatorConfig::NumberRule rule;
    // The default dial string goes out as 9,5551234, which ends in these digits.
    rule.digits = "1234";
    rule.result = result;
    rule.dropAfterSeconds = dropAfter;
    c.numbers.push_back(rule);
    return c;
  }
  explicit NumberRuleCall(EmulatorConfig c) : CallScenario(std::move(c)) {}
};

struct BusyLine : NumberRuleCall {
  BusyLine() : NumberRuleCall(WithRule(kRasErrLineBusy)) {}
};

// The error arrives by notification after Dial itself has succeeded. The call therefore stays in
// the dialing state with its message on show, and Cancel still counts as giving up a dial and runs
// event 6. A refusal by Dial itself ends differently, in the failed state and without event 6.
TEST_F(BusyLine, TheErrorIsShownTheStateStaysDialingAndCancelRunsEventSix) {
  Open(w.ProviderPop());
  Advance(3000);
  EXPECT_EQ(Events(), (Texts{"-e0 P100", "-e1 pre.auth/alice@example.net.suf 9, 555 1234", "-e7 676"}));
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 676 : ERROR_LINE_BUSY"});
  EXPECT_EQ(window.statusText, "Ras Error 676 : ERROR_LINE_BUSY");
  const char* advice = "The line is busy. Try again later, or choose another access point.";
  EXPECT_EQ(w.messages.shown.at(0).explanation, advice);
  EXPECT_EQ(window.errorAdviceText, advice);
  EXPECT_EQ(controller->CallState(), C::kDialing);
  EXPECT_EQ(window.mainText, "Dialing San Jose 9, 555 1234...(0 seconds)");
  EXPECT_FALSE(timers.IsRunning(C::kDialingTimer));

  controller->OnCancel();
  EXPECT_EQ(Events().back(), "-e6");
  EXPECT_EQ(controller->CallState(), C::kTerminated);
  EXPECT_FALSE(controller->UserEnded());
  ExpectClosedWithLocationBack();
}

class RefusedLogin : public CallScenario {
 protected:
  static EmulatorConfig Config() {
    EmulatorConfig c = DefaultEmulatorConfig();
    // The login name is known but has a password other than the one the call sends, so the service
    // refuses it with 691.
    c.accounts = std::map<std::string, std::string>{{"pre.auth/alice@example.net.suf", "other"}};
    return c;
  }
  RefusedLogin() : CallScenario(Config()) {}
};

TEST_F(RefusedLogin, ShowsTheAccessDeniedText) {
  Open(w.ProviderPop());
  Advance(3000);
  EXPECT_EQ(w.messages.Texts(), Texts{kAccessDeniedText});
  EXPECT_EQ(Events().back(), "-e7 691");
  EXPECT_EQ(controller->CallState(), C::kDialing);
}

// Injects notifications into a call that is still dialing, so the handling of the codes is tested
// apart from the emulator. Code 5 gets the full treatment of box, status line and event 7. Code
// 631 stops the dialing timer and sets the macro, but shows nothing and runs no event.
TEST_F(CallScenario, NotificationErrorsFiveAndSixThirtyOne) {
  Open(w.ProviderPop());
  Advance(300);
  port.Send({kRasDialEventMessage, kRascsAuthenticate, 5});
  EXPECT_EQ(w.messages.Texts(), Texts{kAccessDeniedText});
  EXPECT_EQ(Events().back(), "-e7 5");
  EXPECT_EQ(window.statusText, kAccessDeniedText);

  controller->OnCancel();

  Open(w.ProviderPop());
  Advance(300);
  w.messages.shown.clear();
  // The launcher still holds the events of the first call, so silence is proved by an unchanged
  // count, not by an empty list.
  const std::size_t before = Events().size();
  port.Send({kRasDialEventMessage, kRascsConnectDevice, 631});
  EXPECT_TRUE(w.messages.shown.empty());
  EXPECT_EQ(Events().size(), before);
  EXPECT_EQ(w.macros.Find("<RasErrorCode>")->value, "631");
  EXPECT_FALSE(timers.IsRunning(C::kDialingTimer));
  EXPECT_EQ(controller->CallState(), C::kDialing);
}

TEST_F(CallScenario, AFailingDialCallEndsInStateFour) {
  remote.dialFailures[kDialEntryName] = kRasErrPortNotAvailable;
  Open(w.ProviderPop());
  Advance(3000);
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(Events(), (Texts{"-e0 P100", "-e1 pre.auth/alice@example.net.suf 9, 555 1234", "-e7 633"}));
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 633 : ERROR_PORT_NOT_AVAILABLE"});
  EXPECT_EQ(window.mainText, "Unable to connect to the specified numbers.");
  EXPECT_EQ(window.statusText, "Ras Error 633 : ERROR_PORT_NOT_AVAILABLE");
  EXPECT_NE(w.messages.shown.at(0).explanation.find("in use by another program"), std::string::npos);
  EXPECT_TRUE(window.dialAnotherShown);
  controller->OnCancel();
  // Still the three events of the dial: in the failed state Cancel just closes the window and runs
  // neither event 5 nor event 6.
  EXPECT_EQ(Events().size(), 3u);
  ExpectClosedWithLocationBack();
}

// A missing modem stops the call while its entry is being built, after event 0 and before event 1.
// The dialing state has not been reached, so the dialog closes by itself without running event 6.
TEST_F(CallScenario, EntryPreparationFailuresCloseTheDialog) {
  w.user.device = "Missing Modem";
  Open(w.ProviderPop());
  Advance(500);
  EXPECT_EQ(w.messages.Texts(),
            (Texts{"Can not get device information - Missing Modem", "ERROR: Unable to create phonebook entry 1"}));
  EXPECT_EQ(Events(), Texts{"-e0 P100"});
  ExpectClosedWithLocationBack();
}

TEST_F(CallScenario, DialParametersThatCannotBeStoredCloseTheDialog) {
  // Fails a step later than a missing device does: the entry exists, but the login can't be stored
  // with it. Event 1 has not run by then, which is why event 6 directly follows event 0.
  remote.setDialParamsFailure = kRasErrCannotWritePhonebook;
  Open(w.ProviderPop());
  Advance(500);
  EXPECT_EQ(w.messages.Texts(), Texts{"Can not set dial entry params: 624"});
  // Already dialing: the close request reaches Cancel, which runs event 6.
  EXPECT_EQ(Events(), (Texts{"-e0 P100", "-e6"}));
  ExpectClosedWithLocationBack();
}

// The domain needs both conditions, a customer access point and the policy. The three cases leave
// out one at a time; the login name depends on the kind of access point alone, so "c.alice" stays
// when the policy is off.
TEST_F(CallScenario, TheNtDomainGoesOnlyToCustomerAccessPointsWhenThePolicySaysSo) {
  const struct {
    bool customerPop;
    bool useNtDomain;
    const char* domain;
    const char* user;
  } cases[] = {
      {true, true, "CORP", "c.alice"},
      {true, false, "", "c.alice"},
      {false, true, "", "pre.auth/alice@example.net.suf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    w.policy.useNTDomain = c.useNtDomain;
    Open(c.customerPop ? w.CustomerPop() : w.ProviderPop());
    Advance(200);
    RasDialParams stored;
    bool hasPassword = false;
    ASSERT_EQ(w.remote.GetDialParams(kDialEntryName, stored, hasPassword), 0u);
    EXPECT_EQ(stored.domain, c.domain);
    EXPECT_EQ(stored.userName, c.user);
    EXPECT_EQ(w.macros.Find("<Login>")->value, c.user);
    controller->OnCancel();
    ExpectClosedWithLocationBack();
  }
}

// One row for the tunnel test: the two inputs of the rule and whether a tunnel is expected from
// them. A network access point gets the tunnel regardless of useVpnCustPop.
struct VpnCase {
  const char* name;
  bool customerPop;
  bool useVpnCustPop;
  bool vpnStage;
};

TEST_F(CallScenario, TheVpnStageRunsForNetworkAccessPointsAndByTheCustomerRule) {
  const VpnCase cases[] = {
      {"network access point", false, false, true},
      {"customer access point, rule off", true, false, false},
      {"customer access point, rule on", true, true, true},
  };
  w.policy.vpnEnabled = true;
  // Both delays are in seconds and are spent in the clock's Sleep: 2 shows up as 2000 ms before
  // the tunnel is dialled, and 3 as 3000 ms when the call is hung up.
  w.policy.vpnConnectDelay = 2;
  w.policy.vpnDisconnectDelay = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.policy.useVpnCustPop = c.useVpnCustPop;
    w.launcher.started.clear();
    window.statusTexts.clear();
    window.mainTexts.clear();
    w.diagnostics.lines.clear();
    // The clock adds up its sleeps over all three cases, so only the difference belongs to this
    // one.
    const std::uint64_t sleptBefore = w.clock.SleptMs();
    Open(c.customerPop ? w.CustomerPop() : w.ProviderPop());
    // Enough for the link itself to connect. With a tunnel the delay has been slept by now and the
    // tunnel is still being set up, hence the further wait in that branch.
    Advance(1900);
    if (!c.vpnStage) {
      EXPECT_EQ(controller->CallState(), C::kConnected);
      EXPECT_EQ(Events(), (Texts{"-e0 C7", "-e1 c.alice 9, 555 1234", "-e8", "-e2", "-e3", "-e4"}));
      EXPECT_EQ(w.clock.SleptMs(), sleptBefore);
    } else {
      EXPECT_EQ(w.clock.SleptMs(), sleptBefore + 2000);
      EXPECT_NE(std::find(window.mainTexts.begin(), window.mainTexts.end(), "Establishing VPN connection..."),
                window.mainTexts.end());
      Advance(3000);
      EXPECT_EQ(controller->CallState(), C::kConnected);
      EXPECT_NE(controller->VpnConnection(), 0u);
      auto events = Events();
      // Events 0 and 1 carry the access point and login and are checked in the other branch. What
      // remains shows the tunnel's effect: event 3 does not run, and event 4 waits until the
      // tunnel is up.
      events.erase(events.begin(), events.begin() + 2);
      EXPECT_EQ(events, (Texts{"-e8", "-e2", "-e4"}));
      EXPECT_NE(std::find(window.statusTexts.begin(), window.statusTexts.end(),
                          "Authenticating VPN username/password..."),
                window.statusTexts.end());
      for (const char* line : {"alice VPNDOM", "RAS EVENT 5 0 (PPTP)", "RAS EVENT 8192 0 (PPTP)"})
        EXPECT_NE(std::find(w.diagnostics.lines.begin(), w.diagnostics.lines.end(), line),
                  w.diagnostics.lines.end())
            << line;
      // The link and the tunnel on top of it are separate connections, and both have to be gone
      // after the hang-up.
      EXPECT_EQ(LiveConnections(), 2u);
    }
    const std::uint64_t sleptConnected = w.clock.SleptMs();
    controller->OnCancel();
    EXPECT_EQ(w.clock.SleptMs(), sleptConnected + (c.vpnStage ? 3000u : 0u));
    EXPECT_EQ(w.diagnostics.lines.back(), c.vpnStage ? "HangUp - HANDLE onCancel" : "HangUp - onCancel");
    ExpectClosedWithLocationBack();
  }
}

// The counterpart of the tunnel cases: without the policy there is neither a tunnel handle nor a
// delay.
TEST_F(CallScenario, VpnOffGoesStraightToConnected) {
  Connect(w.ProviderPop());
  EXPECT_EQ(controller->VpnConnection(), 0u);
  EXPECT_EQ(w.clock.SleptMs(), 0u);
}

class FailingTunnel : public CallScenario {
 protected:
  static EmulatorConfig Config() {
    EmulatorConfig c = DefaultEmulatorConfig();
    // The tunnel's server accepts the dial and fails it later, so the error reaches the controller
    // as a notification, unlike a refusal by Dial itself.
    c.vpnResults["10.0.0.1"] = 800;
    return c;
  }
  FailingTunnel() : CallScenario(Config()) { w.policy.vpnEnabled = true; }
};

// On both tunnel failure paths event 7 carries the tunnel's error and runs
// while the dial-up link is still up, so that the agent finds the
// connection and records that error.
TEST_F(FailingTunnel, ATunnelNotificationErrorEndsInStateFour) {
  WatchEventSeven();
  Open(w.ProviderPop());
  Advance(5000);
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Dial Error 800"});
  EXPECT_EQ(Events().back(), "-e7 800");
  // The dial-up link and the failed tunnel's handle are both still listed.
  EXPECT_EQ(liveAtEventSeven, std::vector<std::size_t>{2});
  EXPECT_EQ(window.mainText, "Unable to connect to the specified numbers.");
  // The link served only to carry the tunnel, so it is hung up as well once event 7's action has
  // finished.
  EXPECT_EQ(LiveConnections(), 0u);
  controller->OnCancel();
  ExpectClosedWithLocationBack();
}

TEST_F(CallScenario, ATunnelDialRefusedAtOnceEndsInStateFourAndTheFailureStaysOnScreen) {
  w.policy.vpnEnabled = true;
  remote.dialFailures[kVpnEntryName] = kRasErrCannotFindPhonebookEntry;
  WatchEventSeven();
  Open(w.ProviderPop());
  Advance(4000);
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 623 : ERROR_CANNOT_FIND_PHONEBOOK_ENTRY"});
  EXPECT_EQ(w.messages.shown.at(0).explanation, "") << "no plain line for an error a traveller never meets";
  EXPECT_EQ(window.errorAdviceText, "");
  EXPECT_EQ(Events().back(), "-e7 623");
  // One connection, against two when the error comes by notification: a tunnel refused at once
  // never got a handle, so only the link is listed.
  EXPECT_EQ(liveAtEventSeven, std::vector<std::size_t>{1});
  EXPECT_EQ(window.mainText, "Unable to connect to the specified numbers.");
  EXPECT_EQ(LiveConnections(), 0u);
}

// Once Dial has returned, the call's own copy of the password is gone: the
// agent that event 7 starts right after a refused dial (of the line or of
// the tunnel) finds the parameters handed to Dial without it.
TEST_F(CallScenario, TheDialParametersLoseThePasswordOnceDialReturns) {
  const struct {
    const char* refusedEntry;
    // What Dial has to be given, in order. With the line refused the tunnel is not reached, so one
    // password is expected; with the tunnel refused the line's comes before it.
    std::vector<std::string> dialled;
  } cases[] = {
      {kDialEntryName, {"s3cret"}},
      {kVpnEntryName, {"s3cret", "vpn-s3cret"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusedEntry);
    w.policy.vpnEnabled = true;
    remote.dialFailures = {{c.refusedEntry, kRasErrPortNotAvailable}};
    remote.dialledPasswords.clear();
    std::vector<std::string> passwordsAtEventSeven;
    // Reads the controller's own parameters through the pointer kept by the last Dial. This works
    // only because event 7 is waited for, so the code that owns them has not returned yet.
    w.launcher.onWait = [&](ProcessLauncher::ProcessId) { passwordsAtEventSeven.push_back(remote.lastDial->password); };
    Open(w.ProviderPop());
    Advance(4000);
    ASSERT_EQ(controller->CallState(), C::kFailed);
    EXPECT_EQ(remote.dialledPasswords, c.dialled);
    EXPECT_EQ(passwordsAtEventSeven, std::vector<std::string>{""});
    // The hook refers to locals of this round, so the call is ended and the hook removed before
    // they go out of scope.
    controller.reset();
    w.launcher.onWait = nullptr;
  }
}

// The elapsed times follow the monotonic clock: the wall clock set back an
// hour (or on a day) during the call moves neither.
TEST_F(LongDial, TheDialingSecondsIgnoreTheWallClock) {
  Open(w.ProviderPop());
  Advance(3000);
  // The wall clock counts 10,000,000 units to the second, so an hour is 3600 times that. The dial
  // has run 3 seconds and runs 1 more, and has to show 04 in spite of the jump.
  w.clock.Set(w.clock.Now() - 3600ull * 10000000);
  Advance(1000);
  EXPECT_EQ(window.mainText, "Dialing San Jose...\n 9, 555 1234...\n(04 seconds...)");

  controller.reset();
}

TEST_F(CallScenario, TheDurationIgnoresTheWallClock) {
  Connect(w.ProviderPop());
  Advance(2000);
  w.clock.Set(w.clock.Now() - 3600ull * 10000000);
  Advance(1000);
  w.clock.Set(w.clock.Now() + 86400ull * 10000000);
  Advance(1000);
  // Ticks over 2, 1 and 1 seconds add up to 4, although the wall clock went an hour back and then
  // a day forward in between.
  EXPECT_EQ(window.statusText, "Duration: 00:00:04");
}

// A script outside the allowed folder does not stop the call. The notice goes to the status line
// and the diagnostics, and the entry is written without a script.
TEST_F(CallScenario, AScriptThatIsNotUsedIsShownInTheStatusLine) {
  Open(w.Pop({.POP = "S1", .CITY = "Lyon", .SCRIPT = "sub\\login.scp", .MEDIA = "MODEM", .fromPhonebook = 1}));
  const std::string notice = "Script \"sub\\login.scp\" not used: it must be a file of \\Program Files\\Nomra\\";
  EXPECT_NE(std::find(window.statusTexts.begin(), window.statusTexts.end(), notice), window.statusTexts.end());
  EXPECT_NE(std::find(w.diagnostics.lines.begin(), w.diagnostics.lines.end(), notice), w.diagnostics.lines.end());
  EXPECT_EQ(w.Entry(kDialEntryName).script, "");
}

struct DroppedLink : NumberRuleCall {
  // Result 0 lets the call connect, and the link drops 3 seconds later.
  DroppedLink() : NumberRuleCall(WithRule(0, 3)) {}
};

TEST_F(DroppedLink, TheTerminatedCallRunsEventFiveOnce) {
  Connect(w.ProviderPop());
  Advance(6000);
  EXPECT_EQ(controller->CallState(), C::kTerminated);
  EXPECT_EQ(window.mainText, "The connection was terminated.");
  EXPECT_EQ(window.statusText, "");
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_FALSE(timers.IsRunning(C::kDurationTimer));
  EXPECT_EQ(window.cancelCaption, "Cancel");
  EXPECT_TRUE(w.messages.shown.empty());
  // The event for the end of the connection ran when the link dropped. Cancel now only closes the
  // window, so the count stays at one and the end is not put down to the user.
  controller->OnCancel();
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_FALSE(controller->UserEnded());
  ExpectClosedWithLocationBack();
}

// The question's box still runs the window's timers and messages: a call
// that ends while it is open is not ended a second time by the Yes.
TEST_F(DroppedLink, ACallEndedWhileTheQuestionIsOpenIsNotEndedAgainByTheYes) {
  // Each of these runs from inside the message box, that is, while OnCancel is still waiting for
  // its answer. The controller must look at the call's state again after the box returns.
  const auto dropTheLink = [this] { Advance(6000); };
  const auto askToEndIdle = [this] { port.Send({C::kAskDisconnectMessage, 0xFFFFFFFFu, C::kIdle}); };
  const struct {
    const char* name;
    std::function<void()> whileAsked;
    int state;
    int eventFive;  // the runs of event 5 the call's own end made
    const char* mainText;
  } cases[] = {
      {"the link drops", dropTheLink, C::kTerminated, 1, "The connection was terminated."},
      {"an outside request ends the call", askToEndIdle, C::kIdle, 0, "Your connection was ended because it was idle."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(w.ProviderPop());
    const std::size_t eventsBefore = Events().size();
    w.messages.shown.clear();
    // The hook stands in for the box's own message loop and is removed again right after the
    // question, since it refers to this round's case.
    w.messages.onShow = [&](std::string_view) { c.whileAsked(); };
    controller->OnCancel();  // Disconnect, answered Yes
    w.messages.onShow = nullptr;
    EXPECT_EQ(w.messages.Texts(), Texts{"Do you really want to disconnect?"});
    EXPECT_EQ(EventCount(5), c.eventFive);
    EXPECT_EQ(Events().size(), eventsBefore + static_cast<std::size_t>(c.eventFive));
    EXPECT_FALSE(controller->UserEnded());
    EXPECT_EQ(controller->CallState(), c.state);
    EXPECT_EQ(window.mainText, c.mainText);
    // The Yes came too late to end anything, so the window stays open with the reason for the end
    // on show.
    EXPECT_EQ(window.endResult, 0);
    controller->OnCancel();  // the end stays on screen until the user closes it
    EXPECT_EQ(Events().size(), eventsBefore + static_cast<std::size_t>(c.eventFive));
    EXPECT_FALSE(controller->UserEnded());
    ExpectClosedWithLocationBack();
    // EventCount looks at the whole record, and the expected count for event 5 is per case.
    w.launcher.started.clear();
  }
}

TEST_F(CallScenario, DialAnotherWhileConnectedAsksAndEndsInStateFive) {
  Connect(w.ProviderPop());
  // The first request is refused and must change nothing; the second goes through. Unlike
  // Disconnect, this path sets the terminated state and does not mark the call as ended by the
  // user.
  w.messages.answers = {MessageAnswer::No, MessageAnswer::Yes};
  controller->OnDialAnother();
  EXPECT_EQ(window.endResult, 0);
  controller->OnDialAnother();
  EXPECT_EQ(controller->CallState(), C::kTerminated);
  EXPECT_FALSE(controller->UserEnded());
  EXPECT_EQ(EventCount(5), 1);
  ExpectClosedWithLocationBack();
}

TEST_F(CallScenario, OutsideRequestsSetTheirStateAndCancelAfterThemRunsNoEvent) {
  const struct {
    int state;
    const char* text;
  } cases[] = {
      {4, "Unable to connect to the specified numbers."},
      {5, "The connection was terminated."},
      {7, "Connection limit of 30 minutes exceeded."},
      {8, "Your connection was ended because it was idle."},
      {42, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Connect(w.ProviderPop());
    const std::size_t events = Events().size();
    port.Send({C::kAskDisconnectMessage, 0xFFFFFFFFu, c.state});
    EXPECT_EQ(controller->CallState(), c.state);
    EXPECT_EQ(LiveConnections(), 0u);
    // Lets three seconds pass, so that a duration timer left running would overwrite the empty
    // status text.
    Advance(3000);
    EXPECT_EQ(window.mainText, c.text);
    EXPECT_EQ(window.statusText, "");
    if (c.state == 42) {
      EXPECT_EQ(window.cancelCaption, "Disconnect");
      w.messages.answers = {};
    }
    controller->OnCancel();
    EXPECT_EQ(Events().size(), events);
    EXPECT_EQ(controller->UserEnded(), c.state == 42);
    ExpectClosedWithLocationBack();
  }
}

// The message's first value chooses the meaning: 0xFFFFFFFF ends the call at once in the state
// given by the second, while 0 acts like the OK button. While connected that asks the user first
// and runs event 5.
TEST_F(CallScenario, OutsideRequestWordZeroIsTheOkCommand) {
  Connect(w.ProviderPop());
  port.Send({C::kAskDisconnectMessage, 0, 0});
  EXPECT_EQ(w.messages.Texts(), Texts{"Do you really want to disconnect?"});
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_EQ(controller->CallState(), C::kTerminated);
  ExpectClosedWithLocationBack();

  // Not connected: the dialog ends with OK, and the location still comes back.
  Open(w.ProviderPop());
  Advance(300);
  port.Send({C::kAskDisconnectMessage, 0, 0});
  EXPECT_EQ(EventCount(6), 0);
  controller.reset();
  ExpectClosedWithLocationBack(kDialogResultOk);
  port.Send({C::kAskDisconnectMessage, 7, 0});
}

// A signal to the program ends the call without a question: event 5 while
// connected, 6 while dialing, none once the call has ended of itself.
TEST_F(CallScenario, TheProgramsEndEndsTheCallAsDisconnectOrCancelWithoutAsking) {
  const struct {
    // Brings a call to the point where the program's end arrives. The last row ends the call
    // beforehand, so neither event may follow.
    const char* name;
    std::function<void()> reach;
    int eventFive, eventSix;
  } cases[] = {
      {"connected", [this] { Connect(w.ProviderPop()); }, 1, 0},
      {"dialing",
       [this] {
         Open(w.ProviderPop());
         Advance(300);
       },
       0, 1},
      {"ended idle",
       [this] {
         Connect(w.ProviderPop());
         port.Send({C::kAskDisconnectMessage, 0xFFFFFFFFu, C::kIdle});
       },
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.launcher.started.clear();
    w.messages.shown.clear();
    c.reach();
    // Counted after the call has reached its starting point, so that only events run by
    // OnProgramEnd itself are compared.
    const int fiveBefore = EventCount(5), sixBefore = EventCount(6);
    controller->OnProgramEnd();
    EXPECT_TRUE(w.messages.shown.empty());
    EXPECT_EQ(EventCount(5) - fiveBefore, c.eventFive);
    EXPECT_EQ(EventCount(6) - sixBefore, c.eventSix);
    EXPECT_TRUE(controller->EndsProgram());
    ExpectClosedWithLocationBack();
    controller->OnProgramEnd();  // the window is gone: nothing more
    EXPECT_EQ(EventCount(5) - fiveBefore, c.eventFive);
    EXPECT_EQ(EventCount(6) - sixBefore, c.eventSix);
  }
}

// The signal comes while "Do you really want to disconnect?" is open: the
// Yes that follows finds the call ended and runs event 5 no second time.
TEST_F(CallScenario, TheProgramsEndWhileTheQuestionIsOpenEndsTheCallOnce) {
  Connect(w.ProviderPop());
  // Calls into the controller again while its OnCancel is waiting in the box. By the time the Yes
  // is handled, the window has already been closed.
  w.messages.onShow = [this](std::string_view) { controller->OnProgramEnd(); };
  controller->OnCancel();  // Disconnect, answered Yes
  w.messages.onShow = nullptr;
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_TRUE(controller->EndsProgram());
  ExpectClosedWithLocationBack();
}

// Each attempt's log line carries its call's own log, taken once the call
// is hung up, so that the link's last messages are in it; a dial refused at
// once has none.
TEST_F(CallScenario, EachLoggedAttemptCarriesItsCallsTranscript) {
  std::vector<CallLogEntry> logged;
  context.onCallLogged = [&](const CallLogEntry& e) { logged.push_back(e); };
  Connect(w.ProviderPop());
  // Read while the call is up, for the transcript names the handle and the call is about to be
  // hung up.
  const RasConnHandle handle = controller->DialConnection();
  controller->OnProgramEnd();
  // The dial fails inside Open, before any call exists. Its log entry is written all the same, as
  // "failed" and with an empty transcript.
  remote.dialFailures[kDialEntryName] = 633;
  Open(w.ProviderPop());
  controller->OnCancel();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].transcript, "> ATDT for " + std::to_string(handle) + " (hung up)\n");
  EXPECT_EQ(logged[1].result, "failed");
  EXPECT_EQ(logged[1].transcript, "");

  // Through a tunnel: the link's log, then the tunnel's.
  remote.dialFailures.clear();
  w.policy.vpnEnabled = true;
  Open(w.ProviderPop());
  Advance(3000);
  ASSERT_NE(controller->VpnConnection(), 0u);
  const std::string link = std::to_string(controller->DialConnection());
  const std::string tunnel = std::to_string(controller->VpnConnection());
  controller->OnProgramEnd();
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[2].transcript,
            "> ATDT for " + link + " (hung up)\n-- the tunnel\n> ATDT for " + tunnel + " (hung up)\n");
}

TEST_F(CallScenario, TheCloseRequestWhileDialingIsTheCancelCommand) {
  Open(w.ProviderPop());
  Advance(300);
  port.Send({C::kCloseMessage, 0, 0});
  EXPECT_EQ(Events().back(), "-e6");
  ExpectClosedWithLocationBack();
  // The window is gone: nothing reaches the call any more.
  port.Send({C::kAskDisconnectMessage, 0xFFFFFFFFu, 7});
  EXPECT_EQ(controller->CallState(), C::kTerminated);
}

// The world, and with it the state of the run, outlives the controller. Deleting the tunnel entry
// between two calls makes a rebuild visible: the entry stays missing, so the second call did not
// build it again.
TEST_F(CallScenario, TheTunnelEntryIsBuiltOnTheFirstDialOfTheRunOnly) {
  w.policy.vpnEnabled = true;
  Open(w.CustomerPop());
  Advance(200);
  controller->OnCancel();
  ASSERT_EQ(w.remote.DeleteEntry(kVpnEntryName), 0u);
  Open(w.CustomerPop());
  Advance(200);
  // Called for its side effect: the lookup leaves its result code in entryResult.
  w.Entry(kVpnEntryName);
  EXPECT_EQ(w.entryResult, kRasErrCannotFindPhonebookEntry);
}

TEST_F(CallScenario, WithoutAGivenDialStringTheNumberIsComposedFromTheUsersLocation) {
  dialing_testing::DialingWorld dialing;
  // The same as the fixture's context except for the root and the phonebook, which come from the
  // dialing world. The controller needs both to compose a number when it is given none.
  ConnectionContext composing{*w.hive, remote, w.telephony, w.messages, w.customer, w.policy, w.user,
                              w.devices, w.run, w.macros, w.launcher, w.waitCursor, w.clock, w.diagnostics,
                              dialing.Root(), &dialing.Book(), 0};
  w.user.location.fromCountryCode = "US";
  w.user.location.fromAreaCode = "212";
  w.user.location.access = "9";
  w.user.location.callWaiting = "*70";
  pops = {&w.ProviderPop()};
  controller = std::make_unique<C>(composing, window, timers, port, "", pops);
  controller->OnInitDialog();
  Advance(200);
  EXPECT_EQ(controller->Call().dialString, "9, *70 1 408 5551234");
  EXPECT_EQ(w.macros.Find("<DialString>")->value, "9, *70 1 408 5551234");
  EXPECT_EQ(w.macros.Find("<SqmDialString>")->value, "9, *70 1 408 5551234");
  EXPECT_EQ(w.macros.Find("<ModemPhone>")->value, "408/5551234");
  // The composed "9, *70 1 408 5551234" loses its blanks in the entry. The macros keep them.
  EXPECT_EQ(w.Entry(kDialEntryName).localPhoneNumber, "9,*7014085551234");
  // The controller belongs to the fixture, but this context and its phonebook are locals of the
  // test. It has to go before they do.
  controller.reset();
}

// The line must be dialled as the main form shows the dial string, blanks
// removed, in every way the composition builds it.
TEST_F(CallScenario, TheLineIsDialledAsTheFormShowsTheDialString) {
  // One composition: the access point, where the user is, the prefixes and the call type, with the
  // digits expected on the line. From the US to Paris, for instance, "9," and "*70," are followed
  // by 011, 33, 1 and 23456789.
  struct Case {
    const char* name;
    dialing_testing::PopValues pop;
    const char* fromCountry;
    const char* fromArea;
    const char* access;
    const char* callWaiting;
    int callType;
    const char* dialled;
  };
  const Case cases[] = {
      {"long distance", {"US", "Boston", "617", "5550100"}, "US", "212", "9", "*70,", 0, "9,*70,16175550100"},
      {"same area", {"US", "New York", "212", "5551234"}, "US", "212", "9", "", 0, "9,5551234"},
      {"no prefix, no code", {"US", "Boston", "617", "5550100"}, "US", "212", "", "", 0, "16175550100"},
      {"code without its comma", {"US", "Boston", "617", "5550100"}, "US", "212", "", "*70", 0, "*7016175550100"},
      {"prefix with blanks", {"US", "Boston", "617", "5550100"}, "US", "212", " 9 ", "*70,", 0, "9,*70,16175550100"},
      {"international", {"FR", "Paris", "1", "23456789"}, "US", "212", "9", "*70,", 0, "9,*70,01133123456789"},
      {"PHS access point", {"JP", "Tokyo PHS", "70", "12345678"}, "JP", "3", "9", "*70,", 0, "07012345678"},
      {"empty number part", {"US", "New York", "212", "5551234"}, "US", "212", "9", "*70,", 5, "9,*70,"},
  };
  dialing_testing::DialingWorld dialing;
  ConnectionContext composing{*w.hive, remote, w.telephony, w.messages, w.customer, w.policy, w.user,
                              w.devices, w.run, w.macros, w.launcher, w.waitCursor, w.clock, w.diagnostics,
                              dialing.Root(), &dialing.Book(), 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.user.location.fromCountryCode = c.fromCountry;
    w.user.location.fromAreaCode = c.fromArea;
    w.user.location.access = c.access;
    w.user.location.callWaiting = c.callWaiting;
    w.user.location.callType = c.callType;
    const PopRecord& pop = dialing.Pop(c.pop);
    // What the main form shows, and the number part it hands to the call.
    DialRules formRules(dialing.Book(), dialing.Root(), w.messages);
    formRules.SetLocation(c.fromCountry, c.fromArea);
    std::string numberPart;
    // Returns the string for display and fills numberPart with what is handed to the call. The
    // controller adds the prefix and the call-waiting code itself, so both ways have to arrive at
    // the same digits.
    std::string shown = formRules.ComposeDialString(pop, c.access, c.callType, c.callWaiting, numberPart);
    std::erase(shown, ' ');

    pops = {&pop};
    controller = std::make_unique<C>(composing, window, timers, port, numberPart, pops);
    controller->OnInitDialog();
    Advance(200);
    std::vector<EmulatedRemoteAccess::ConnectionInfo> calls = w.remote.Connections();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dialled, c.dialled);
    // The first comparison pins the digits, and this one ties them to the form, so the two ways of
    // composing can't drift apart together with only one expectation changed.
    EXPECT_EQ(calls[0].dialled, shown);
    // Ends the call before the next round, which expects to find exactly one connection and
    // changes the location settings the call was built from.
    controller.reset();
    EXPECT_EQ(w.LocationValue(), EarlierLocation()) << "the user's location is back after the call";
  }
}

// Calls with "SmartRedial" on, over a small phonebook of Boston's access
// points: US1 is busy, US4 refuses the login, US5 drops after 3 seconds;
// the others connect. Every number is dialled as composed for Boston.
class SmartRedial : public CallScenario {
 protected:
  static EmulatorConfig Config() {
    EmulatorConfig c = DefaultEmulatorConfig();
    EmulatorConfig::NumberRule busy, refused, drops;
    busy.digits = "5550101";
    busy.result = kRasErrLineBusy;
    refused.digits = "5550104";
    refused.result = kRasErrAuthenticationFailure;
    drops.digits = "5550105";
    drops.dropAfterSeconds = 3;
    c.numbers = {busy, refused, drops};
    return c;
  }
  SmartRedial() : CallScenario(Config()) {
    // The dialing rules for the United States, with an empty area code table. The location below
    // is area 617, so Boston's numbers go out as the bare seven digits that the rules above match.
    w.dir.Write("Program Files/Nomra/cedr_country.txt", "United States,1,1,G,1FG,011EFG,*FG\n");
    w.dir.Write("Program Files/Nomra/cedr_areacode.txt", "");
    w.dir.Write("Program Files/Nomra/cecountry.txt", "US,1,United States,0\n");
    std::string rows = "#VER 1\n";
    for (int i = 1; i <= 5; ++i)
      rows += testing::PopRow("US" + std::to_string(i), {{4, "555010" + std::to_string(i)}, {26, "MODEM"}});
    // An access point in another city, there to show that the plan does not leave the city of the
    // one selected.
    rows += testing::PopRow("NY1", {{1, "NY"}, {2, "New York"}, {3, "212"}, {26, "MODEM"}});
    w.dir.Write("Program Files/Nomra/cepbook.txt", rows);
    EXPECT_EQ(book.ReadPopFile(w.root.Map("\\Program Files\\Nomra\\cepbook.txt")), 0);
    book.LoadCountryList(w.root.Map("\\Program Files\\Nomra\\cecountry.txt"), "US");
    EXPECT_EQ(book.Pops().size(), 6u);
    context.phonebook = &book;
    w.user.location.fromCountryCode = "US";
    w.user.location.fromAreaCode = "617";
    w.user.smartRedial = true;
    // Two redials after the first dial make three attempts in all, the "of 3" in the texts.
    w.user.redialAttempts = 2;
    w.user.pauseBetweenDial = 3;
    // A second action for event 0, next to the fixture's own. It records the redial counter with
    // the access point, and its "-r" tag keeps it out of EventCount.
    auto a = std::make_unique<EventAction>();
    a->eventNumber = 0;
    a->commandLine = "agent -r<AutoRedial> <PopID>";
    w.user.Actions().List(0)->Append(std::move(a));
    // Turns each finished attempt into a short text: access point, error code and, if another
    // attempt follows, " again". A busy US1 becomes "US1 676 again".
    context.onAttemptEnded = [this](const DialAttemptOutcome& o) {
      outcomes.push_back(std::string(o.pop->POP()) + " " + std::to_string(o.error) + (o.redialled ? " again" : ""));
    };
  }
  // The result points into the phonebook, so the book must not be loaded again while a call uses
  // it. An unknown name throws, which ends the test at once.
  const PopRecord& P(const char* id) {
    for (const PopRecord& p : book.Pops())
      if (p.POP() == id) return p;
    throw std::runtime_error(id);
  }
  // Like Open, but with several access points and an empty dial string, so that each attempt
  // composes the number of the access point it dials.
  void OpenSelected(std::vector<const PopRecord*> selected) {
    controller.reset();
    window = RecordingConnectionWindow();
    pops = std::move(selected);
    controller = std::make_unique<C>(context, window, timers, port, "", pops);
    window.onEnd = [this](int) { controller->OnWindowDestroyed(); };
    controller->OnInitDialog();
    Advance(0);
  }
  // The access points dialled, in order, with the attempt's "<AutoRedial>".
  Texts Dialled() const {
    Texts r;
    for (const auto& e : Events())
      if (e.starts_with("-r")) r.push_back(e.substr(2));
    return r;
  }
  bool Shown(const Texts& texts, const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  Phonebook book;
  Texts outcomes;
};

TEST_F(SmartRedial, ABusyAccessPointIsFollowedByTheNextSelectedOneAfterThePause) {
  OpenSelected({&P("US1"), &P("US2")});
  Advance(1000);
  EXPECT_EQ(Events().back(), "-e7 676");
  EXPECT_TRUE(controller->Pausing());
  EXPECT_TRUE(w.messages.shown.empty()) << "no box between attempts";
  EXPECT_EQ(window.statusText, "Ras Error 676 : ERROR_LINE_BUSY");
  EXPECT_EQ(window.attemptText, "Next attempt in 3 seconds: attempt 2 of 3, Boston (US2)");
  EXPECT_EQ(LiveConnections(), 1u) << "the failed call stays listed for the agent's report";
  Advance(1000);
  EXPECT_EQ(window.attemptText, "Next attempt in 2 seconds: attempt 2 of 3, Boston (US2)");
  // Covers the two seconds of pause that are left and the whole second dial.
  Advance(4000);

  EXPECT_EQ(controller->CallState(), C::kConnected);
  EXPECT_EQ(Dialled(), (Texts{"0 US1", "1 US2"}));
  EXPECT_EQ(EventCount(0), 2);
  EXPECT_EQ(EventCount(1), 2);
  EXPECT_EQ(EventCount(7), 1);
  EXPECT_EQ(window.mainText, "Connected to Boston  5550102");
  EXPECT_TRUE(Shown(window.attemptTexts, "Attempt 1 of 3, Boston (US1)"));
  EXPECT_EQ(window.attemptText, "Attempt 2 of 3, Boston (US2)");
  EXPECT_EQ(outcomes, (Texts{"US1 676 again", "US2 0"}));
  EXPECT_EQ(w.remote.Connections().at(0).dialled, "5550102");
  EXPECT_TRUE(w.messages.shown.empty());
}

// The setting off must leave the single dial exactly as it is elsewhere: a box with the error, the
// dialing state kept, and neither a plan nor texts about attempts.
TEST_F(SmartRedial, OffACallDialsTheFirstAccessPointOnceAsBefore) {
  w.user.smartRedial = false;
  w.user.dialTimeout = 1;
  OpenSelected({&P("US1"), &P("US2")});
  Advance(12000);
  EXPECT_EQ(Dialled(), Texts{"0 US1"});
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 676 : ERROR_LINE_BUSY"});
  EXPECT_EQ(controller->CallState(), C::kDialing);
  EXPECT_TRUE(window.attemptTexts.empty());
  EXPECT_EQ(controller->Plan(), nullptr);

  OpenSelected({&P("US2")});  // "DialTimeout" bounds nothing without SmartRedial
  Advance(3000);
  EXPECT_EQ(controller->CallState(), C::kConnected);
}

// A wrong password would fail at the other access point as well, so the error is shown at once
// although US2 is selected and attempts are left.
TEST_F(SmartRedial, ARefusedLoginIsNeverRedialled) {
  OpenSelected({&P("US4"), &P("US2")});
  Advance(12000);
  EXPECT_EQ(Dialled(), Texts{"0 US4"});
  EXPECT_EQ(w.messages.Texts(), Texts{kAccessDeniedText});
  EXPECT_EQ(Events().back(), "-e7 691");
  EXPECT_FALSE(controller->Pausing());
  EXPECT_EQ(outcomes, Texts{"US4 691"});
}

TEST_F(SmartRedial, CancelDuringThePauseStopsAtOnce) {
  OpenSelected({&P("US1"), &P("US2")});
  Advance(1500);
  ASSERT_TRUE(controller->Pausing());
  controller->OnCancel();
  EXPECT_EQ(Events().back(), "-e6");
  ExpectClosedWithLocationBack();
  EXPECT_FALSE(timers.IsRunning(C::kRedialTimer));
  // Far longer than the pause of 3 seconds, so a redial that had survived the Cancel would show up
  // in the list.
  Advance(10000);
  EXPECT_EQ(Dialled(), Texts{"0 US1"});
}

TEST_F(SmartRedial, WhenEveryAttemptFailsTheCallEndsUnableToConnect) {
  // No pause, so all three attempts fit into the six seconds. Event 7 runs after each of them, but
  // the box appears only after the last.
  w.user.pauseBetweenDial = 0;
  OpenSelected({&P("US1")});
  Advance(6000);
  EXPECT_EQ(Dialled(), (Texts{"0 US1", "1 US1", "2 US1"}));
  EXPECT_EQ(EventCount(7), 3);
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 676 : ERROR_LINE_BUSY"});
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(window.mainText, "Unable to connect to the specified numbers.");
  EXPECT_EQ(LiveConnections(), 0u);
}

TEST_F(SmartRedial, QualityFiguresOrderTheOtherAccessPointsOfTheCity) {
  // NY1 is listed too, yet stays out of the order because it lies in another city. US3 overtakes
  // US2, US4 and US5 follow without figures of their own, and the selected US1 keeps the first
  // place.
  w.dir.Write("Program Files/Nomra/quality.txt", "#quality 1\nUS2,40,60,30\nUS3,40,95,25\nNY1,40,100,1\n");
  w.user.redialAttempts = 1;
  OpenSelected({&P("US1")});
  Advance(8000);
  EXPECT_EQ(Dialled(), (Texts{"0 US1", "1 US3"}));
  EXPECT_EQ(controller->CallState(), C::kConnected);
  ASSERT_NE(controller->Plan(), nullptr);
  Texts order;
  for (const PopRecord* p : controller->Plan()->Order()) order.emplace_back(p->POP());
  EXPECT_EQ(order, (Texts{"US1", "US3", "US2", "US4", "US5"}));
}

TEST_F(SmartRedial, TheDialTimeoutEndsAnAttempt) {
  // One second is too short for a dial that would otherwise connect. Both attempts end with 638,
  // and only the second, having none after it, shows the box.
  w.user.dialTimeout = 1;
  w.user.redialAttempts = 1;
  w.user.pauseBetweenDial = 1;
  OpenSelected({&P("US2")});
  Advance(6000);
  EXPECT_EQ(Dialled(), (Texts{"0 US2", "1 US2"}));
  EXPECT_EQ(EventCount(7), 2);
  EXPECT_EQ(Events().back(), "-e7 638");
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 638 : ERROR_REQUEST_TIMEOUT"});
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(LiveConnections(), 0u);
}

TEST_F(SmartRedial, ADroppedLinkIsDialledAgain) {
  OpenSelected({&P("US5"), &P("US2")});
  Advance(3000);
  ASSERT_EQ(controller->CallState(), C::kConnected);
  Advance(4000);
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_TRUE(Shown(window.mainTexts, "The connection was terminated."));
  EXPECT_TRUE(Shown(window.attemptTexts, "Reconnecting in 3 seconds: attempt 1 of 3, Boston (US5)"));
  Advance(6000);
  // The same access point is dialled again, not the next one selected. The attempts shown to the
  // user start over at 1 of 3, while the macro already says 1 because this is a redial.
  EXPECT_EQ(Dialled(), (Texts{"0 US5", "1 US5"}));
  EXPECT_TRUE(Shown(window.attemptTexts, "Reconnecting: attempt 1 of 3, Boston (US5)"));
  EXPECT_EQ(controller->CallState(), C::kConnected);
  EXPECT_EQ(window.mainText, "Connected to Boston  5550105");
}

TEST_F(SmartRedial, ADroppedLinkStaysDownWhenTheUserTurnedReconnectOff) {
  w.user.reconnectAfterDrop = false;
  OpenSelected({&P("US5"), &P("US2")});
  Advance(3000);
  ASSERT_EQ(controller->CallState(), C::kConnected);
  // Long enough for the drop, the pause and a new dial, so the single entry shows that none was
  // started.
  Advance(10000);
  EXPECT_EQ(Dialled(), (Texts{"0 US5"}));
  EXPECT_EQ(controller->CallState(), C::kTerminated);
  EXPECT_EQ(window.mainText, "The connection was terminated.");
}

// Calls on a mobile line: two plans of one operator, the first with the
// operator's login, the user's dial prefix and call-waiting code set.
class MobileCall : public CallScenario {
 protected:
  // Neither plan allows for the user's prefix and call-waiting code, so setting both makes it
  // visible if they leak into the mobile number.
  MobileCall() {
    MobileApn internet;
    internet.apn = "internet.telco";
    internet.username = "telco";
    internet.password = "web";
    MobileApn fast;
    fast.apn = "fast.telco";
    book.Assign({MobilePlan{"de", "Telco", "26201", internet, false}, MobilePlan{"de", "Telco", "26201", fast, false}});
    context.mobilePlans = &book;
    w.user.simPin = "1234";
    w.user.location.access = "9,";
    w.user.location.callWaiting = "*70,";
    w.user.pauseBetweenDial = 0;
  }
  const PopRecord& Plan(std::size_t i) { return book.Pops().at(i); }
  void Redialling() {
    w.user.smartRedial = true;
    w.user.reconnectAfterDrop = true;
    w.user.redialAttempts = 2;
  }
  // The PIN of each dial of the line, in order. A dial sent without one gives an empty string, so
  // withheld PINs can be told from dials that were not made.
  std::vector<std::string> Pins() const {
    std::vector<std::string> pins;
    for (const RasDialParams& d : remote.dials) pins.push_back(d.mobile.pin);
    return pins;
  }

  MobilePlanBook book;
};

TEST_F(MobileCall, TheDialCarriesThePlansApnThePinAndRoamingAndLogsInAsTheOperator) {
  for (bool roaming : {true, false}) {
    SCOPED_TRACE(roaming);
    w.user.allowRoaming = roaming;
    remote.dials.clear();
    w.launcher.started.clear();
    // The dial string matters for the PIN search below: the fixture's default contains 1234 itself
    // and would be found there.
    Open(Plan(0), "*99#");
    Advance(2000);
    ASSERT_EQ(controller->CallState(), C::kConnected);
    ASSERT_EQ(remote.dials.size(), 1u);
    const RasDialParams& d = remote.dials[0];
    // The service gets the operator's login, while the event line further down keeps the user's.
    // The two are meant to differ.
    EXPECT_EQ(d.userName, "telco");
    EXPECT_EQ(d.password, "web");
    EXPECT_EQ(d.domain, "");
    EXPECT_EQ(d.mobile, (RasMobileDial{"internet.telco", "1234", roaming}));
    // The PIN goes to the dial alone: no macro, event line, diagnostic or text has it.
    std::string seen;
    for (std::size_t i = 0; i < w.macros.Count(); ++i) seen += w.macros.At(i).value + "\n";
    for (const auto* lines : {&w.diagnostics.lines, &window.statusTexts, &window.mainTexts})
      for (const std::string& line : *lines) seen += line + "\n";
    for (const std::string& line : Events()) seen += line + "\n";
    EXPECT_EQ(seen.find("1234"), std::string::npos) << seen;
    // Events, macros and the entry are a phonebook access point's, with the user's login.
    EXPECT_EQ(Events().at(0), "-e0 26201:internet.telco");
    EXPECT_EQ(Events().at(1), "-e1 auth/alice@example.net *99#");
    EXPECT_EQ(w.Entry(kDialEntryName).localPhoneNumber, "*99#");
    EXPECT_EQ(w.remote.Connections().at(0).dialled, "*99#") << "neither prefix nor call-waiting code";
    EXPECT_EQ(window.mainText, "Connected to Telco *99#");
    controller.reset();
    EXPECT_EQ(w.LocationValue(), EarlierLocation());
  }

  // A phonebook's access point carries nothing of a mobile line.
  remote.dials.clear();
  remote.mobileStatusReads = 0;
  window.mobileStatusSets = 0;
  Open(w.ProviderPop());
  Advance(2000);
  ASSERT_EQ(remote.dials.size(), 1u);
  EXPECT_EQ(remote.dials[0].mobile, RasMobileDial{});
  EXPECT_EQ(remote.dials[0].userName, "pre.auth/alice@example.net.suf");
  EXPECT_EQ(remote.dials[0].password, "s3cret");
  EXPECT_EQ(window.mobileStatusSets, 0);
  EXPECT_EQ(remote.mobileStatusReads, 0);
}

// The SIM's tries are the user's: a PIN the SIM refused ends the call with
// SmartRedial and reconnect on, and no later dial of the run sends it; a new
// PIN is sent.
TEST_F(MobileCall, ARefusedPinIsNeverSentAgain) {
  Redialling();
  const struct {
    const char* how;
    bool atOnce;
  } cases[] = {{"refused by Dial", true}, {"refused by a notification", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The run remembers a refused PIN from one call to the next. Without clearing it, the second
    // case would start by withholding 1234.
    w.run.refusedSimPin.Clear();
    w.user.simPin = "1234";
    remote.dials.clear();
    w.messages.shown.clear();
    w.launcher.started.clear();
    EmulatorConfig::NumberRule refused;
    refused.digits = "99";
    refused.result = kRasErrSimPinWrong;
    refused.failAt = kRascsOpenPort;
    w.emulatorConfig.numbers = {refused};
    // Refuses in Dial itself, so the number rule set above does not come into play. In the other
    // case the queue is empty and the rule reports the error by notification.
    if (c.atOnce) remote.answers = {kRasErrSimPinWrong};
    std::vector<std::string> pinsAtEventSeven;
    w.launcher.onWait = [&](ProcessLauncher::ProcessId) {
      // The pointer is valid only while the controller is still inside the dial, so it must not be
      // read when the error came later by notification.
      if (c.atOnce) pinsAtEventSeven.push_back(remote.lastDial->mobile.pin);
    };
    Open(Plan(0), "*99#");
    Advance(10000);
    w.launcher.onWait = nullptr;
    EXPECT_EQ(Pins(), Texts{"1234"});
    EXPECT_EQ(EventCount(7), 1);
    EXPECT_FALSE(controller->Pausing());
    EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 903 : ERROR_SIM_PIN_INCORRECT"});
    EXPECT_NE(window.errorAdviceText.find("Options, User Info"), std::string::npos);
    if (c.atOnce) {
      EXPECT_EQ(pinsAtEventSeven, Texts{""}) << "the dial's copy is wiped once Dial returns";
      EXPECT_EQ(controller->CallState(), C::kFailed);
    }

    // The user connects again: the refused PIN stays home; a new one goes.
    w.emulatorConfig.numbers.clear();
    Open(Plan(0), "*99#");
    Advance(2000);
    w.user.simPin = "5678";
    Open(Plan(0), "*99#");
    Advance(2000);
    // The second dial goes out with the PIN left empty instead of repeating 1234, and a changed
    // PIN is sent again.
    EXPECT_EQ(Pins(), (Texts{"1234", "", "5678"}));
    controller.reset();
  }
}

TEST_F(MobileCall, NoneOfTheMobileLinesEndsIsDialledAgain) {
  Redialling();
  // Relies on these codes being consecutive. Each is queued for one dial only, so a wrong redial
  // would reach the emulator and show up as a second dial.
  for (std::uint32_t code = kRasErrSimPinRequired; code <= kRasErrRoamingNotAllowed; ++code) {
    SCOPED_TRACE(code);
    remote.dials.clear();
    remote.answers = {code};
    w.launcher.started.clear();
    Open(Plan(0), "*99#");
    Advance(3000);
    EXPECT_EQ(remote.dials.size(), 1u);
    EXPECT_EQ(controller->CallState(), C::kFailed);
    EXPECT_EQ(EventCount(7), 1);
    EXPECT_NE(window.errorAdviceText, "");
    controller.reset();
  }
}

TEST_F(MobileCall, AReconnectAfterADropStopsAtARefusedPin) {
  Redialling();
  EmulatorConfig::NumberRule drops;
  drops.digits = "99";
  drops.dropAfterSeconds = 3;
  w.emulatorConfig.numbers = {drops};
  // The 0 lets the first dial connect. The reconnect after the drop then takes the second answer,
  // the refused PIN, and no third dial follows.
  remote.answers = {0, kRasErrSimPinWrong};
  Open(Plan(0), "*99#");
  Advance(2000);
  ASSERT_EQ(controller->CallState(), C::kConnected);
  Advance(10000);
  EXPECT_EQ(EventCount(5), 1);
  EXPECT_EQ(Pins(), (Texts{"1234", "1234"}));
  EXPECT_EQ(controller->CallState(), C::kFailed);
  EXPECT_EQ(w.messages.Texts(), Texts{"Ras Error 903 : ERROR_SIM_PIN_INCORRECT"});
  EXPECT_FALSE(timers.IsRunning(C::kRedialTimer));
}

// SmartRedial's order is the plan book's: after a failure on the network's
// side, the operator's other plan, dialled as a mobile plan is.
TEST_F(MobileCall, SmartRedialFallsBackWithinThePlanBook) {
  Redialling();
  w.dir.Write("Program Files/Nomra/quality.txt",
              "#quality 1\n26201:internet.telco,40,60,30\n26201:fast.telco,40,95,25\n");
  remote.answers = {kRasErrNoAnswer};
  Open(Plan(0), "*99#");
  Advance(4000);
  ASSERT_EQ(controller->CallState(), C::kConnected);
  ASSERT_EQ(remote.dials.size(), 2u);
  EXPECT_EQ(remote.dials[1].mobile, (RasMobileDial{"fast.telco", "1234", false}));
  // The second plan has no login of its own, so both fields are empty; neither the first plan's
  // login nor the user's may be carried over.
  EXPECT_EQ(remote.dials[1].userName, "");
  EXPECT_EQ(remote.dials[1].password, "");
  EXPECT_EQ(w.remote.Connections().back().dialled, "*99#");
  EXPECT_EQ(window.mainText, "Connected to Telco *99#");
}

// The operator, the technology and the signal, read while the call dials
// and on each tick of the duration.
TEST_F(MobileCall, TheWindowShowsTheLinesOperatorAndSignal) {
  RasMobileStatus status;
  status.operatorName = "Telco";
  status.technology = "LTE";
  status.signalDbm = -73;
  status.signalBars = 3;
  remote.mobileStatus = status;
  Open(Plan(0), "*99#");
  Advance(2000);
  ASSERT_EQ(controller->CallState(), C::kConnected);
  EXPECT_EQ(window.mobileStatus, (MobileStatusLines{"Telco · LTE", 3, "-73 dBm"}));
  // The count shows that the window was really given new values, since the comparison of the texts
  // alone would not tell one update from several.
  const int sets = window.mobileStatusSets;
  remote.mobileStatus->roaming = true;
  remote.mobileStatus->signalDbm = -95;
  remote.mobileStatus->signalBars = 1;
  Advance(1000);
  EXPECT_GT(window.mobileStatusSets, sets);
  EXPECT_EQ(window.mobileStatus, (MobileStatusLines{"Roaming on Telco · LTE", 1, "-95 dBm"}));
  // Nothing read keeps what was shown.
  remote.mobileStatus.reset();
  Advance(2000);
  EXPECT_EQ(window.mobileStatus, (MobileStatusLines{"Roaming on Telco · LTE", 1, "-95 dBm"}));
}

}  // namespace
}  // namespace corvane
