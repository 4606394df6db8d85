#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote/CallTranscript.h"
#include "platform/remote/RasErrors.h"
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

  // "AT" alone, answered "OK" within `timeoutMs`, with the results of
  // Initialize but none of its recovery: for asking a line that may hold no
  // modem at all, which should be sent nothing more.
  std::uint32_t Attention(std::uint32_t timeoutMs) { return Command("AT", timeoutMs); }

  // Dials "ATDT" (tone) or "ATDP" (pulse) and `number`. 0 on a "CONNECT"
  // answer (its whole line in `connectLine`), else the RAS error of the
  // answer (DialResultError); no answer within `timeoutMs` is 678.
  std::uint32_t Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs, std::string& connectLine);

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

  // Writes `bytes` (a command and its "\r", or the escape) to the line and the transcript.
  bool Send(std::string_view bytes);
  void NoteTimeout();

  ModemLine& line_;
  Clock& clock_;
  std::string buffer_;
  CallTranscript* transcript_ = nullptr;
};

}  // namespace corvane
