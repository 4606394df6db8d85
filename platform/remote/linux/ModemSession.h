#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/CallTranscript.h"
#include "platform/remote/RasErrors.h"
#include "platform/remote/RasRecords.h"
#include "platform/remote/linux/ModemLine.h"
#include "platform/system/Clock.h"

namespace corvane {

// The command phase of a Hayes-compatible modem on an open line: result
// lines are read up to the wanted answer, skipping blank lines, the modem's
// echo of the command (E1 or E0) and unsolicited lines ("RING" at any time).
// Result codes are understood verbose (V1) and numeric (V0: 0 OK, 1 CONNECT,
// 2 RING, 3 NO CARRIER, 4 ERROR, 5 CONNECT 1200, 6 NO DIALTONE, 7 BUSY,
// 8 NO ANSWER). Timeouts run on `clock`; pauses are the line's.
class ModemSession {
 public:
  // Returned when the line's wait was cancelled: the caller is hanging up.
  static constexpr std::uint32_t kCancelled = kRasErrUserDisconnection;
  // The escape "+++" needs this much silence before and after it (the
  // modem's S12 guard time is 1 s by default).
  static constexpr std::uint32_t kGuardMs = 1200;
  // After a reset (Z, &F) the modem is asked "AT" at this interval until it
  // answers, for it ignores what comes while it settles.
  static constexpr std::uint32_t kSettleProbeMs = 250;

  // The line and the clock must outlive the session.
  ModemSession(ModemLine& line, Clock& clock) : line_(line), clock_(clock) {}

  // Where the dialogue goes from now on: every command and escape sent and
  // every answer line read (echoes and blank lines left out), and a note
  // when an answer did not come in time. Null: nowhere. It must outlive
  // the session.
  void SetTranscript(CallTranscript* transcript) { transcript_ = transcript; }

  // Brings the modem to listen and sends `init` (given "AT" when it lacks
  // it), each command waiting for its answer within `timeoutMs`:
  //   - "AT" first. A modem that stays silent may be quiet (Q1) or still
  //     online from an earlier call: it is asked "ATQ0" (result codes on),
  //     and when that stays silent too it is escaped to command mode
  //     ("+++" between guard times, kGuardMs) and hung up ("ATH"), then
  //     asked "AT" again.
  //   - then `init`; when it resets the modem (Z or &F), "AT" every
  //     kSettleProbeMs until the modem answers again, within `timeoutMs`
  //     ("ATQ0" when the reset went unanswered: a stored profile may be
  //     quiet).
  // 0, ERROR_DEVICE_NOT_READY (666) when the modem stays silent,
  // ERROR_UNRECOGNIZED_RESPONSE (652) for any other answer (ERROR to a
  // command it does not know), ERROR_PORT_DISCONNECTED (619) when the line
  // goes away.
  std::uint32_t Initialize(std::string_view init, std::uint32_t timeoutMs);

  // Dials "ATDT" (tone) or "ATDP" (pulse) and `number`. 0 on a "CONNECT"
  // answer (its whole line in `connectLine`), else the RAS error of the
  // answer (DialResultError); no answer within `timeoutMs` is 678.
  std::uint32_t Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs, std::string& connectLine);

  // Dials "ATD" and `number` with no tone or pulse modifier, as a modem of
  // a mobile network expects ("ATD*99#"); the answers as for Dial.
  std::uint32_t DialMobile(std::string_view number, std::uint32_t timeoutMs, std::string& connectLine);

  // ---- a modem of a mobile network, before its dial ----
  // Every command below waits for its answer within `commandTimeoutMs`;
  // the waits between questions are the line's pauses, so a hang-up ends
  // them. Results besides their own codes: 666 silence, 619 the line
  // lost, kCancelled. A "+CME ERROR: n" (or its verbose text) is a final
  // answer as "ERROR" is.
  struct MobileTimeouts {
    std::uint32_t commandMs = 5000;
    // After the PIN: how long the SIM may take to be ready.
    std::uint32_t simReadyMs = 10000;
    // How long a modem that is searching for a network is waited for.
    std::uint32_t searchMs = 60000;
  };
  // The interval of asking again while the SIM settles or the modem searches.
  static constexpr std::uint32_t kMobilePollMs = 1000;

