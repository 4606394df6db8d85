/*
 * Speaks the AT command language with a modem to set it up, dial, and get a mobile modem ready for
 * a data call. Each exchange clears the input buffer or keeps it on purpose, sends a command, and
 * takes lines from NextLine until one is a final answer, which becomes 0 or an error code. For a
 * mobile network PrepareMobile has to come before dialling: it unlocks the SIM, waits for
 * registration and sets the access point. The buffer outlives each call, so bytes that follow the
 * connect line stay there for TakePending. While the PIN is in use, the session holds it in order
 * to mask it in the transcript.
 */
#include "platform/remote/linux/ModemSession.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// A result word with nothing or more words after it ("DELAYED 30").
bool IsWord(std::string_view line, std::string_view word) {
  // The size is compared first, so the index is valid: "DELAYED" and "DELAYED 30" match,
  // "DELAYEDX" does not.
  return StartsWithNoCase(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// Whether a command resets the modem, which then settles for a moment.
bool Resets(std::string_view command) {
  // Starts behind the "AT", so there is a character before each one looked at. "ATZ" and
  // "AT&F&C1&D2" reset; "AT&Z" and "AT+FCLASS=1" do not.
  for (std::size_t i = 2; i < command.size(); ++i) {
    const char c = command[i];
    const bool amp = command[i - 1] == '&';
    if ((c == 'Z' || c == 'z') && !amp) return true;
    if ((c == 'F' || c == 'f') && amp) return true;
  }
  return false;
}

// Modems set to numeric result codes send "0" in place of "OK".
bool IsOkLine(std::string_view line) { return line == "0" || EqualsNoCase(line, "OK"); }

// A final answer that refuses the command: ERROR (4), or an extended error
// of the mobile equipment or its message service.
bool IsErrorLine(std::string_view line) {
  return line == "4" || EqualsNoCase(line, "ERROR") || StartsWithNoCase(line, "+CME ERROR") ||
         StartsWithNoCase(line, "+CMS ERROR");
}

// The number of a "+CME ERROR: n" line, or of its verbose text (AT+CMEE=2
// of a modem that ignored AT+CMEE=1); nullopt for another line.
std::optional<int> CmeError(std::string_view line) {
  if (!StartsWithNoCase(line, "+CME ERROR")) return std::nullopt;
  // "+CME ERROR" is 10 characters long; the colon after it is optional here.
  std::string_view rest = line.substr(10);
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  rest = TrimLine(rest);
  // Up to five digits are read as a number. Anything longer falls through to the texts, matches
  // none and gives nullopt.
  if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos && rest.size() < 6)
    return ReadLeadingInt(rest);
  static constexpr std::pair<const char*, int> kTexts[] = {
      {"SIM not inserted", 10}, {"SIM PIN required", 11}, {"SIM PUK required", 12},   {"SIM failure", 13},
      {"SIM busy", 14},         {"SIM wrong", 15},        {"incorrect password", 16},
  };
  for (const auto& [text, code] : kTexts)
    if (EqualsNoCase(rest, text)) return code;
  return std::nullopt;
}

// What follows "+NAME:" of an information line, trimmed; nullopt when the
// line is not one of `prefix` ("+CREG").
std::optional<std::string_view> Fields(std::string_view line, std::string_view prefix) {
  // The colon must follow at once, so a longer name that begins with `prefix` is not taken for it.
  if (!StartsWithNoCase(line, prefix) || line.size() <= prefix.size() || line[prefix.size()] != ':')
    return std::nullopt;
  return TrimLine(line.substr(prefix.size() + 1));
}

// Comma-separated fields, a quoted one kept whole (quotes included), each trimmed.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  bool quoted = false;
  // Runs one step past the end to push the last field, so even an empty text gives one field and
  // callers may read the first without a check. `0,0,"A,B",7` gives four fields, the comma in
  // quotes not counting.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      out.push_back(TrimLine(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return out;
}

