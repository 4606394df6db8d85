#include "platform/remote/linux/ModemSession.h"

#include <optional>

#include "platform/remote/linux/PppdExitCodes.h"
#include "platform/remote/RasRecords.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

std::optional<std::uint32_t> ModemSession::DialResultError(std::string_view line) {
  if (StartsWithNoCase(line, "CONNECT")) return 0u;
  if (EqualsNoCase(line, "BUSY")) return kRasErrLineBusy;
  if (EqualsNoCase(line, "NO ANSWER")) return kRasErrNoAnswer;
  if (EqualsNoCase(line, "NO CARRIER")) return kRasErrNoCarrier;
  if (EqualsNoCase(line, "NO DIALTONE") || EqualsNoCase(line, "NO DIAL TONE")) return kRasErrNoDialtone;
  if (EqualsNoCase(line, "ERROR")) return kRasErrUnrecognizedResponse;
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

std::uint32_t ModemSession::Command(std::string_view command, std::uint32_t timeoutMs) {
  buffer_.clear();
  if (!line_.Write(std::string(command) + "\r")) return kRasErrPortDisconnected;
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  std::string line;
  for (;;) {
    switch (NextLine(line, command, deadline)) {
      case Wait::Timeout: return kRasErrDeviceNotReady;
      case Wait::Closed: return kRasErrPortDisconnected;
      case Wait::Cancelled: return kCancelled;
      case Wait::Line: break;
    }
    if (EqualsNoCase(line, "OK")) return 0;
    if (EqualsNoCase(line, "ERROR") || EqualsNoCase(line, "NO CARRIER")) return kRasErrUnrecognizedResponse;
    // Anything else (an identification line, unsolicited "RING") is not the answer yet.
  }
}

std::uint32_t ModemSession::Initialize(std::string_view init, std::uint32_t timeoutMs) {
  if (std::uint32_t r = Command("AT", timeoutMs)) return r;
  if (init.empty()) return 0;
  std::string command(init);
  if (!StartsWithNoCase(command, "AT")) command = "AT" + command;
  return Command(command, timeoutMs);
}

std::uint32_t ModemSession::Dial(std::string_view number, bool pulse, std::uint32_t timeoutMs,
                                 std::string& connectLine) {
  buffer_.clear();
  const std::string command = std::string(pulse ? "ATDP" : "ATDT") + std::string(number);
  if (!line_.Write(command + "\r")) return kRasErrPortDisconnected;
  const std::uint64_t deadline = clock_.SteadyMs() + timeoutMs;
  std::string line;
  for (;;) {
    switch (NextLine(line, command, deadline)) {
      case Wait::Timeout: return kRasErrNoAnswer;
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

std::string ModemSession::TakePending() {
  std::string out = std::move(buffer_);
  buffer_.clear();
  return out;
}

}  // namespace corvane
