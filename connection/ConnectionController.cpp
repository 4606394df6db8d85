/*
 * Runs one call window from the first dial to the last hang-up, as a state machine driven by
 * timers and by messages posted to the window's port. DialNumber picks the access point and
 * number, and a timer then starts DialEntry, which hands the call to the remote access service.
 * Progress comes back as posted messages to OnRasDialEvent, which finishes the connection or goes
 * on to a tunnel with its own events. A failed dial-up goes to the redial plan, if there is one,
 * and a countdown leads back to DialNumber. While connected, a one-second timer watches the link.
 * A connected call is ended by HangUp first and EndAttempt second, because HangUp gathers the last
 * counters and the tunnel's transcript for the log entry.
 */
#include "connection/ConnectionController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "actions/MacroTable.h"
#include "actions/RunEventActions.h"
#include "connection/ConnectionContext.h"
#include "connection/ConnectionWindow.h"
#include "connection/ExpandLoginFormat.h"
#include "connection/MobileStatusText.h"
#include "connection/PrepareRasEntries.h"
#include "connection/RasErrorAdvice.h"
#include "connection/RasErrorNames.h"
#include "dialing/DialRules.h"
#include "dialing/DialingLocationValue.h"
#include "mobile/MobilePlanBook.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PopRecord.h"
#include "phonebook/QualityFigures.h"
#include "platform/remote/RasErrors.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/Clock.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/ResourceStrings.h"
#include "platform/window/WindowTimers.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"

