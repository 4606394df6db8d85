#include "platform/remote/linux/ModemSession.h"

#include <algorithm>
#include <optional>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// A result word with nothing or more words after it ("DELAYED 30").
bool IsWord(std::string_view line, std::string_view word) {
  return StartsWithNoCase(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// Whether a command resets the modem, which then settles for a moment.
bool Resets(std::string_view command) {
  for (std::size_t i = 2; i < command.size(); ++i) {
    const char c = command[i];
    const bool amp = command[i - 1] == '&';
    if ((c == 'Z' || c == 'z') && !amp) return true;
    if ((c == 'F' || c == 'f') && amp) return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint32_t> ModemSession::DialResultError(std::string_view line) {
  if (line == "1" || line == "5" || StartsWithNoCase(line, "CONNECT")) return 0u;
  if (line == "7" || EqualsNoCase(line, "BUSY")) return kRasErrLineBusy;
  if (line == "8" || EqualsNoCase(line, "NO ANSWER")) return kRasErrNoAnswer;
  if (line == "3" || EqualsNoCase(line, "NO CARRIER")) return kRasErrNoCarrier;
  if (line == "6" || EqualsNoCase(line, "NO DIALTONE") || EqualsNoCase(line, "NO DIAL TONE")) return kRasErrNoDialtone;
  if (line == "4" || EqualsNoCase(line, "ERROR")) return kRasErrUnrecognizedResponse;
  if (IsWord(line, "BLACKLISTED")) return kRasErrNumberBlacklisted;
  if (IsWord(line, "DELAYED")) return kRasErrDialDelayed;
  return std::nullopt;
}

ModemSession::Wait ModemSession::NextLine(std::string& line, std::string_view echo, std::uint64_t deadlineMs) {
  for (;;) {
    std::size_t end;
    while ((end = buffer_.find_first_of("\r\n")) != std::string::npos) {
      std::string candidate = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
      if (candidate.empty() || (!echo.empty() && EqualsNoCase(candidate, echo))) continue;
      if (transcript_) transcript_->Received(candidate);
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

std::uint32_t ModemSession::Answer(std::string_view echo, std::uint64_t deadline) {
  std::string line;
  for (;;) {
    switch (NextLine(line, echo, deadline)) {
      case Wait::Timeout: NoteTimeout(); return kRasErrDeviceNotReady;
      case Wait::Closed: return kRasErrPortDisconnected;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (line == "0" || EqualsNoCase(line, "OK")) return 0;
    if (line == "4" || line == "3" || EqualsNoCase(line, "ERROR") || EqualsNoCase(line, "NO CARRIER"))
      return kRasErrUnrecognizedResponse;
    // Anything else (an identification line, unsolicited "RING") is not the answer yet.
  }
}

std::uint32_t ModemSession::Command(std::string_view command, std::uint32_t timeoutMs) {
  buffer_.clear();
  if (!Send(std::string(command) + "\r")) return kRasErrPortDisconnected;
  return Answer(command, clock_.SteadyMs() + timeoutMs);
}

std::uint32_t ModemSession::Recover(std::uint32_t timeoutMs) {
  // A quiet modem (Q1) runs its commands without a word: this one turns
  // the words on, and only then is answered.
  std::uint32_t r = Command("ATQ0", timeoutMs);
  if (r != kRasErrDeviceNotReady) return r;
  // Still online from an earlier call: what was written went to the far
  // end. The escape needs silence before and after it, and the modem
  // answers it once the second guard time has passed.
  if (!line_.Pause(kGuardMs)) return kCancelled;
  buffer_.clear();
  if (!Send("+++")) return kRasErrPortDisconnected;
  if (!line_.Pause(kGuardMs)) return kCancelled;
  r = Answer("", clock_.SteadyMs() + timeoutMs);
  if (r != 0) return r;
  if ((r = Command("ATH", timeoutMs))) return r;
  return Command("AT", timeoutMs);
}

std::uint32_t ModemSession::AwaitSettled(std::string_view probe, std::uint32_t timeoutMs) {
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  buffer_.clear();
  for (;;) {
    const std::uint64_t now = clock_.SteadyMs();
    if (now >= deadline) return kRasErrDeviceNotReady;
    // A late answer to an earlier probe counts as well: the buffer is kept.
    if (!Send(std::string(probe) + "\r")) return kRasErrPortDisconnected;
    std::uint32_t r = Answer(probe, std::min<std::uint64_t>(deadline, now + kSettleProbeMs));
    if (r != kRasErrDeviceNotReady) return r;
  }
}

std::uint32_t ModemSession::Initialize(std::string_view init, std::uint32_t timeoutMs) {
  std::uint32_t r = Command("AT", timeoutMs);
  if (r == kRasErrDeviceNotReady) r = Recover(timeoutMs);
  if (r) return r;
  if (init.empty()) return 0;
  std::string command(init);
  if (!StartsWithNoCase(command, "AT")) command = "AT" + command;
  r = Command(command, timeoutMs);
  if (!Resets(command)) return r;
  // A reset to a stored profile that is quiet answers nothing: result codes
  // are asked for again.
  if (r == kRasErrDeviceNotReady) return AwaitSettled("ATQ0", timeoutMs);
  return r ? r : AwaitSettled("AT", timeoutMs);
}
std::uint32_t ModemSession::Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs,
                                 std::string& connectLine) {
  buffer_.clear();
  const std::string command = std::string(pulse ? "ATDP" : "ATDT") + std::string(number);
  if (!Send(command + "\r")) return kRasErrPortDisconnected;
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  std::string line;
  for (;;) {
    switch (NextLine(line, command, deadline)) {
      case Wait::Timeout: NoteTimeout(); return kRasErrNoAnswer;
      case Wait::Closed: return kRasErrNoCarrier;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (auto error = DialResultError(line)) {
      if (*error == 0) connectLine = line;
      return *error;
    }
  }
}

bool ModemSession::Send(std::string_view bytes) {
  if (transcript_) {
    std::string_view shown = bytes;
    if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
    transcript_->Sent(shown);
  }
  return line_.Write(bytes);
}

void ModemSession::NoteTimeout() {
  if (transcript_) transcript_->Note("no answer in time");
}

std::string ModemSession::TakePending() {
  std::string out = std::move(buffer_);
  buffer_.clear();
  return out;
}

}  // namespace corvane
