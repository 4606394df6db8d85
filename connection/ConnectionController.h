#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/CallAttempt.h"
#include "connection/ConnectionCall.h"
#include "connection/RedialPlan.h"
#include "platform/remote/RasRecords.h"
#include "platform/window/WindowMessages.h"

namespace corvane {

class ConnectionWindow;
struct MobilePlan;
class PopRecord;
class WindowTimers;
struct ConnectionContext;

// The engine of one call in the Connection Status dialog, without a toolkit:
// it prepares the RAS entries, dials, follows the dial-up and tunnel
// notifications, shows progress and duration, watches the link, runs the
// event actions and hangs up. The dialog forwards its commands, timers and
// messages here; everything runs on the window's thread. The dial
// parameters' copies of a password and of the SIM's PIN are wiped as soon as
// the service's Dial returns; the user's own stay in UserPreferences.
//
// With the user's "SmartRedial" on, a call may make several attempts
// (RedialPlan): an attempt that fails with a line or device error is
// followed, "PauseBetweenDial" seconds later, by the next one, and a
// connected call whose link the watch finds down is dialled again. Each
// attempt is a call of its own for the event actions (events 0 and 1 at
// its start, 7 when it fails; "<AutoRedial>" counts the automatic dials
// before it), "DialTimeout" seconds bound each dial, and the attempt line
// of the window says which attempt of how many dials which access point.
// With it off a call makes one attempt, the attempt line stays empty and
// the dial has no time bound of its own.
//
// An access point of the context's mobile plans is a call on a mobile line:
// it dials the plan's number as it is, the link logs in with the operator's
// user name and password for the plan, and the dial carries the plan's APN,
// the user's SIM PIN and "AllowRoaming" (RasDialParams::mobile); the events,
// the macros and the RAS entry are those of a phonebook's access point. Its
// redial order is the plan book's. The mobile line's own ends (kRasErrSimPinRequired
// to kRasErrRoamingNotAllowed) end the call, whatever "SmartRedial" says,
// and a PIN the SIM refused is not sent again in this run. While the call dials and while it is
// connected, the window shows the line's operator and signal
// (RemoteAccessService::GetMobileStatus) with the dialing and duration texts.
class ConnectionController {
 public:
  // Window timers.
  static constexpr std::uint32_t kDialTimer = 1128;      // 0 ms, one shot: DialEntry
  static constexpr std::uint32_t kDialingTimer = 1125;   // 1 s: the dialing text
  static constexpr std::uint32_t kDurationTimer = 1124;  // 1 s: duration and link check
  static constexpr std::uint32_t kRedialTimer = 1131;    // 1 s: the pause before the next attempt
  static constexpr std::uint32_t kDialTimeoutTimer = 1132;  // one shot: "DialTimeout" is up
  // The error an attempt that ran out of "DialTimeout" ends with.
  static constexpr std::uint32_t kDialTimeoutError = 638;  // ERROR_REQUEST_TIMEOUT
  // Messages of the window.
  static constexpr std::uint32_t kDialEntryMessage = kUserMessageBase + 104;       // 1128
  static constexpr std::uint32_t kVpnDialEventMessage = kUserMessageBase + 106;    // 1130
  static constexpr std::uint32_t kAskDisconnectMessage = kUserMessageBase + 102;   // 1126
  static constexpr std::uint32_t kCloseMessage = 0x0010;  // the window close request
  // Call states (also what outside programs pass with kAskDisconnectMessage).
  static constexpr int kNotStarted = -1;
  static constexpr int kDialing = 0;
  static constexpr int kVpn = 1;
  static constexpr int kConnected = 3;
  static constexpr int kFailed = 4;
  static constexpr int kTerminated = 5;
  static constexpr int kLimit = 7;
  static constexpr int kIdle = 8;

  // `pops` is the opener's ordered list of chosen access points (not empty;
  // without "SmartRedial" only the first is dialled; the given dial string
  // belongs to the first). Records the opening time. Takes over the
  // handlers of `timers` and `port`; all of them must outlive the controller.
  ConnectionController(ConnectionContext& context, ConnectionWindow& window, WindowTimers& timers,
                       WindowMessagePort& port, std::string givenDialString,
                       const std::vector<const PopRecord*>& pops);
  // Hangs up.
  ~ConnectionController();
  ConnectionController(const ConnectionController&) = delete;
  ConnectionController& operator=(const ConnectionController&) = delete;

