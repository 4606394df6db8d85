/*
 * Turns a login script into a list of steps and plays them on a modem line. Parse only cuts the
 * text into words and gives each a role by its position; the escapes stay in until Run reaches the
 * step, because the same escape can mean different things in an expect and in a send. Run keeps
 * one receive buffer, one list of abort texts and one timeout for the whole script, so each step
 * works on what the earlier ones left behind. Inside Run a step's result is 0 for success, 1 for
 * an expect that timed out, or a code that ends the script.
 */
#include "platform/remote/linux/ChatScript.h"

#include <poll.h>
#include <chrono>

#include "platform/remote/RasErrors.h"
#include "platform/remote/linux/ModemSession.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

constexpr std::uint32_t kScriptFailed = kRasErrUnrecognizedResponse;

// The statements that open a line of the handheld's own script language
// ("proc main", "waitfor ...", "transmit ..."), which this runner cannot read:
// taken as expect-send pairs they would wait for texts that never come.
bool IsHandheldStatement(std::string_view word) {
  for (const char* statement : {"proc", "endproc", "waitfor", "transmit", "delay", "getip", "halt"})
    if (EqualsNoCase(word, statement)) return true;
  return false;
}

// Splits into words: blanks separate, quotes group, '#' lines are comments.
// Escapes are kept for the later decoding; a quoted word keeps no quotes.
// Errors name their line ("line 2: ...").
bool Words(std::string_view text, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  bool lineStart = true;
  int lineNumber = 1;
  // Returns false so that a caller can report and leave in one statement; the line number is
  // captured by reference and is the one reached at that moment.
  auto fail = [&](const std::string& reason) {
    error = Format("line %d: %s", lineNumber, reason.c_str());
    return false;
  };
  while (i < text.size()) {
    char c = text[i];
    // A line end separates words like a blank does, so an expect and its send may stand on
    // different lines.
    if (c == '\n') {
      lineStart = true;
      ++lineNumber;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Only a '#' that opens a line starts a comment; in "ogin: #x" it belongs to the send word.
    // The skip stops before the line end, which the next pass must still see to count the line.
    if (lineStart && c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    const bool firstOfLine = lineStart;
    lineStart = false;
    // Remembers the quotes after they are dropped: 'proc' is then an ordinary text, where a bare
    // proc at the start of a line is refused.
    bool quoted = false;
    std::string word;
    // Quoted and bare stretches that touch form one word: a'b c'd becomes "ab cd". A lone '' still
    // yields an empty word, which is needed for an expect that waits for nothing.
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
      char q = text[i];
      if (q == '\'' || q == '"') {
        quoted = true;
        ++i;
        while (i < text.size() && text[i] != q) {
          if (text[i] == '\n') return fail("a quoted word runs to the end of its line");
          // The backslash and the character after it are copied together, so an escaped quote does
          // not close the word.
          if (text[i] == '\\' && i + 1 < text.size()) word += text[i++];
          word += text[i++];
        }
        if (i >= text.size()) return fail("a quoted word is not closed");
        ++i;
      } else {
        // Outside quotes the same step keeps an escaped blank or quote inside the word.
        if (q == '\\' && i + 1 < text.size()) word += text[i++];
        word += text[i++];
      }
    }
    if (firstOfLine && !quoted && IsHandheldStatement(word))
      return fail("\"" + word + "\" is a statement of the handheld's script language, not an expect-send pair");
    words.push_back(std::move(word));
  }
  return true;
}

// A piece of a decoded send word: bytes, or a pause.
struct Piece {
  std::string bytes;
  int pauseMs = 0;
};

// Decodes the escapes of a word. `send` enables the send-only escapes;
// `endsLine` tells whether a send word gets its carriage return.
std::vector<Piece> Decode(std::string_view w, bool send, const ChatScript::Values* values, bool& endsLine) {
  // Starts with one empty piece so that out.back() is valid from the first character on.
  std::vector<Piece> out(1);
  endsLine = true;
  for (std::size_t i = 0; i < w.size(); ++i) {
    char c = w[i];
    if (c == '^' && i + 1 < w.size()) {
      // The low five bits give the control character: 'C' is 0x43, and 0x43 & 0x1F is 0x03. A '^'
      // at the very end has nothing to modify and stands for itself.
      out.back().bytes += static_cast<char>(w[++i] & 0x1F);
      continue;
    }
    if (c != '\\' || i + 1 >= w.size()) {
      out.back().bytes += c;
      continue;
    }
    char e = w[++i];
    switch (e) {
      case 'b': out.back().bytes += '\b'; break;
      case 'n': out.back().bytes += '\n'; break;
      case 'r': out.back().bytes += '\r'; break;
      case 's': out.back().bytes += ' '; break;
      case 't': out.back().bytes += '\t'; break;
      // Added as a char, not as a C string, so the NUL counts as a byte of the piece.
      case 'N': if (send) out.back().bytes += '\0'; break;
      // Only a \c that closes the word suppresses the carriage return; elsewhere it adds nothing.
      case 'c': if (send && i + 1 == w.size()) endsLine = false; break;
      // The pause gets a piece of its own and a fresh one follows for later bytes: "a\db" becomes
      // "a", 1000 ms, "b".
      case 'd': if (send) out.push_back({{}, 1000}), out.push_back({}); break;
      case 'p': if (send) out.push_back({{}, 100}), out.push_back({}); break;
      case 'T': if (send && values) out.back().bytes += values->phoneNumber; break;
      case 'U': if (send && values) out.back().bytes += values->userName; break;
      case 'P': if (send && values) out.back().bytes += values->password; break;
      case 'K': case 'q': break;  // break and quiet: nothing on this line
      default: out.back().bytes += e; break;  // \\ \' \" \- and the rest stand for themselves
    }
  }
  return out;
}

// Gives the plain text of an expect or ABORT word. Without `send` no pauses arise and \T, \U and
// \P add nothing, so the pieces can simply be joined.
std::string Flat(std::string_view w) {
  bool ends;
  std::string s;
  for (const auto& p : Decode(w, false, nullptr, ends)) s += p.bytes;
  return s;
}

// "a-b-c" at unescaped dashes.
std::vector<std::string> SplitDashes(std::string_view w) {
  // Starts with one part, so the caller may read parts[0] even for an empty word.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == '\\' && i + 1 < w.size()) {
      // The backslash stays in, since Decode runs on each part later and only then turns "\-" into
      // a plain dash.
      parts.back() += w[i];
      parts.back() += w[++i];
    } else if (w[i] == '-') {
      parts.emplace_back();
    } else {
      parts.back() += w[i];
    }
  }
  return parts;
}

}  // namespace