  // "AT+CMEE=1" (numeric error codes; refused: the modem's default), then
  // "AT+CPIN?":
  //   "+CPIN: READY" (or SIM PIN2 / SIM PUK2, which do not lock the
  //   network) is 0;
  //   "+CPIN: SIM PIN" sends `AT+CPIN="PIN"` with `pin`, once; no PIN is
  //   kRasErrSimPinRequired, and a PIN that is not 4 to 8 digits is
  //   kRasErrSimPinWrong without being sent (a SIM knows no other). A
  //   refusal of it (ERROR, +CME ERROR 16 or any other) is
  //   kRasErrSimPinWrong, or kRasErrSimPukRequired when the SIM then asks
  //   for its PUK (the last try was used) or the refusal says so (+CME
  //   ERROR 12); never a second try. An accepted PIN is followed by
  //   "AT+CPIN?" every kMobilePollMs until READY within simReadyMs (else
  //   kRasErrSimNotReady; SIM PUK: kRasErrSimPukRequired);
  //   "+CPIN: SIM PUK" is kRasErrSimPukRequired;
  //   +CME ERROR 10, 13, 14, 15 (not inserted, failure, busy, wrong), a
  //   plain ERROR, and a lock the dialer has no code for (PH-SIM PIN,
  //   PH-NET PIN, ...) are kRasErrSimNotReady.
  // The PIN is written to the line only: the transcript shows the command
  // masked, and any answer line holding the PIN (an echo) masked as well.
  std::uint32_t UnlockSim(std::string_view pin, const MobileTimeouts& timeouts);

  // Registration: "AT+CREG?", then "AT+CEREG?" (LTE) unless the first says
  // registered; a refused or unanswered query counts as no answer. Either
  // registered wins: home (1) is 0; roaming (5) sets status.roaming and is
  // 0 when `allowRoaming`, else kRasErrRoamingNotAllowed. Else while either
  // says searching (2) both are asked again every kMobilePollMs up to
  // searchMs, then kRasErrNetworkSearchTimeout; either denied (3) is
  // kRasErrRegistrationDenied; not registered (0), unknown (4) or no answer
  // at all kRasErrNotRegistered; right after UnlockSim sent a PIN, not
  // registered and unknown are asked again too for simReadyMs, for the
  // modem starts searching only a moment after. Registered, the network is read
  // (ReadNetwork) before roaming is refused, so that the status names the
  // operator.
  std::uint32_t AwaitRegistration(bool allowRoaming, const MobileTimeouts& timeouts, RasMobileStatus& status);

  // The registration state as "AT+CREG?" and "AT+CEREG?" give it (the
  // combination above, without waiting): 1, 5, 2, 3, 0 or 4; nullopt when
  // neither answered. A hang-up or lost line meanwhile is in `error`.
  std::optional<int> QueryRegistration(std::uint32_t timeoutMs, std::uint32_t& error);

  // "AT+COPS=3,0" (the long alphanumeric name; refused: the modem's
  // format), "AT+COPS?" (operator and access technology) and "AT+CSQ" (the
  // signal) into `status`, readAtMs the clock's steady time. A query that
  // is refused leaves its fields as they were; only the line's own
  // failures (666, 619, kCancelled) are returned.
  std::uint32_t ReadNetwork(std::uint32_t timeoutMs, RasMobileStatus& status);

  // "AT+CGDCONT=1,"IP","APN"": 0 on OK, 652 when refused. `apn` must be
  // an IsSafeApn text (the caller checks it beforehand).
  std::uint32_t SetPacketContext(std::string_view apn, std::uint32_t timeoutMs);

  // The whole before a mobile dial: UnlockSim, AwaitRegistration (its
  // ReadNetwork included), SetPacketContext unless `dial.apn` is empty.
  // `onStatus` gets the status each time it was read.
  std::uint32_t PrepareMobile(const RasMobileDial& dial, const MobileTimeouts& timeouts,
                              const std::function<void(const RasMobileStatus&)>& onStatus);