namespace corvane {
namespace {

// OnRasDialEvent turns this code into kRasErrAuthenticationFailure before anything is logged, so
// both codes get the same log entry, redial decision and message text.
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kRequestDisconnect = 0xFFFFFFFFu;  // word parameter -1
constexpr std::size_t kMaxListedConnections = 10;
// A day: longer pauses and dial bounds are cut to it (the timers count
// milliseconds in 32 bits).
constexpr int kMaxTimerSeconds = 86400;

constexpr std::uint32_t kIdsCancel = 126;
constexpr std::uint32_t kIdsDisconnect = 129;
constexpr std::uint32_t kIdsAccessDenied = 120;

// Format and the window texts need a terminated string, which a view does not promise, so the
// field is copied.
std::string Text(std::string_view view) { return std::string(view); }

// A CITY of "Oslo" and a POP of "P100" give "Oslo (P100)".
std::string PopName(const PopRecord& pop) {
  return Format("%s (%s)", Text(pop.CITY()).c_str(), Text(pop.POP()).c_str());
}

}  // namespace

// Construction only connects the handlers; the dialling begins in OnInitDialog. Both handlers hold
// a bare pointer to this object, so the destructor has to take them out again.
ConnectionController::ConnectionController(ConnectionContext& context, ConnectionWindow& window,
                                           WindowTimers& timers, WindowMessagePort& port,
                                           std::string givenDialString, const std::vector<const PopRecord*>& pops)
    : context_(context),
      window_(window),
      timers_(timers),
      port_(port),
      givenDialString_(std::move(givenDialString)),
      pops_(pops),
      call_{context, nullptr, {}, {}} {
  // The seconds shown while dialling count from here. DialNumber does not reset it, so the count
  // runs on through redials.
  openedAt_ = NowSeconds();
  timers_.SetHandler([this](std::uint32_t id) { OnTimer(id); });
  port_.SetHandler([this](const WindowMessage& m) { return HandleMessage(m); });
}

// The order matters. The alive flag falls first, so that a notifier called during the hang-up
// posts nothing more. The hang-up then comes before EndAttempt, which logs what it gathered, and
// the handlers go last.
ConnectionController::~ConnectionController() {
  *alive_ = false;
  HangUp("destructor");
  EndAttempt("ended", 0, "ended");
  // Reported directly and not through SetCallState, which would write to the window.
  if (context_.onCallState) context_.onCallState(kNotStarted);
  // A window that closed without EndCall (the OK command while not
  // connected) still gets the user's dialing location back.
  RestoreLocation();
  timers_.SetHandler(nullptr);
  port_.SetHandler(nullptr);
}

// The call's elapsed times count on the monotonic clock: setting the
// wall clock during a call must not move them.
std::uint64_t ConnectionController::NowSeconds() const { return context_.clock.SteadyMs() / 1000; }

// Closes the attempt's record and hands it to onCallLogged. When Finish gives no entry, nothing is
// taken or reported, so an end path may call this without knowing whether an attempt is open; the
// destructor does so. dialConnection_ is still set after HangUp, which is why the transcript can
// be fetched here.
void ConnectionController::EndAttempt(const char* result, std::uint32_t error, const char* reason) {
  std::optional<CallLogEntry> entry = attempt_.Finish(result, error, reason, context_.clock.SteadyMs());
  if (!entry) return;
  // The dial-up link's own log, then the tunnel's over it.
  if (dialConnection_ != 0) entry->transcript = context_.remote.TakeCallTranscript(dialConnection_);
  // The exchange empties the member, so the same tunnel text cannot turn up in the next attempt's
  // entry.
  if (!tunnelTranscript_.empty()) entry->transcript += "-- the tunnel\n" + std::exchange(tunnelTranscript_, {});
  if (!windowGone_) window_.SetTrafficText("");
  if (context_.onCallLogged) context_.onCallLogged(*entry);
}

// Event numbers as used here: 0 before an attempt, 1 just before the dial, 2 when the dial-up link
// is up, 3 when it is up and no tunnel follows, 4 when the call is connected, 5 when a connected
// call ends, 6 when a call is given up while dialling, 7 on failure, 8 when all devices are
// connected. The actions are given the macro table, so macros such as <RasErrorCode> must be set
// before the event runs.
void ConnectionController::RunEvent(int eventNumber) {
  const ActionLaunchServices services{context_.macros, context_.launcher, context_.waitCursor,
                                      FlowmarkProgramPath(context_.root), &context_.diagnostics};
  RunEventActions(context_.user.Actions(), eventNumber, call_.currentPop, services);
}

// Stopping the redial timer also cancels the pause. If pausing_ stayed set, OnRasDialEvent would
// ignore the events of the next dial.
void ConnectionController::StopTimers() {
  timers_.KillTimer(kDialTimer);
  timers_.KillTimer(kDurationTimer);
  timers_.KillTimer(kDialingTimer);
  timers_.KillTimer(kRedialTimer);
  timers_.KillTimer(kDialTimeoutTimer);
  pausing_ = false;
}

void ConnectionController::RestoreLocation() { RestoreDialingLocation(context_.hive, call_.savedLocation); }

// The request returns through HandleMessage to OnCloseRequest, so that DialEntry can finish before
// the dialog is ended.
void ConnectionController::PostClose() { port_.Post({kCloseMessage, 0, 0}); }

// Sets up what stays the same for all attempts of the call: the login macros, the button captions
// and the redial plan. It then starts the first attempt.
void ConnectionController::OnInitDialog() {
  userEnded_ = false;
  MacroTable& m = context_.macros;
  const UserPreferences& user = context_.user;
  m.SetMacroNumber("<RasErrorCode>", 0);
  m.SetMacro("<UserName>", user.userName);
  m.SetMacro("<UserDomain>", user.domain);
  m.SetMacro("<UserPassword>", user.password);
  m.SetMacro("<VpnUserName>", user.vpnUserName);
  m.SetMacro("<VpnPassword>", user.vpnPassword);
  m.SetMacro("<VpnDomain>", user.vpnDomain);
  m.SetMacro("<WinHandle>", Format("%u", window_.WindowHandle()));
  // Both captions are kept because OnCancel later compares the button's text with cancelCaption_
  // to learn what the button meant.
  disconnectCaption_ = LoadResourceString(kIdsDisconnect);
  cancelCaption_ = LoadResourceString(kIdsCancel);
  dialConnection_ = 0;
  vpnConnection_ = 0;
  // Without smart redial or without access points plan_ stays empty, and then a failure is final:
  // Redials answers false, and neither a dial timeout nor a reconnect is started.
  if (user.smartRedial && !pops_.empty()) {
    const QualityFigures figures = QualityFigures::Load(context_.root);
    // A mobile call falls back within the plans the form offers, which the
    // plan book holds as access points of their own.
    const std::vector<PopRecord>* book = PlanOf(pops_.front()) ? &context_.mobilePlans->Pops()
                                         : context_.phonebook  ? &context_.phonebook->Pops()
                                                               : nullptr;
    plan_.emplace(pops_, book, &figures, user.redialAttempts);
  }
  DialNumber();
}

// Chooses the access point and its dial string and publishes both as macros. The dial itself is
// left to DialEntry. This is the start of the first attempt and of each redial, so it first clears
// the timers of the one before.
void ConnectionController::DialNumber() {
  StopTimers();
  call_.currentPop = plan_ ? plan_->Current() : pops_.empty() ? nullptr : pops_.front();
  const PopRecord& pop = *call_.currentPop;
  const UserPreferences& user = context_.user;
  // The given dial string is the first access point's; another one's is
  // composed for it.
  const bool given = !givenDialString_.empty() && &pop == pops_.front();
  // A given string counts as not composed, so entry preparation treats it as the number part
  // without prefix or call-waiting code.
  call_.dialStringComposed = !given;
  if (given) {
    call_.dialString = givenDialString_;
  } else if (PlanOf(&pop)) {
    // A mobile plan's number goes out as it is: no dialing rule, prefix or
    // call-waiting code applies to it.
    call_.dialStringComposed = false;
    call_.dialString = Text(pop.PHONE_NUMBER());
  } else {
    DialRules rules(*context_.phonebook, context_.root, context_.messages);
    rules.SetLocation(user.location.fromCountryCode, user.location.fromAreaCode);
    std::string numberPart;
    std::string display;
    call_.dialString = rules.ComposeDialString(pop, user.location.access, user.location.callType,
                                               user.location.callWaiting, numberPart, &display);
  }
  const std::string sqmDialString = call_.dialString;

  MacroTable& m = context_.macros;
  m.SetMacro("<PopID>", pop.POP());
  m.SetMacro("<Prefix>", pop.PREFIX());
  m.SetMacro("<Suffix>", pop.SUFFIX());
  m.SetMacro("<City>", pop.CITY());
  m.SetMacro("<Region>", pop.REGION());
  m.SetMacro("<Country>", pop.COUNTRY());
  m.SetMacro("<ModemPhone>", Text(pop.AREA_CODE()) + "/" + Text(pop.PHONE_NUMBER()));
  m.SetMacro("<SqmDialString>", sqmDialString);
  m.SetMacro("<DialString>", call_.dialString);
  m.SetMacroNumber("<AutoRedial>", autoRedial_);
  ShowAttempt();
  RunEvent(0);
  // Clears away connections that are still listed, among them a failed attempt's, which
  // RedialAfter leaves in place. It follows event 0, whose actions can therefore still find that
  // connection.
  HangUp("DialNumber");
  // With a delay of 0, DialEntry runs from the timer handler once this method has returned.
  timers_.SetTimer(kDialTimer, 0);
}

// Prepares the entries, stores the login, starts the dial and sorts its immediate result: a
// failure the plan redials, a final failure, or a dial under way whose outcome arrives later in
// OnRasDialEvent. The copies of the passwords and the PIN are wiped on the ways out that follow
// their use.
void ConnectionController::DialEntry() {
  if (int r = PrepareRasEntries(call_); r != 0) {
    context_.messages.Show(
        TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "ERROR: Unable to create phonebook entry %d"), r));
    PostClose();
    return;
  }
  SetCallState(kDialing);
  // Must follow SetCallState, which replaces the status text with the device name.
  if (!call_.notice.empty()) window_.SetStatusText(call_.notice);

  const PopRecord& pop = *call_.currentPop;
  const RasPreferences& policy = context_.policy;
  const UserPreferences& user = context_.user;
  const bool fromPhonebook = pop.fromPhonebook() != 0;
  const MobilePlan* mobilePlan = PlanOf(&pop);
  RasDialParams params;
  params.entryName = kDialEntryName;
  // Access points from the phonebook log in with the network's format, others with the customer's.
  // A domain is added just for the others, and then only if the policy asks for it.
  ExpandLoginFormat(call_, params.userName, fromPhonebook ? policy.networkLoginFormat : policy.customerLoginFormat);
  params.password = user.password;
  if (!fromPhonebook && policy.useNTDomain) params.domain = user.ntDomain;
  // The event actions know the user's login, whatever the link logs in with.
  context_.macros.SetMacro("<Login>", params.userName);
  if (mobilePlan) {
    // The link logs in to the operator's network with the operator's
    // credentials for the plan (often none), not the user's.
    params.userName = mobilePlan->apn.username;
    // Assigning over the string could leave the user's password in its buffer, so it is wiped
    // before the operator's goes in.
    WipeString(params.password);
    params.password = mobilePlan->apn.password;
  }
  // The check for a positive value also protects the cast: -1 would become 4294967295 minutes.
  if (user.useIdleTimeout && user.idleTimeout > 0) params.idleMinutes = static_cast<std::uint32_t>(user.idleTimeout);

  if (std::uint32_t r = context_.remote.SetDialParams(params, true); r != 0) {
    WipeString(params.password);
    context_.messages.Show(
        TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Can not set dial entry params: %ld"), static_cast<long>(r)));
    PostClose();
    return;
  }
  RunEvent(1);

  RasNotifier notifier;
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<std::uint32_t> serial = dialSerial_;
  // Each dial takes the next serial number, and its notifier posts only while that number is
  // current. If dial 3 is given up, StartPause raises the number to 4, and a late event of dial 3
  // is dropped instead of being taken for the next dial's.
  const std::uint32_t thisDial = ++*dialSerial_;
  WindowMessagePort* port = &port_;
  // Holds weak pointers and the port but not the controller, so a call that comes after the
  // destructor finds the flag false or gone and posts nothing.
  notifier.window = [alive, serial, thisDial, port](std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
    auto current = serial.lock();
    if (alive.lock() && *alive.lock() && current && *current == thisDial) port->Post({message, wParam, lParam});
  };
  if (mobilePlan) {
    params.mobile.apn = mobilePlan->apn.apn;
    // A PIN this run's SIM refused goes no more: the SIM then asks for one
    // and the call ends with kRasErrSimPinRequired, before any try is spent.
    if (context_.run.refusedSimPin.Empty() || context_.run.refusedSimPin.View() != user.simPin)
      params.mobile.pin = user.simPin;
    params.mobile.allowRoaming = user.allowRoaming;
  }
  constexpr FileTime kUnixEpoch = 116444736000000000ull;
  const FileTime now = context_.clock.Now();
  // The clock counts units of 100 nanoseconds and the log whole seconds: 25000000 units past the
  // epoch become 2. A clock set before 1970 gives 0, where the unsigned subtraction would wrap to
  // a huge value.
  attempt_.Begin(now > kUnixEpoch ? (now - kUnixEpoch) / 10000000 : 0, pop, call_.dialString);
  // DialNumber's HangUp may have gathered text from an earlier tunnel after that attempt was
  // logged; it must not enter this attempt's entry.
  tunnelTranscript_.clear();
  const std::uint32_t r = context_.remote.Dial(params, notifier, dialConnection_);
  // The service keeps what it needs; the call's own copies go at once.
  WipeString(params.password);
  WipeString(params.mobile.pin);
  context_.macros.SetMacroNumber("<RasErrorCode>", static_cast<int>(r));
  // Noted before a redial is considered, so that the next attempt already holds the refused PIN
  // back.
  NoteSimRefusal(r);
  if (r != 0 && Redials(r)) {
    // No hang-up on this branch: the connection stays listed for event 7 and through the pause, or
    // RedialAfter ends it if the plan has no attempt left.
    EndAttempt("failed", r, "");
    RunEvent(7);
    RedialAfter(r);
  } else if (r != 0) {
    // The state is set before the error is shown because SetCallState clears the status text that
    // ShowRasError writes.
    SetCallState(kFailed);
    RunEvent(7);
    ReportAttempt(r);
    ShowRasError(r);
    HangUp("rasdial");
    EndAttempt("failed", r, "");
  } else {
    ShowMobileStatus();
    timers_.SetTimer(kDialingTimer, 1000);
    // The time limit exists only with a plan. A setting of 100000 seconds is cut to 86400, whose
    // 86400000 milliseconds fit in 32 bits.
    if (plan_ && user.dialTimeout > 0)
      timers_.SetTimer(kDialTimeoutTimer,
                       static_cast<std::uint32_t>(std::min(user.dialTimeout, kMaxTimerSeconds)) * 1000);
  }
}