std::optional<int> Number(std::string_view field) {
  // At most five digits, so the value fits an int; a sign, a blank or a quote gives nullopt.
  if (field.empty() || field.size() > 5 || field.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return ReadLeadingInt(field);
}

// The last information line of `prefix` among a query's lines.
std::optional<std::string_view> LastOf(const std::vector<std::string>& info, std::string_view prefix) {
  // Searched from the back, so a newer line wins over an unsolicited one that came earlier. The
  // whole line is returned, and callers parse it again.
  for (auto it = info.rbegin(); it != info.rend(); ++it)
    if (auto fields = Fields(*it, prefix)) return *it;
  return std::nullopt;
}

bool IsPinText(std::string_view pin) {
  // Four to eight digits, the length a SIM's PIN may have.
  return pin.size() >= 4 && pin.size() <= 8 && pin.find_first_not_of("0123456789") == std::string_view::npos;
}

// 1 is the home network and 5 is roaming. An unknown state equals neither and so is not
// registered.
bool Registered(std::optional<int> stat) { return stat == 1 || stat == 5; }

}  // namespace

// Sorts a line into success (0), a dialling error, or nullopt for a line that is no result, on
// which DialCommand keeps waiting. "CONNECT" is compared as a prefix because a speed may follow
// it, as in "CONNECT 57600".
std::optional<std::uint32_t> ModemSession::DialResultError(std::string_view line) {
  if (line == "1" || line == "5" || StartsWithNoCase(line, "CONNECT")) return 0u;
  if (line == "7" || EqualsNoCase(line, "BUSY")) return kRasErrLineBusy;
  if (line == "8" || EqualsNoCase(line, "NO ANSWER")) return kRasErrNoAnswer;
  if (line == "3" || EqualsNoCase(line, "NO CARRIER")) return kRasErrNoCarrier;
  if (line == "6" || EqualsNoCase(line, "NO DIALTONE") || EqualsNoCase(line, "NO DIAL TONE")) return kRasErrNoDialtone;
  if (IsErrorLine(line)) return kRasErrUnrecognizedResponse;
  if (IsWord(line, "BLACKLISTED")) return kRasErrNumberBlacklisted;
  if (IsWord(line, "DELAYED")) return kRasErrDialDelayed;
  return std::nullopt;
}

// Gives the next line that is neither blank nor the echo. Lines already in the buffer are served
// before the deadline is looked at, so one that has arrived is not lost to a timeout.
ModemSession::Wait ModemSession::NextLine(std::string& line, std::string_view echo, std::uint64_t deadlineMs) {
  for (;;) {
    std::size_t end;
    while ((end = buffer_.find_first_of("\r\n")) != std::string::npos) {
      std::string candidate = buffer_.substr(0, end);
      // Only this line is taken out; what follows it waits for the next call or for TakePending.
      buffer_.erase(0, end + 1);
      while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
      if (candidate.empty() || (!echo.empty() && EqualsNoCase(candidate, echo))) continue;
      if (transcript_) transcript_->Received(Shown(candidate));
      line = std::move(candidate);
      return Wait::Line;
    }
    if (clock_.SteadyMs() >= deadlineMs) return Wait::Timeout;
    switch (line_.Read(buffer_, deadlineMs)) {
      case ModemLine::ReadResult::Data: break;
      case ModemLine::ReadResult::Timeout: break;
      case ModemLine::ReadResult::Closed: return Wait::Closed;
      case ModemLine::ReadResult::Cancelled: return Wait::Cancelled;
    }
  }
}