std::optional<ChatScript> ChatScript::Parse(std::string_view text, std::string& error) {
  std::vector<std::string> words;
  if (!Words(text, words, error)) return std::nullopt;
  ChatScript script;
  bool expectNext = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (expectNext) {
      // Keywords count only where an expect is due and only in capitals; at a send position ABORT
      // is a text to transmit.
      bool takesWord = w == "ABORT" || w == "TIMEOUT" || w == "SAY" || w == "REPORT" || w == "ECHO" ||
                       w == "HANGUP" || w == "CLR_ABORT" || w == "CLR_REPORT";
      if (takesWord) {
        if (i + 1 >= words.size()) {
          error = w + " needs a word after it";
          return std::nullopt;
        }
        const std::string& arg = words[++i];
        if (w == "ABORT") {
          if (arg.empty()) {
            error = "ABORT needs a text";
            return std::nullopt;
          }
          script.steps_.push_back({Step::Kind::Abort, arg});
        } else if (w == "TIMEOUT") {
          // At most five digits keeps the later conversion to milliseconds in range: 99999 seconds
          // are 99,999,000 ms, which fits 32 bits. "0" and "000" are refused.
          if (arg.empty() || arg.size() > 5 || arg.find_first_not_of("0123456789") != std::string::npos ||
              ReadLeadingInt(arg) == 0) {
            error = "TIMEOUT needs a number of seconds";
            return std::nullopt;
          }
          script.steps_.push_back({Step::Kind::Timeout, arg, static_cast<std::uint32_t>(ReadLeadingInt(arg))});
        }
        // expectNext stays true: a keyword and its word stand outside the alternation of expect
        // and send.
        continue;
      }
      script.steps_.push_back({Step::Kind::Expect, w});
      expectNext = false;
    } else {
      script.steps_.push_back({Step::Kind::Send, w});
      expectNext = true;
    }
  }
  return script;
}

