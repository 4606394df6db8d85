#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/linux/ModemLine.h"
#include "platform/system/Clock.h"

namespace corvane {

// An entry's login script: expect/send pairs in the syntax of chat(8),
// run on the connected line before PPP starts (docs/LINUX-DIALING.md).
//
//   Words are separated by blanks and line ends; '...' and "..." quote a
//   word; a line whose first non-blank is '#' is a comment. Words alternate
//   expect and send, starting with an expect. At an expect position the
//   keywords ABORT word (a text whose arrival fails the script), TIMEOUT
//   seconds (for the following expects; 45 at the start) and SAY, REPORT,
//   ECHO, HANGUP word (accepted and ignored) may stand.
//   An expect "" waits for nothing; "ogin:-\r-ogin:" expects "ogin:" and,
//   when it does not come in time, sends "\r" and expects "ogin:" again.
//   Send words end with a carriage return unless they end in \c.
//   Escapes: \b \n \r \s (space) \t \\ \' \" \- (literal dash in an expect),
//   \N (a NUL byte, send only), \d (wait one second), \p (wait a tenth),
//   ^X (control character), and in send words \T (the number dialled),
//   \U (the user name) and \P (the password).
class ChatScript {
 public:
  struct Values {
    std::string phoneNumber;
    std::string userName;
    std::string password;  // sent over the line only; never logged
  };

  // nullopt, with the reason in `error`, for a malformed script, and for a
  // script in the handheld's own script language (a line that opens with
  // proc, endproc, waitfor, transmit, delay, getip or halt, in any letter
  // case, unquoted), which this runner cannot read. A reason found on a line
  // names it ("line 2: ...").
  static std::optional<ChatScript> Parse(std::string_view text, std::string& error);

  // Runs the script on the line; `pending` is what the line delivered
  // before. 0 when every expect was met, ERROR_UNRECOGNIZED_RESPONSE (652)
  // otherwise (a timeout, an ABORT text, the line lost), or the cancel code
  // of ModemSession when the line's wait was cancelled. Timeouts run on
  // `clock`; `defaultTimeoutMs` stands for the 45 seconds before any
  // TIMEOUT word.
  std::uint32_t Run(ModemLine& line, Clock& clock, std::string pending, const Values& values,
                    std::uint32_t defaultTimeoutMs = 45000) const;

  struct Step {
    enum class Kind { Expect, Send, Abort, Timeout } kind;
    std::string text;                    // raw word, escapes still in it
    std::uint32_t timeoutSeconds = 0;    // Timeout
  };
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

}  // namespace corvane