// Waits for "OK" or a refusal and drops the lines before it; QueryAnswer is the variant that keeps
// them. An empty `echo` skips no echo.
std::uint32_t ModemSession::Answer(std::string_view echo, std::uint64_t deadline) {
  std::string line;
  for (;;) {
    switch (NextLine(line, echo, deadline)) {
      case Wait::Timeout: NoteTimeout(); return kRasErrDeviceNotReady;
      case Wait::Closed: return kRasErrPortDisconnected;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (IsOkLine(line)) return 0;
    // "NO CARRIER" counts as a refusal here, while in DialCommand it has an error of its own.
    if (line == "3" || IsErrorLine(line) || EqualsNoCase(line, "NO CARRIER")) return kRasErrUnrecognizedResponse;
    // Anything else (an identification line, unsolicited "RING") is not the answer yet.
  }
}

std::uint32_t ModemSession::Command(std::string_view command, std::uint32_t timeoutMs) {
  // Input left from an earlier command could hold an "OK" that would be taken for this one's.
  buffer_.clear();
  if (!Send(std::string(command) + "\r")) return kRasErrPortDisconnected;
  return Answer(command, clock_.SteadyMs() + timeoutMs);
}

std::uint32_t ModemSession::Recover(std::uint32_t timeoutMs) {
  // A quiet modem (Q1) runs its commands without a word: this one turns
  // the words on, and only then is answered.
  std::uint32_t r = Command("ATQ0", timeoutMs);
  // Only silence goes on to the escape. An answer, even a refusal, shows that the modem is
  // listening to commands.
  if (r != kRasErrDeviceNotReady) return r;
  // Still online from an earlier call: what was written went to the far
  // end. The escape needs silence before and after it, and the modem
  // answers it once the second guard time has passed.
  if (!line_.Pause(kGuardMs)) return kCancelled;
  buffer_.clear();
  // The escape is sent without a carriage return and has no echo to skip, hence the empty echo
  // below.
  if (!Send("+++")) return kRasErrPortDisconnected;
  if (!line_.Pause(kGuardMs)) return kCancelled;
  r = Answer("", clock_.SteadyMs() + timeoutMs);
  if (r != 0) return r;
  // The escape leaves the old call up, so it is hung up before the last "AT" checks that commands
  // work.
  if ((r = Command("ATH", timeoutMs))) return r;
  return Command("AT", timeoutMs);
}

// Sends `probe` again and again until the modem answers in some way or the time is up. The first
// answer decides, a refusal included.
std::uint32_t ModemSession::AwaitSettled(std::string_view probe, std::uint32_t timeoutMs) {
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  buffer_.clear();
  for (;;) {
    const std::uint64_t now = clock_.SteadyMs();
    if (now >= deadline) return kRasErrDeviceNotReady;
    // A late answer to an earlier probe counts as well: the buffer is kept.
    if (!Send(std::string(probe) + "\r")) return kRasErrPortDisconnected;
    // One probe waits kSettleProbeMs at most, and less when the deadline is nearer, so a command
    // lost during the reset is soon repeated.
    std::uint32_t r = Answer(probe, std::min<std::uint64_t>(deadline, now + kSettleProbeMs));
    if (r != kRasErrDeviceNotReady) return r;
  }
}

// Makes sure that the modem answers, then sends the init string. An empty one leaves the modem's
// settings as they are.
std::uint32_t ModemSession::Initialize(std::string_view init, std::uint32_t timeoutMs) {
  std::uint32_t r = Command("AT", timeoutMs);
  if (r == kRasErrDeviceNotReady) r = Recover(timeoutMs);
  if (r) return r;
  if (init.empty()) return 0;
  std::string command(init);
  // "&F&C1" is sent as "AT&F&C1"; a string that already begins with "AT" in either letter case is
  // sent unchanged.
  if (!StartsWithNoCase(command, "AT")) command = "AT" + command;
  r = Command(command, timeoutMs);
  // Without a reset the answer is the result. After a reset an "OK" is not enough, since the modem
  // may miss the commands that follow it.
  if (!Resets(command)) return r;
  // A reset to a stored profile that is quiet answers nothing: result codes
  // are asked for again.
  if (r == kRasErrDeviceNotReady) return AwaitSettled("ATQ0", timeoutMs);
  return r ? r : AwaitSettled("AT", timeoutMs);
}
std::uint32_t ModemSession::Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs,
                                 std::string& connectLine) {
  // P asks for pulse dialling and T for tones: "ATDT" and "5550100" give "ATDT5550100".
  return DialCommand(std::string(pulse ? "ATDP" : "ATDT") + std::string(number), timeoutMs, connectLine);
}

std::uint32_t ModemSession::DialMobile(std::string_view number, std::uint32_t timeoutMs, std::string& connectLine) {
  // A mobile network has neither pulse nor tone dialling, so no letter follows the D.
  return DialCommand("ATD" + std::string(number), timeoutMs, connectLine);
}