std::uint32_t ChatScript::Run(ModemLine& line, Clock& clock, std::string pending, const Values& values,
                              std::uint32_t defaultTimeoutMs) const {
  std::vector<std::string> aborts;
  std::uint32_t timeoutMs = defaultTimeoutMs;
  // Text that came with the modem's answer is searched first, so a prompt that is already there is
  // not waited for.
  std::string buffer = std::move(pending);

  auto send = [&](std::string_view word) -> std::uint32_t {
    bool endsLine;
    for (const Piece& p : Decode(word, true, &values, endsLine)) {
      // A pause that ends early means the wait was cancelled, which the caller must be able to
      // tell from a failed write.
      if (p.pauseMs > 0 && !line.Pause(static_cast<std::uint32_t>(p.pauseMs))) return ModemSession::kCancelled;
      if (!p.bytes.empty() && !line.Write(p.bytes)) return kScriptFailed;
    }
    if (endsLine && !line.Write("\r")) return kScriptFailed;
    return 0;
  };
  // 0 when `want` arrived; 1 on timeout; else an error.
  auto expect = [&](const std::string& want) -> std::uint32_t {
    // Returns before the abort texts are looked at and before anything is read.
    if (want.empty()) return 0;
    // Set once per expect, so a line that keeps trickling data cannot extend the wait.
    const std::uint64_t deadline = clock.SteadyMs() + timeoutMs;
    for (;;) {
      if (auto at = buffer.find(want); at != std::string::npos) {
        // Drops everything up to the end of the match and keeps the rest, which may already hold
        // the next prompt.
        buffer.erase(0, at + want.size());
        return 0;
      }
      // Tested after the wanted text, so when both are in the buffer the expect succeeds.
      for (const auto& a : aborts)
        if (buffer.find(a) != std::string::npos) return kScriptFailed;
      // Comes after both searches, so data delivered by the last read before the deadline still
      // counts.
      if (clock.SteadyMs() >= deadline) return 1;
      switch (line.Read(buffer, deadline)) {
        case ModemLine::ReadResult::Data:
        // Neither ends the wait here: the next round searches the buffer again and checks the
        // deadline itself.
        case ModemLine::ReadResult::Timeout: break;
        case ModemLine::ReadResult::Closed: return kScriptFailed;
        case ModemLine::ReadResult::Cancelled: return ModemSession::kCancelled;
      }
      // Keep the buffer bounded: only a tail long enough to hold a match matters.
      if (buffer.size() > 8192) buffer.erase(0, buffer.size() - 4096);
    }
  };

  for (const Step& step : steps_) {
    switch (step.kind) {
      // Abort texts add up and apply to the expects after this step, including what is already in
      // the buffer by then.
      case Step::Kind::Abort: aborts.push_back(Flat(step.text)); break;
      case Step::Kind::Timeout: timeoutMs = step.timeoutSeconds * 1000; break;
      case Step::Kind::Send:
        if (std::uint32_t r = send(step.text)) return r;
        break;
      case Step::Kind::Expect: {
        // Even parts are expects and odd ones sends: "ogin:-\r-ogin:" gives "ogin:", "\r",
        // "ogin:".
        std::vector<std::string> parts = SplitDashes(step.text);
        std::uint32_t r = expect(Flat(parts[0]));
        // Each further send-expect pair is tried only while the expect before it timed out.
        for (std::size_t i = 1; r == 1 && i + 1 < parts.size(); i += 2) {
          if (std::uint32_t s = send(parts[i])) return s;
          r = expect(Flat(parts[i + 1]));
        }
        // The value 1 is private to Run and must not reach the caller, who gets 652 for a timeout.
        if (r == 1) return kScriptFailed;
        if (r != 0) return r;
        break;
      }
    }
  }
  return 0;
}

}  // namespace corvane