// Null means the access point is dialled as an ordinary one, with dialing rules and the user's own
// login.
const MobilePlan* ConnectionController::PlanOf(const PopRecord* pop) const {
  return context_.mobilePlans ? context_.mobilePlans->PlanOf(pop) : nullptr;
}

bool ConnectionController::Redials(std::uint32_t error) const {
  return plan_ && plan_->Redials(error);
}

// Stored in the run state and not in this object, so that the calls of later windows see it too.
// DialEntry holds back just this PIN; a different one is sent.
void ConnectionController::NoteSimRefusal(std::uint32_t error) {
  if (error == kRasErrSimPinWrong && !context_.user.simPin.empty())
    context_.run.refusedSimPin.Assign(context_.user.simPin);
}

// Failing to get the status leaves the text shown before. The dialing and duration timers call
// this again every second.
void ConnectionController::ShowMobileStatus() {
  if (windowGone_ || !PlanOf(call_.currentPop) || dialConnection_ == 0) return;
  RasMobileStatus status;
  if (context_.remote.GetMobileStatus(dialConnection_, status) != 0) return;
  window_.SetMobileStatus(MobileStatusText(status));
}

// False means the error is not one to redial, and reporting and showing it is left to the caller.
// True means it has been dealt with here, either by starting the pause or, on the plan's last
// attempt, by showing the final failure.
bool ConnectionController::RedialAfter(std::uint32_t error) {
  if (!Redials(error)) return false;
  std::string text;
  RasErrorText(static_cast<std::int32_t>(error), text);
  if (!plan_->HasNext()) {
    ReportAttempt(error);
    SetCallState(kFailed);
    ShowRasError(error);
    HangUp("redial");
    return true;
  }
  // Has to come before Next: ReportAttempt asks the plan whether another attempt follows, and
  // after the step the answer would be about the next attempt instead of the failed one.
  ReportAttempt(error);
  // The failed connection stays listed through the pause, so that the
  // agent's report of event 7 finds it; the next attempt hangs it up.
  window_.SetStatusText(text);
  plan_->Next();
  StartPause();
  return true;
}