// Sends a dial command and waits for the line that settles the call. "RING" and other lines
// without a meaning are passed over, and the one deadline covers them all.
std::uint32_t ModemSession::DialCommand(const std::string& command, std::uint32_t timeoutMs, std::string& connectLine) {
  buffer_.clear();
  if (!Send(command + "\r")) return kRasErrPortDisconnected;
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  std::string line;
  for (;;) {
    switch (NextLine(line, command, deadline)) {
      case Wait::Timeout: NoteTimeout(); return kRasErrNoAnswer;
      // A line lost while dialling is reported as a missing carrier, and not as the disconnected
      // port that Command reports.
      case Wait::Closed: return kRasErrNoCarrier;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (auto error = DialResultError(line)) {
      // Set on success only, so after an error the caller's text is unchanged. Bytes behind this
      // line are already the far end's and stay in the buffer.
      if (*error == 0) connectLine = line;
      return *error;
    }
  }
}

// `shown` replaces the bytes in the transcript, not on the line. The entry is made before writing,
// so a write that fails is recorded as well.
bool ModemSession::Send(std::string_view bytes, std::optional<std::string_view> shown) {
  if (transcript_) {
    std::string_view text = shown ? *shown : bytes;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    transcript_->Sent(text);
  }
  return line_.Write(bytes);
}

std::string ModemSession::Shown(std::string line) const {
  // An empty secret would be found at position 0 without end. With a PIN the loop ends, as the
  // mask holds no digits and each round removes one match.
  if (!secret_.empty()) {
    for (std::size_t at; (at = line.find(secret_)) != std::string::npos;) line.replace(at, secret_.size(), "****");
  }
  std::string upper = line;
  // toupper is undefined for negative values, so the character is made unsigned first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A line with "+CPIN=" is an echo that carries a PIN, even if it is garbled and the secret was
  // not found in it.
  if (upper.find("+CPIN=") != std::string::npos) return CallTranscript::Masked(line);
  return line;
}

// ---- a modem of a mobile network ------------------------------------------

std::uint32_t ModemSession::Query(std::string_view command, std::uint32_t timeoutMs, std::vector<std::string>& info,
                                  std::string& failure) {
  buffer_.clear();
  if (!Send(std::string(command) + "\r")) return kRasErrPortDisconnected;
  return QueryAnswer(command, clock_.SteadyMs() + timeoutMs, info, failure);
}

// Collects the information lines up to the final answer. It appends to `info` without clearing it,
// and `failure` is set only on a refusal, to the refusing line.
std::uint32_t ModemSession::QueryAnswer(std::string_view echo, std::uint64_t deadline, std::vector<std::string>& info,
                                        std::string& failure) {
  std::string line;
  for (;;) {
    switch (NextLine(line, echo, deadline)) {
      case Wait::Timeout: NoteTimeout(); return kRasErrDeviceNotReady;
      case Wait::Closed: return kRasErrPortDisconnected;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (IsOkLine(line)) return 0;
    if (IsErrorLine(line)) {
      failure = line;
      return kRasErrUnrecognizedResponse;
    }
    info.push_back(line);
  }
}

// Gives 0 with the text after "+CPIN:". An "OK" without such a line gives 0 and an empty state,
// which SimFromState takes as not ready.
std::uint32_t ModemSession::SimState(std::uint32_t timeoutMs, std::string& state, std::string& failure) {
  std::vector<std::string> info;
  state.clear();
  failure.clear();
  const std::uint32_t r = Query("AT+CPIN?", timeoutMs, info, failure);
  if (r) return r;
  if (auto line = LastOf(info, "+CPIN")) state = std::string(*Fields(*line, "+CPIN"));
  return 0;
}

namespace {

enum class Sim { Ready, Pin, Puk, NotReady };

Sim SimFromState(std::string_view state) {
  // PIN2 and PUK2 guard special functions of the SIM and do not keep it from registering.
  if (EqualsNoCase(state, "READY") || EqualsNoCase(state, "SIM PIN2") || EqualsNoCase(state, "SIM PUK2"))
    return Sim::Ready;
  if (EqualsNoCase(state, "SIM PIN")) return Sim::Pin;
  if (EqualsNoCase(state, "SIM PUK")) return Sim::Puk;
  return Sim::NotReady;
}

// Some modems refuse "AT+CPIN?" when a PIN is needed, so the refusal's code is read as a state: 11
// asks for the PIN, 12 for the PUK, and others such as 14 (busy) mean not ready.
Sim SimFromRefusal(std::string_view failure) {
  const std::optional<int> code = CmeError(failure);
  if (code == 11) return Sim::Pin;
  if (code == 12) return Sim::Puk;
  return Sim::NotReady;
}

}  // namespace

// Brings the SIM to ready and sends the PIN once at most, since a SIM blocks itself after a few
// wrong ones. A missing or badly formed PIN is turned down before anything is sent.
std::uint32_t ModemSession::UnlockSim(std::string_view pin, const MobileTimeouts& timeouts) {
  simJustUnlocked_ = false;
  std::vector<std::string> info;
  std::string failure;
  std::uint32_t r = Query("AT+CMEE=1", timeouts.commandMs, info, failure);
  // A modem that refuses numeric errors can still be used, as CmeError reads the texts too. A
  // timeout, a lost line or a cancel ends the unlocking.
  if (r && r != kRasErrUnrecognizedResponse) return r;

  std::string state;
  r = SimState(timeouts.commandMs, state, failure);
  if (r && r != kRasErrUnrecognizedResponse) return r;
  const Sim sim = r ? SimFromRefusal(failure) : SimFromState(state);
  if (sim == Sim::Ready) return 0;
  if (sim == Sim::Puk) return kRasErrSimPukRequired;
  if (sim == Sim::NotReady) return kRasErrSimNotReady;

  if (pin.empty()) return kRasErrSimPinRequired;
  if (!IsPinText(pin)) return kRasErrSimPinWrong;  // the SIM knows no such PIN: no try is spent on it
  std::string command = "AT+CPIN=\"" + std::string(pin) + "\"";
  // Set before sending, so that Shown can mask the PIN in each line that comes back.
  secret_.assign(pin);
  // QueryAnswer appends, so the lines of the earlier query are dropped first.
  info.clear();
  buffer_.clear();
  r = Send(command + "\r", std::string_view("AT+CPIN=\"****\"")) ? 0 : kRasErrPortDisconnected;
  if (r == 0) {
    // The answer, read as Query reads it, with the PIN's echo skipped (and
    // masked where it is not recognised as the echo).
    r = QueryAnswer(command, clock_.SteadyMs() + timeouts.commandMs, info, failure);
    // What is left of the answer may still hold the echo.
    buffer_.clear();
  }
  // Wiped before the result is judged, so each return below comes after it.
  WipeString(command);
  WipeString(secret_);
  for (std::string& line : info) WipeString(line);  // an echo not recognised as one holds the PIN
  if (r == kRasErrUnrecognizedResponse) {
    // Refused: never a second try. A SIM whose last try this was asks for its PUK.
    if (CmeError(failure) == 12) return kRasErrSimPukRequired;
    std::string after;
    // A plain "ERROR" does not tell a wrong PIN from a blocked SIM, so the state is asked for once
    // more.
    if (SimState(timeouts.commandMs, after, failure) == 0 && SimFromState(after) == Sim::Puk)
      return kRasErrSimPukRequired;
    return kRasErrSimPinWrong;
  }
  if (r) return r;

  // Accepted: the SIM takes a moment to be ready (busy meanwhile).
  const std::uint64_t deadline = clock_.SteadyMs() + timeouts.simReadyMs;
  for (;;) {
    r = SimState(timeouts.commandMs, state, failure);
    // A refusal is expected while the SIM is busy and is judged as a state below; other errors end
    // the wait.
    if (r && r != kRasErrUnrecognizedResponse) return r;
    const Sim now = r ? SimFromRefusal(failure) : SimFromState(state);
    if (now == Sim::Ready) {
      // Tells AwaitRegistration that the modem may not have begun its search yet.
      simJustUnlocked_ = true;
      return 0;
    }
    if (now == Sim::Puk) return kRasErrSimPukRequired;
    const std::uint64_t at = clock_.SteadyMs();
    if (at >= deadline) return kRasErrSimNotReady;
    // The pause is cut to the time left, and the state is asked for once more after it before the
    // wait gives up.
    if (!line_.Pause(static_cast<std::uint32_t>(std::min<std::uint64_t>(kMobilePollMs, deadline - at))))
      return kCancelled;
  }
}

// Reads the state from both forms: "+CREG: 5" gives 5, `+CREG: 1,"00A1"` gives 1, and "+CREG: 0,1"
// gives 1, where the 0 is the reporting mode.
std::optional<int> ModemSession::RegistrationStat(std::string_view line, std::string_view prefix) {
  const std::optional<std::string_view> text = Fields(line, prefix);
  if (!text) return std::nullopt;
  const std::vector<std::string_view> f = SplitFields(*text);
  // "stat" and "stat,"lac",..." are the unsolicited form; "n,stat,..." the query's.
  const bool unsolicited = f.size() == 1 || (f.size() > 1 && !f[1].empty() && f[1].front() == '"');
  return Number(unsolicited ? f[0] : f[1]);
}

// `+COPS: 0,0,"Quux",7` gives "Quux" and "LTE". "+COPS: 0" names no operator: it returns true with
// both texts empty. On false they are left unchanged.
bool ModemSession::ParseOperator(std::string_view line, std::string& name, std::string& technology) {
  const std::optional<std::string_view> text = Fields(line, "+COPS");
  if (!text) return false;
  const std::vector<std::string_view> f = SplitFields(*text);
  if (!Number(f[0])) return false;
  name.clear();
  technology.clear();
  if (f.size() > 2) {
    std::string_view oper = f[2];
    // Two characters are required, so a lone quote is not cut at both ends.
    if (oper.size() >= 2 && oper.front() == '"' && oper.back() == '"') oper = oper.substr(1, oper.size() - 2);
    name = std::string(oper);
  }
  if (f.size() > 3)
    if (std::optional<int> act = Number(f[3])) technology = TechnologyName(*act);
  return true;
}

// Several access technologies share one name, as 4, 5 and 6 do; a number outside 0 to 13 gives an
// empty text.
std::string ModemSession::TechnologyName(int act) {
  switch (act) {
    case 0:
    case 1: return "GSM";
    case 2: return "UMTS";
    case 3:
    case 8: return "EDGE";
    case 4:
    case 5:
    case 6: return "HSPA";
    case 7:
    case 9:
    case 10: return "LTE";
    case 11:
    case 12:
    case 13: return "5G";
    default: return "";
  }
}

bool ModemSession::ParseSignal(std::string_view line, std::optional<int>& dbm) {
  const std::optional<std::string_view> text = Fields(line, "+CSQ");
  if (!text) return false;
  // Only the first of the two numbers is the signal strength: "+CSQ: 17,99" gives 17.
  const std::optional<int> rssi = Number(SplitFields(*text)[0]);
  if (!rssi) return false;
  dbm = CsqSignalDbm(*rssi);
  return true;
}

// The name goes between quotes in a command, where a quote or control character would end it
// early. "internet" passes; an empty name or a byte outside printable ASCII does not.
bool ModemSession::IsSafeApn(std::string_view apn) {
  return !apn.empty() &&
         std::all_of(apn.begin(), apn.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

// Asks for the circuit registration first and for LTE's only if that shows none. `error` is set
// when the conversation itself failed; a refused query just counts as an unknown state.
std::optional<int> ModemSession::QueryRegistration(std::uint32_t timeoutMs, std::uint32_t& error) {
  error = 0;
  auto ask = [&](const char* command, const char* prefix) -> std::optional<int> {
    std::vector<std::string> info;
    std::string failure;
    const std::uint32_t r = Query(command, timeoutMs, info, failure);
    if (r && r != kRasErrUnrecognizedResponse) error = r;
    if (r) return std::nullopt;
    std::optional<int> stat;
    for (const std::string& l : info)
      if (auto s = RegistrationStat(l, prefix)) stat = s;
    // "CSFB not preferred" is registered for data; SMS-only and emergency-only are not.
    if (stat == 9) return 1;
    // The states are reduced to 0 to 5: 10 becomes 5 (roaming), and 6, 7 and 8 become 0.
    if (stat == 10) return 5;
    if (stat && *stat > 5) return 0;
    return stat;
  };
  const std::optional<int> circuit = ask("AT+CREG?", "+CREG");
  if (error || Registered(circuit)) return circuit;
  const std::optional<int> eps = ask("AT+CEREG?", "+CEREG");
  if (error) return std::nullopt;
  if (Registered(eps)) return eps;
  // Searching goes before denied: with 3 from one query and 2 from the other the result is 2, so
  // the caller waits on instead of giving up.
  for (int wanted : {2, 3})
    if (circuit == wanted || eps == wanted) return wanted;
  return circuit ? circuit : eps;
}

// Polls until the modem is registered, is denied, stops searching or runs out of time. `status` is
// filled only once a network is registered, even one that is then refused for roaming.
std::uint32_t ModemSession::AwaitRegistration(bool allowRoaming, const MobileTimeouts& timeouts,
                                              RasMobileStatus& status) {
  const std::uint64_t start = clock_.SteadyMs();
  const std::uint64_t searchDeadline = start + timeouts.searchMs;
  for (;;) {
    std::uint32_t error = 0;
    const std::optional<int> stat = QueryRegistration(timeouts.commandMs, error);
    if (error) return error;
    const std::uint64_t now = clock_.SteadyMs();
    if (Registered(stat)) {
      status.roaming = stat == 5;
      // Read before roaming is judged, so that the caller can show which network was refused.
      if (std::uint32_t r = ReadNetwork(timeouts.commandMs, status)) return r;
      return stat == 5 && !allowRoaming ? kRasErrRoamingNotAllowed : 0;
    }
    // Right after its PIN the modem has not started searching yet.
    const bool settling = simJustUnlocked_ && stat != 3 && now < start + timeouts.simReadyMs;
    // Without a search under way more waiting would not help, so every state but 2 ends here once
    // the settling time is over.
    if (stat != 2 && !settling) return stat == 3 ? kRasErrRegistrationDenied : kRasErrNotRegistered;
    // The deadline is checked after a query, so at least one is made even with no time to search.
    if (now >= searchDeadline) return stat == 2 ? kRasErrNetworkSearchTimeout : kRasErrNotRegistered;
    if (!line_.Pause(static_cast<std::uint32_t>(std::min<std::uint64_t>(kMobilePollMs, searchDeadline - now))))
      return kCancelled;
  }
}

std::uint32_t ModemSession::ReadNetwork(std::uint32_t timeoutMs, RasMobileStatus& status) {
  auto ask = [&](const char* command, const char* prefix, std::optional<std::string>& line) -> std::uint32_t {
    std::vector<std::string> info;
    std::string failure;
    const std::uint32_t r = Query(command, timeoutMs, info, failure);
    // A refused query leaves its part of the status as it was. A timeout, a lost line or a cancel
    // is passed on.
    if (r == kRasErrUnrecognizedResponse) return 0;
    if (r == 0 && prefix)
      if (auto l = LastOf(info, prefix)) line = std::string(*l);
    return r;
  };
  std::optional<std::string> none, oper, signal;
  // Asks for the operator's long name in the next answer; its own answer holds nothing to read,
  // hence the null prefix.
  if (std::uint32_t r = ask("AT+COPS=3,0", nullptr, none)) return r;
  if (std::uint32_t r = ask("AT+COPS?", "+COPS", oper)) return r;
  if (std::uint32_t r = ask("AT+CSQ", "+CSQ", signal)) return r;
  if (oper) ParseOperator(*oper, status.operatorName, status.technology);
  if (signal && ParseSignal(*signal, status.signalDbm)) status.signalBars = MobileSignalBars(status.signalDbm);
  status.readAtMs = clock_.SteadyMs();
  return 0;
}

// Defines context 1: the name "internet" gives AT+CGDCONT=1,"IP","internet".
std::uint32_t ModemSession::SetPacketContext(std::string_view apn, std::uint32_t timeoutMs) {
  std::vector<std::string> info;
  std::string failure;
  return Query("AT+CGDCONT=1,\"IP\",\"" + std::string(apn) + "\"", timeoutMs, info, failure);
}

std::uint32_t ModemSession::PrepareMobile(const RasMobileDial& dial, const MobileTimeouts& timeouts,
                                          const std::function<void(const RasMobileStatus&)>& onStatus) {
  // The SIM comes first, because without it the modem cannot register for ordinary service.
  if (std::uint32_t r = UnlockSim(dial.pin, timeouts)) return r;
  RasMobileStatus status;
  const std::uint32_t r = AwaitRegistration(dial.allowRoaming, timeouts, status);
  // Registered (home, or roaming refused): the network has been read.
  if ((r == 0 || r == kRasErrRoamingNotAllowed) && onStatus) onStatus(status);
  if (r) return r;
  // With an empty name no context is sent, and the modem keeps the one it has.
  return dial.apn.empty() ? 0 : SetPacketContext(dial.apn, timeouts.commandMs);
}

void ModemSession::NoteTimeout() {
  if (transcript_) transcript_->Note("no answer in time");
}

// Hands over what was read past the last line taken, such as the far end's first bytes after the
// connect line. A moved-from string may hold anything, so the buffer is cleared explicitly.
std::string ModemSession::TakePending() {
  std::string out = std::move(buffer_);
  buffer_.clear();
  return out;
}

}  // namespace corvane