  void OnInitDialog();
  // The Enter key.
  void OnOk();
  // The Cancel (or Disconnect) button and the Escape key.
  void OnCancel();
  // The window close request.
  void OnCloseRequest();
  // Button 1007.
  void OnDialAnother();
  // The program is asked to end (SIGTERM, SIGINT, SIGHUP): the call ends
  // without a question, as Disconnect answered Yes while connected (event 5)
  // and as Cancel while dialing (event 6), hangs up and closes the dialog;
  // EndsProgram() is then true. Nothing once the window is gone.
  void OnProgramEnd();
  void OnTimer(std::uint32_t id);
  // Every message of the window: dial-up notifications, 1128, 1130, 1126 and
  // the close request. Returns the handler's result (0).
  std::int32_t HandleMessage(const WindowMessage& message);
  // The window went away: the timers stop and later messages are dropped.
  void OnWindowDestroyed();

  int CallState() const { return callState_; }
  // Set when the user ended a live connection with Disconnect.
  bool UserEnded() const { return userEnded_; }
  // Set when OnProgramEnd ended the call: the opener ends the program.
  bool EndsProgram() const { return endsProgram_; }
  const ConnectionCall& Call() const { return call_; }
  RasConnHandle DialConnection() const { return dialConnection_; }
  RasConnHandle VpnConnection() const { return vpnConnection_; }
  // The attempts of the call; none without "SmartRedial".
  const RedialPlan* Plan() const { return plan_ ? &*plan_ : nullptr; }
  // Between a failed attempt (or a drop) and the next attempt.
  bool Pausing() const { return pausing_; }

 private:
  void DialNumber();
  // The mobile plan `pop` stands for; nullptr for a phonebook's access point.
  const MobilePlan* PlanOf(const PopRecord* pop) const;
  // A failed attempt is followed by another: "SmartRedial" is on, the error
  // is one RedialPlan redials, and it is none of a mobile line's own ends.
  bool Redials(std::uint32_t error) const;
  // Keeps the PIN a SIM refused with `error`, so that no later dial sends it.
  void NoteSimRefusal(std::uint32_t error);
  // The mobile line's operator, technology and signal into the window.
  void ShowMobileStatus();
  // With "SmartRedial": after a failed attempt, the pause before the next
  // one, or the end of the call when none is left; false when `error` ends
  // the call as without it.
  bool RedialAfter(std::uint32_t error);
  void StartPause();
  void ShowPause();
  void Reconnect();
  void ShowAttempt();
  void ReportAttempt(std::uint32_t error);
  void DialEntry();
  void OnRasDialEvent(std::uint32_t state, std::uint32_t error);
  void ConnectVpn();
  void OnVpnDialEvent(std::uint32_t state, std::uint32_t error);
  void OnAskDisconnectEvent(std::uint32_t request, std::int32_t state);
  void EndCall(bool userEnded);
  void SetCallState(int state);
  void ShowRasError(std::uint32_t error);
  void HangUp(const char* reason);
  void RunEvent(int eventNumber);
  void StopTimers();
  void RestoreLocation();
  void PostClose();
  std::uint64_t NowSeconds() const;
  // Ends the running attempt (if any) and hands its log line on.
  void EndAttempt(const char* result, std::uint32_t error, const char* reason);

  ConnectionContext& context_;
  ConnectionWindow& window_;
  WindowTimers& timers_;
  WindowMessagePort& port_;
  const std::string givenDialString_;
  const std::vector<const PopRecord*>& pops_;
  ConnectionCall call_;
  std::string disconnectCaption_;
  std::string cancelCaption_;
  bool userEnded_ = false;
  bool endsProgram_ = false;
  int callState_ = kNotStarted;
  std::uint64_t openedAt_ = 0;
  std::uint64_t connectedAt_ = 0;
  RasConnHandle dialConnection_ = 0;
  RasConnHandle vpnConnection_ = 0;
  bool windowGone_ = false;
  std::optional<RedialPlan> plan_;
  int autoRedial_ = 0;  // automatic dials before the current attempt
  bool pausing_ = false;
  int pauseLeft_ = 0;          // seconds
  bool reconnecting_ = false;  // the sequence follows a drop
  // Identifies the current attempt's dial, so that notifications of an
  // earlier attempt's connection are dropped.
  std::shared_ptr<std::uint32_t> dialSerial_ = std::make_shared<std::uint32_t>(0);
  CallAttempt attempt_;
  // The tunnel's own log, taken at its hang-up, until the attempt is logged.
  std::string tunnelTranscript_;
  // Notifications still due from the service find it gone with the controller.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