  // An APN that may stand in the quoted command: printable ASCII without a
  // double quote or a backslash (the escape character of a command's
  // strings), not empty.
  static bool IsSafeApn(std::string_view apn);
  // The stat of a "+CREG:" / "+CEREG:" / "+CGREG:" line (`prefix` its
  // name with '+'), in the query's form "n,stat[,...]" or the unsolicited
  // form "stat[,lac,ci[,AcT]]"; nullopt for another line.
  static std::optional<int> RegistrationStat(std::string_view line, std::string_view prefix);
  // "+COPS: mode[,format,"oper"[,AcT]]": the operator's name (empty when
  // none) and the access technology's name (TechnologyName; empty when not
  // given). False for another line.
  static bool ParseOperator(std::string_view line, std::string& name, std::string& technology);
  // The 27.007 access technology: 0, 1 GSM; 2 UMTS; 3, 8 EDGE; 4, 5, 6
  // HSPA; 7, 9, 10 LTE; 11, 12, 13 5G; empty for another value.
  static std::string TechnologyName(int act);
  // "+CSQ: rssi,ber": the rssi as CsqSignalDbm gives it. False for another
  // line.
  static bool ParseSignal(std::string_view line, std::optional<int>& dbm);

  // The RAS error for a modem result line, verbose or numeric: 0 for
  // "CONNECT ..." (1, 5), BUSY (7) 676, NO ANSWER (8) 678, NO CARRIER (3)
  // 679, NO DIALTONE or NO DIAL TONE (6) 680, ERROR (4) 652, BLACKLISTED 900,
  // DELAYED 901 (either with more words after it); nullopt when the line is
  // not a final answer to a dial command ("RING", 2, "OK", 0, an echo).
  static std::optional<std::uint32_t> DialResultError(std::string_view line);

  // What arrived after the last result line (the start of the data phase),
  // for whatever reads the line next.
  std::string TakePending();

 private:
  enum class Wait { Line, Timeout, Closed, Cancelled };
  // The next non-empty line other than `echo`, within the deadline.
  Wait NextLine(std::string& line, std::string_view echo, std::uint64_t deadlineMs);
  // Sends `command` and waits for its final answer: 0 for OK.
  std::uint32_t Command(std::string_view command, std::uint32_t timeoutMs);
  // Waits for the answer of a command already written.
  std::uint32_t Answer(std::string_view echo, std::uint64_t deadlineMs);
  // A silent modem: result codes on, else the escape from online mode.
  std::uint32_t Recover(std::uint32_t timeoutMs);
  // `probe` until answered, while the modem settles after a reset.
  std::uint32_t AwaitSettled(std::string_view probe, std::uint32_t timeoutMs);

  // Sends `command` and waits for its final answer, the lines before it
  // (other than the echo) in `info`: 0 for OK, 652 for ERROR or
  // "+CME ERROR: ..." (that line in `failure`).
  std::uint32_t Query(std::string_view command, std::uint32_t timeoutMs, std::vector<std::string>& info,
                      std::string& failure);
  // Reads the answer of a command already sent (its echo `echo`) as Query does.
  std::uint32_t QueryAnswer(std::string_view echo, std::uint64_t deadline, std::vector<std::string>& info,
                            std::string& failure);
  // "AT+CPIN?": the code's text after "+CPIN: " in `state`, or the refusal in `failure`.
  std::uint32_t SimState(std::uint32_t timeoutMs, std::string& state, std::string& failure);
  std::uint32_t DialCommand(const std::string& command, std::uint32_t timeoutMs, std::string& connectLine);

  // Writes `bytes` (a command and its "\r", or the escape) to the line and
  // the transcript, which gets `shown` instead when it is given.
  bool Send(std::string_view bytes, std::optional<std::string_view> shown = std::nullopt);
  // An answer line as the transcript keeps it: the PIN of the dialogue masked.
  std::string Shown(std::string line) const;
  void NoteTimeout();

  ModemLine& line_;
  Clock& clock_;
  std::string buffer_;
  CallTranscript* transcript_ = nullptr;
  std::string secret_;  // the PIN while its command's answer may echo it
  // A PIN was just accepted: the modem may say "not registered" for a
  // moment before it starts searching.
  bool simJustUnlocked_ = false;
};

}  // namespace corvane
