// corvane-ctl log: the device's call log.
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/CallLog.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TerminalText.h"
#include "platform/system/TextFormat.h"
#include "tools/CtlVerb.h"
#include "tools/JsonText.h"

namespace corvane::ctl {
namespace {

// Parses the arguments of the log verb, reads the device's call log once, and prints it as text
// lines, as a JSON array, or as one chosen attempt with its transcript. Run does the parsing and
// reading and hands a --call request to ShowCall, which picks the entry by its position in the
// list Run has read. The listing and ShowCall build their output with the same TextLine and Json,
// so an attempt shows the same fields either way. Strings from the log pass through TerminalText
// on the text path and JsonString on the JSON path.
constexpr const char kUsage[] =
    "usage: corvane-ctl log [--json] [--call N]\n"
    "The device's call log, oldest first: every dial attempt's start (UTC), access\n"
    "point, city, dialled string, result (connected, failed, cancelled), RAS error,\n"
    "how a connected call ended (user, terminated, idle, limit, ended, signal),\n"
    "connected seconds and bytes sent and received. The log is \\Windows\\calls.log\n"
    "of the device root; at 256 KiB it becomes \\Windows\\calls.log.1 (one old file\n"
    "kept). Text from the phonebook is printed with the characters that would\n"
    "control the terminal escaped (\\xNN, \\u00NN).\n"
    "  --json     the attempts as a JSON array of objects\n"
    "  --call N   one attempt and its own log: the modem dialogue (commands and\n"
    "             answers) and pppd's messages, kept in \\Windows\\calls.log.transcripts\n"
    "             (256 KiB, one old file kept). N counts the attempts as listed,\n"
    "             1 the oldest; a negative N counts back from the newest (-1)\n"
    "Exit 0 done, 1 no such attempt, 2 bad usage.\n"
    "The device root is CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n";

// gmtime_r keeps the result independent of the local time zone, as the trailing Z promises:
// 1797588000 gives 2026-12-18T10:00:00Z.
std::string UtcText(std::uint64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// One object without a line end. The closing brace must stay the last character, because ShowCall
// removes it to add members of its own.
std::string Json(const CallLogEntry& e) {
  return "{\"time\":" + JsonString(UtcText(e.startedAt)) + ",\"pop\":" + JsonString(e.popId) +
         ",\"city\":" + JsonString(e.city) + ",\"dialString\":" + JsonString(e.dialString) +
         ",\"result\":" + JsonString(e.result) + ",\"error\":" + std::to_string(e.error) +
         ",\"reason\":" + JsonString(e.reason) + ",\"durationSeconds\":" + std::to_string(e.durationSeconds) +
         ",\"bytesSent\":" + std::to_string(e.bytesSent) + ",\"bytesReceived\":" + std::to_string(e.bytesReceived) +
         "}";
}

// The listing's line of one attempt.
std::string TextLine(const CallLogEntry& e) {
  // The fields come from the phonebook and the dialer: a POP id may carry
  // escape sequences or a line end meant for the terminal.
  std::string line =
      Format("%s  %s %s  %s  %s", UtcText(e.startedAt).c_str(), TerminalText(e.popId).c_str(),
             TerminalText(e.city).c_str(), TerminalText(e.dialString).c_str(), TerminalText(e.result).c_str());
  // The error code directly follows the result, as in "failed 676"; 0 stands for no error and is
  // left out.
  if (e.error != 0) line += Format(" %u", e.error);
  if (!e.reason.empty()) line += " (" + TerminalText(e.reason) + ")";
  // The casts make the arguments match %llu whatever integer types the entry uses.
  line += Format("  %llus  sent %llu  received %llu\n", static_cast<unsigned long long>(e.durationSeconds),
                 static_cast<unsigned long long>(e.bytesSent), static_cast<unsigned long long>(e.bytesReceived));
  return line;
}

// "--call N": a whole number, negative allowed.
std::optional<long long> CallNumber(const std::string& text) {
  // The index where the digits begin: 1 after a minus sign, else 0. "-" alone has size 1 and is
  // turned down below, as is an empty text.
  const std::size_t digits = text.starts_with('-') ? 1 : 0;
  // The limit of 12 characters is what keeps std::stoll from throwing: a number that short fits a
  // long long with room to spare.
  if (text.size() <= digits || text.size() > 12 || text.find_first_not_of("0123456789", digits) != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

// Finds attempt n in the entries, fetches its transcript from the log, and prints both. A number
// outside the list is reported with the list's length and yields kExitUserError, with nothing on
// standard output.
int ShowCall(const CallLog& log, const std::vector<CallLogEntry>& entries, long long n, bool json) {
  const long long count = static_cast<long long>(entries.size());
  // With two entries, 1 gives index 0, -1 gives 1 and -2 gives 0. 0 gives index 2, one past the
  // end, so the range check refuses it without a case of its own.
  const long long index = n > 0 ? n - 1 : count + n;
  if (index < 0 || index >= count) {
    std::fprintf(stderr, "corvane-ctl log: no attempt %lld: the log lists %lld\n", n, count);
    return kExitUserError;
  }
  const CallLogEntry& e = entries[static_cast<std::size_t>(index)];
  const std::optional<std::string> transcript = log.ReadTranscript(e);
  if (json) {
    std::string out = Json(e);
    // Drops the closing brace so that call and transcript become members of the same object; the
    // brace is put back at the end.
    out.pop_back();
    // The position is written counted from 1 even when a negative number was asked for: -1 of two
    // attempts is written as 2. A transcript that was not kept is null, which a script can tell
    // from an empty string.
    out += ",\"call\":" + std::to_string(index + 1) +
           ",\"transcript\":" + (transcript ? JsonString(*transcript) : std::string("null")) + "}\n";
    std::fputs(out.c_str(), stdout);
    return kExitOk;
  }
  std::string out = TextLine(e);
  if (!transcript) {
    out += "(no log of this attempt was kept)\n";
  } else {
    // The modem's answers and pppd's lines are outside text as well.
    std::size_t start = 0;
    // The transcript is split at its line ends before escaping, since TerminalText would turn a
    // line end into visible text. A final '\n' leaves start at the size, so no empty line follows.
    while (start < transcript->size()) {
      std::size_t end = transcript->find('\n', start);
      // A last line without a line end runs to the end of the text; start then becomes size + 1,
      // which ends the loop too.
      if (end == std::string::npos) end = transcript->size();
      out += "  " + TerminalText(std::string_view(*transcript).substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

int Run(const std::vector<std::string>& args) {
  // Arguments are taken in order, so a help word prints the usage at once, unless a wrong argument
  // before it has already ended the run.
  bool json = false;
  std::optional<long long> call;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsHelp(a)) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (a == "--json") {
      json = true;
    } else if (a == "--call" && i + 1 < args.size() && !call && (call = CallNumber(args[i + 1]))) {
      // The condition above has already parsed and stored the number; this skips its word. A
      // second --call, a missing number or a malformed one fails that condition and ends in the
      // usage.
      ++i;
    } else {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
  }
  const CallLog log(CallLog::DevicePath(DeviceRoot::FromEnvironment()));
  const std::vector<CallLogEntry> entries = log.Read();
  // Tested before the plain JSON case, so --call with --json gives one object, not an array.
  if (call) return ShowCall(log, entries, *call, json);
  if (json) {
    std::string out = "[";
    // The separator goes before each entry but the first, so an empty log prints "[]".
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? ",\n " : "") + Json(entries[i]);
    std::fputs((out + "]\n").c_str(), stdout);
    return kExitOk;
  }
  for (const CallLogEntry& e : entries) std::fputs(TextLine(e).c_str(), stdout);
  return kExitOk;
}

// Run has internal linkage, so this object is its one link to the rest of the program.
const CtlVerbRegistration kRegistration({"log", "the device's call log", Run});

}  // namespace
}  // namespace corvane::ctl