void ConnectionController::StartPause() {
  // Gives up the dial in progress: its notifier no longer holds the current number, so it posts
  // nothing more.
  ++*dialSerial_;
  pausing_ = true;
  // A negative setting counts as no pause, and one of more than a day is cut to a day.
  pauseLeft_ = std::clamp(context_.user.pauseBetweenDial, 0, kMaxTimerSeconds);
  ShowPause();
  // Even without a pause the next dial goes through the timer, so DialNumber is not entered from
  // inside the handler of the failure.
  timers_.SetTimer(kRedialTimer, pauseLeft_ > 0 ? 1000 : 0);
}

// The plan has already moved on when this runs, so the text names the access point about to be
// dialled. Attempt() counts from 0: a value of 1 is shown as attempt 2.
void ConnectionController::ShowPause() {
  const int attempt = plan_->Attempt() + 1;
  const std::string pop = PopName(*plan_->Current());
  window_.SetAttemptText(
      reconnecting_ ? TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Reconnecting in %d seconds: attempt %d of %d, %s"),
                               pauseLeft_, attempt, plan_->Attempts(), pop.c_str())
                    : TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Next attempt in %d seconds: attempt %d of %d, %s"),
                               pauseLeft_, attempt, plan_->Attempts(), pop.c_str()));
}

void ConnectionController::ShowAttempt() {
  if (!plan_) return;
  const int attempt = plan_->Attempt() + 1;
  const std::string pop = PopName(*plan_->Current());
  window_.SetAttemptText(reconnecting_
                             ? TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Reconnecting: attempt %d of %d, %s"),
                                        attempt, plan_->Attempts(), pop.c_str())
                             : TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Attempt %d of %d, %s"), attempt,
                                        plan_->Attempts(), pop.c_str()));
}

// The watch found the link of a connected call down: the same access point
// once more, then the plan's next ones.
void ConnectionController::Reconnect() {
  plan_->Restart();
  // Changes only the wording of the attempt texts. It stays set through failed attempts until the
  // dial-up link is connected again.
  reconnecting_ = true;
  StartPause();
}

void ConnectionController::ReportAttempt(std::uint32_t error) {
  if (!context_.onAttemptEnded) return;
  DialAttemptOutcome outcome;
  outcome.pop = call_.currentPop;
  outcome.dialString = call_.dialString;
  outcome.autoRedial = autoRedial_;
  outcome.error = error;
  // The last attempt of a plan is therefore reported as not redialled, even if the error itself is
  // one the plan would retry.
  outcome.redialled = error != 0 && Redials(error) && plan_->HasNext();
  context_.onAttemptEnded(outcome);
}

// Takes the dial-up link's progress. Any error ends the attempt; kRascsConnected either completes
// the call or starts the tunnel stage. Outside the dialing state an event is logged and its error
// code published, with no further effect.
void ConnectionController::OnRasDialEvent(std::uint32_t state, std::uint32_t error) {
  context_.diagnostics.Line(Format("RAS EVENT %s %d", RasStateName(state).c_str(), static_cast<int>(error)));
  // An event posted just before the pause began is already in the queue, where the serial number
  // cannot stop it. It must not change the published error code or the state.
  if (pausing_) return;
  context_.macros.SetMacroNumber("<RasErrorCode>", static_cast<int>(error));
  if (callState_ != kDialing) return;
  if (error != 0) {
    StopTimers();
    if (error == kAccessDenied) error = kRasErrAuthenticationFailure;
    NoteSimRefusal(error);
    // A disconnection by the user is logged as cancelled and runs no event 7, no redial and no
    // error message.
    EndAttempt(error == kRasErrUserDisconnection ? "cancelled" : "failed", error, "");
    if (error != kRasErrUserDisconnection) {
      // Runs before RedialAfter, while the failed connection is still listed for the actions to
      // find.
      RunEvent(7);
      if (!RedialAfter(error)) {
        ReportAttempt(error);
        ShowRasError(error);
      }
    }
    return;
  }
  switch (state) {
    case kRascsOpenPort: window_.SetStatusText(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Opening port"))); break;
    case kRascsPortOpened: window_.SetStatusText(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Port opened"))); break;
    case kRascsConnectDevice: window_.SetStatusText(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Connecting device"))); break;
    case kRascsDeviceConnected: window_.SetStatusText(LoadResourceString(111)); break;
    case kRascsAllDevicesConnected: RunEvent(8); break;
    case kRascsAuthenticate: window_.SetStatusText(LoadResourceString(110)); break;
    case kRascsConnected: {
      timers_.KillTimer(kDialTimeoutTimer);
      reconnecting_ = false;
      ReportAttempt(0);
      const RasPreferences& policy = context_.policy;
      // With the tunnel enabled, access points from the phonebook get it, and others only if the
      // policy extends it to them.
      const bool vpnStage =
          policy.vpnEnabled && (call_.currentPop->fromPhonebook() != 0 || policy.useVpnCustPop);
      SetCallState(vpnStage ? kVpn : kConnected);
      RunEvent(2);
      if (vpnStage) {
        ConnectVpn();
      } else {
        // The duration and the attempt's connected time start here only for calls without a
        // tunnel; with one, OnVpnDialEvent starts them when the tunnel is up.
        connectedAt_ = NowSeconds();
        attempt_.Connected(context_.remote, dialConnection_, context_.clock.SteadyMs());
        ShowMobileStatus();
        RunEvent(3);
        // The dialing timer rewrites the main text every second and would replace the "Connected
        // to" text.
        timers_.KillTimer(kDialingTimer);
        timers_.SetTimer(kDurationTimer, 1000);
        RunEvent(4);
        if (context_.onConnected) context_.onConnected();
      }
      break;
    }
    default: break;
  }
}

// Dials the tunnel over the dial-up link that has just come up. An immediate failure ends the
// whole call, dial-up link included; otherwise the result arrives in OnVpnDialEvent.
void ConnectionController::ConnectVpn() {
  const RasPreferences& policy = context_.policy;
  const UserPreferences& user = context_.user;
  // This pause blocks, so the window's messages and timers wait until it is over.
  if (policy.vpnConnectDelay > 0) context_.clock.Sleep(static_cast<std::uint32_t>(policy.vpnConnectDelay) * 1000);

  RasDialParams params;
  params.entryName = kVpnEntryName;
  ExpandLoginFormat(call_, params.userName, policy.vpnLoginFormat);
  params.password = user.vpnPassword;
  params.domain = user.vpnDomain;
  context_.diagnostics.Line(Format("%s %s", params.userName.c_str(), params.domain.c_str()));

  RasNotifier notifier;
  std::weak_ptr<bool> alive = alive_;
  WindowMessagePort* port = &port_;
  // Posts under a message number of its own, which is how HandleMessage tells the tunnel's events
  // from the dial-up link's. The error travels as a signed parameter and is cast back there.
  notifier.callback = [alive, port](std::uint32_t state, std::uint32_t error) {
    if (alive.lock() && *alive.lock())
      port->Post({kVpnDialEventMessage, state, static_cast<std::int32_t>(error)});
  };
  const std::uint32_t r = context_.remote.Dial(params, notifier, vpnConnection_);
  WipeString(params.password);
  if (r != 0) {
    // The dialing text must not come back over the failure.
    StopTimers();
    SetCallState(kFailed);
    // The agent records the tunnel's error, not the dial-up link's last code.
    context_.macros.SetMacroNumber("<RasErrorCode>", static_cast<int>(r));
    RunEvent(7);
    ShowRasError(r);
    HangUp("ConnectVpn");
    EndAttempt("failed", r, "");
  }
}

// A tunnel failure is final: it goes straight to the failed state without consulting the redial
// plan.
void ConnectionController::OnVpnDialEvent(std::uint32_t state, std::uint32_t error) {
  context_.diagnostics.Line(Format("RAS EVENT %d %d (PPTP)", static_cast<int>(state), static_cast<int>(error)));
  if (error != 0) {
    StopTimers();
    // Event 7 runs while the dial-up link is still up, so that the agent
    // finds the connection and records the tunnel's error with it.
    context_.macros.SetMacroNumber("<RasErrorCode>", static_cast<int>(error));
    RunEvent(7);
    HangUp("PPTP Failed");
    EndAttempt("failed", error, "");
    SetCallState(kFailed);
    ShowRasError(error);
  } else if (state == kRascsAuthenticate) {
    window_.SetStatusText(LoadResourceString(121));
  } else if (state == kRascsConnected) {
    SetCallState(kConnected);
    connectedAt_ = NowSeconds();
    // The traffic is sampled on the dial-up connection even when a tunnel runs over it.
    attempt_.Connected(context_.remote, dialConnection_, context_.clock.SteadyMs());
    RunEvent(4);
    timers_.KillTimer(kDialingTimer);
    timers_.SetTimer(kDurationTimer, 1000);
    if (context_.onConnected) context_.onConnected();
  }
}

void ConnectionController::OnTimer(std::uint32_t id) {
  if (windowGone_) return;
  switch (id) {
    case kDialTimer:
      // Stopped before the call, because DialEntry can open a message box, which keeps the
      // window's timers running; the timer could then start a second dial.
      timers_.KillTimer(kDialTimer);
      DialEntry();
      break;
    case kDialingTimer: {
      const std::string seconds = Format("%02d", static_cast<int>((NowSeconds() - openedAt_) % 60));
      window_.SetMainText(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Dialing %s...\n %s...\n(%s seconds...)"),
                                   Text(call_.currentPop->CITY()).c_str(), call_.dialString.c_str(), seconds.c_str()));
      ShowMobileStatus();
      break;
    }
    case kDurationTimer: {
      const std::uint64_t elapsed = (NowSeconds() - connectedAt_) % 86400;
      // 3725 seconds are shown as "01:02:05".
      const std::string duration = Format("%02d:%02d:%02d", static_cast<int>(elapsed / 3600),
                                          static_cast<int>(elapsed / 60 % 60), static_cast<int>(elapsed % 60));
      window_.SetStatusText(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Duration: %s"), duration.c_str()));
      window_.SetTrafficText(attempt_.Sample(context_.remote, dialConnection_, context_.clock.SteadyMs()));
      ShowMobileStatus();
      RasConnStatus status;
      const std::uint32_t r = context_.remote.GetConnectStatus(dialConnection_, status);
      // Tested before the general case below, which an idle end would also satisfy. The status is
      // read only if the query succeeded.
      if (r == 0 && status.state != kRascsConnected && status.error == kRasErrIdleDisconnected) {
        // The service ended an idle line, as the dial asked.
        HangUp("Idle");
        EndAttempt("connected", 0, "idle");
        RunEvent(5);
        SetCallState(kIdle);
        const int minutes = context_.user.idleTimeout;
        window_.SetEndReasonText(
            minutes == 1
                ? Tr(CORVANE_TRANSLATE_NOOP("corvane", "The connection was idle for 1 minute and was ended."))
                : TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "The connection was idle for %d minutes and was ended."),
                           minutes));
        timers_.KillTimer(kDurationTimer);
      } else if (r != 0 || status.state != kRascsConnected) {
        HangUp("Server terminated");
        // A failed status query counts as a lost link too, and then the query's own code is logged
        // in place of the link's.
        EndAttempt("connected", r != 0 ? r : status.error, "terminated");
        RunEvent(5);
        SetCallState(kTerminated);
        timers_.KillTimer(kDurationTimer);
        // Comes last, since SetCallState has to show the ended call before the countdown begins. A
        // call ended for idleness is not reconnected.
        if (plan_ && context_.user.reconnectAfterDrop) Reconnect();
      }
      break;
    }
    case kRedialTimer:
      if (!pausing_) {
        timers_.KillTimer(kRedialTimer);
      } else if (pauseLeft_ > 1) {
        // A pause of 3 shows 3, then 2 and 1 after the first and second ticks, and the third tick
        // dials.
        --pauseLeft_;
        ShowPause();
      } else {
        timers_.KillTimer(kRedialTimer);
        pausing_ = false;
        // Raised before DialNumber, which publishes it as <AutoRedial>.
        ++autoRedial_;
        DialNumber();
      }
      break;
    case kDialTimeoutTimer:
      timers_.KillTimer(kDialTimeoutTimer);
      if (callState_ != kDialing || pausing_) break;
      StopTimers();
      context_.diagnostics.Line(Format("Dial timeout after %d seconds", context_.user.dialTimeout));
      context_.macros.SetMacroNumber("<RasErrorCode>", static_cast<int>(kDialTimeoutError));
      // Logged here because the dial may never report an error of its own. The pause that
      // RedialAfter starts then shuts out its late events.
      EndAttempt("failed", kDialTimeoutError, "");
      RunEvent(7);
      RedialAfter(kDialTimeoutError);
      break;
    default: break;
  }
}

// Once the window is gone, messages still in the queue are dropped, as OnTimer drops ticks.
std::int32_t ConnectionController::HandleMessage(const WindowMessage& m) {
  if (windowGone_) return 0;
  switch (m.message) {
    case kRasDialEventMessage: OnRasDialEvent(m.wParam, static_cast<std::uint32_t>(m.lParam)); break;
    case kDialEntryMessage: DialEntry(); break;
    case kVpnDialEventMessage: OnVpnDialEvent(m.wParam, static_cast<std::uint32_t>(m.lParam)); break;
    case kAskDisconnectMessage: OnAskDisconnectEvent(m.wParam, m.lParam); break;
    case kCloseMessage: OnCloseRequest(); break;
    default: break;
  }
  return 0;
}

// Lets a request from outside end the call. Request 0 acts like the OK button; kRequestDisconnect
// hangs up without asking and leaves the dialog open. Its state value becomes the call state,
// which picks both the text shown and the reason logged.
void ConnectionController::OnAskDisconnectEvent(std::uint32_t request, std::int32_t state) {
  if (request == 0) {
    OnOk();
  } else if (request == kRequestDisconnect) {
    StopTimers();
    HangUp("OnAskDisconnectEvent");
    EndAttempt("cancelled", 0, state == kIdle ? "idle" : state == kLimit ? "limit" : "ended");
    SetCallState(state);
  }
}

void ConnectionController::OnOk() {
  if (callState_ == kConnected) {
    EndCall(false);
    return;
  }
  // A call that is not connected closes without a hang-up at this point; the destructor does that
  // and closes the attempt.
  RestoreLocation();
  window_.EndDialog(kDialogResultOk);
}

// The button reads as Disconnect only in the connected state, so a caption other than Cancel means
// the user is ending a live call.
void ConnectionController::OnCancel() { EndCall(window_.CancelCaption() != cancelCaption_); }

void ConnectionController::OnCloseRequest() {
  if (callState_ == kConnected) EndCall(false);
  else OnCancel();
}

void ConnectionController::OnDialAnother() { EndCall(false); }

// Ends the call like EndCall but without the question, which would hold up the end of the program.
// The event runs before the hang-up, while the connection can still be found.
void ConnectionController::OnProgramEnd() {
  if (windowGone_) return;
  endsProgram_ = true;
  StopTimers();
  if (callState_ == kConnected)
    RunEvent(5);
  else if (callState_ == kDialing)
    RunEvent(6);
  RestoreLocation();
  HangUp("program end");
  EndAttempt("cancelled", 0, "signal");
  window_.EndDialog(kDialogResultCancel);
}

void ConnectionController::OnWindowDestroyed() {
  StopTimers();
  // From here on timers, messages, traffic and mobile status texts keep off the window. The
  // hang-up itself is left to the destructor.
  windowGone_ = true;
}

// Common end for Cancel, closing and dialling another number. Only a connected call asks first,
// and any answer but Yes leaves it running. userEnded is remembered for the caller of the dialog;
// otherwise the call is shown as terminated.
void ConnectionController::EndCall(bool userEnded) {
  if (callState_ == kConnected) {
    if (context_.messages.Show(Tr(CORVANE_TRANSLATE_NOOP("corvane", "Do you really want to disconnect?")),
                               MessageButtons::YesNo) != MessageAnswer::Yes)
      return;
    // The box runs the window's messages and timers: the link watch or an
    // outside request may have ended the call (and run its event 5) while
    // the question was open. The dialog then stays with the end it shows.
    if (callState_ != kConnected || windowGone_) return;
    // Must precede HangUp, so that the actions of the event still find the link up.
    RunEvent(5);
  }
  if (callState_ == kDialing) RunEvent(6);
  RestoreLocation();
  HangUp("onCancel");
  EndAttempt("cancelled", 0, "user");
  if (userEnded) userEnded_ = true;
  else SetCallState(kTerminated);
  window_.EndDialog(kDialogResultCancel);
}

// Sets the state and redraws the window to match. It clears the status text first, so callers
// write their own status or error text afterwards. onCallState runs last, when the window already
// shows the new state.
void ConnectionController::SetCallState(int state) {
  callState_ = state;
  window_.SetStatusText("");
  const PopRecord* pop = call_.currentPop;
  const std::string city = pop ? Text(pop->CITY()) : std::string();
  // The look shared by the ended states: the button reads Cancel again and another number may be
  // dialled.
  auto ended = [&](const std::string& mainText) {
    window_.SetCancelCaption(cancelCaption_);
    window_.ShowDialAnother(true);
    window_.SetMainText(mainText);
  };
  switch (state) {
    case kDialing:
      window_.SetCancelCaption(cancelCaption_);
      window_.ShowDialAnother(false);
      window_.SetStatusText(context_.user.device);
      window_.SetMainText(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Dialing %s %s...(%u seconds)"), city.c_str(),
                                   call_.dialString.c_str(), 0u));
      break;
    case kVpn:
      window_.SetCancelCaption(cancelCaption_);
      window_.ShowDialAnother(false);
      window_.SetStatusText(context_.user.device);
      window_.SetMainText(LoadResourceString(113));
      break;
    case kConnected:
      window_.SetCancelCaption(disconnectCaption_);
      window_.ShowDialAnother(true);
      window_.SetMainText(
          TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Connected to %s %s"), city.c_str(), call_.dialString.c_str()));
      break;
    case kFailed: ended(LoadResourceString(117)); break;
    case kTerminated: ended(LoadResourceString(115)); break;
    case kLimit:
      ended(TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Connection limit of %d minutes exceeded."),
                     context_.customer.connectionLimit));
      break;
    case kIdle: ended(LoadResourceString(122)); break;
    default:
      window_.SetMainText("");
      break;
  }
  if (context_.onCallState) context_.onCallState(state);
}

// Shows the error in a box and then leaves the same text in the status line. Codes that have
// advice also get an explanation, which stays in the window after the box is closed.
void ConnectionController::ShowRasError(std::uint32_t error) {
  std::string text;
  if (error == kRasErrAuthenticationFailure) text = LoadResourceString(kIdsAccessDenied);
  else RasErrorText(static_cast<std::int32_t>(error), text);
  const char* advice = RasErrorAdvice(error);
  if (advice) {
    const std::string explanation = Tr(advice);
    context_.messages.ShowExplained(text, explanation);
    window_.SetErrorAdviceText(explanation);
  } else {
    context_.messages.Show(text);
  }
  window_.SetStatusText(text);
}

// Takes the tunnel down before the dial-up link that carries it. It may be called repeatedly: the
// tunnel's handle is cleared after use, while dialConnection_ is kept because EndAttempt still
// needs it for the transcript.
void ConnectionController::HangUp(const char* reason) {
  RemoteAccessService& remote = context_.remote;
  // The log keeps the link's last counters, read while it is still up.
  if (attempt_.IsConnected()) attempt_.Sample(remote, dialConnection_, context_.clock.SteadyMs());
  if (vpnConnection_ != 0) {
    remote.HangUpConnection(vpnConnection_);
    // Kept for the attempt's log line, which the tunnel's handle no longer reaches.
    tunnelTranscript_ += remote.TakeCallTranscript(vpnConnection_);
    context_.diagnostics.Line(Format("HangUp - HANDLE %s", reason));
    if (context_.policy.vpnDisconnectDelay > 0)
      context_.clock.Sleep(static_cast<std::uint32_t>(context_.policy.vpnDisconnectDelay) * 1000);
    vpnConnection_ = 0;
  } else {
    context_.diagnostics.Line(Format("HangUp - %s", reason));
  }
  // Works from the service's list and not from dialConnection_, so a connection left over from an
  // earlier attempt is hung up too.
  std::vector<RasConn> room(kMaxListedConnections);
  std::uint32_t needed = 0;
  std::uint32_t count = 0;
  if (remote.EnumConnections(room, needed, count) != 0) return;
  // The service's count is checked against the room as well, so the loop stays inside the vector.
  // The first refused hang-up ends it.
  for (std::uint32_t i = 0; i < count && i < room.size(); ++i)
    if (remote.HangUpConnection(room[i].handle) != 0) break;
}

}  // namespace corvane
