/*
 * Follows a dial attempt from Begin through Connected and Sample to Finish, which hands over its
 * log entry. Connected and Sample both go through Read, which keeps the last counters for the log
 * and a short queue of readings for the rate. entry_ marks an open attempt, connectedAtMs_ a line
 * that came up.
 */
#include "connection/CallAttempt.h"

#include "phonebook/PopRecord.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/TextFormat.h"
#include "platform/system/TranslatedText.h"

namespace corvane {

void CallAttempt::Begin(std::uint64_t wallSeconds, const PopRecord& pop, const std::string& dialString) {
  entry_ = CallLogEntry{};
  entry_->startedAt = wallSeconds;
  entry_->popId = std::string(pop.POP());
  entry_->city = std::string(pop.CITY());
  entry_->dialString = dialString;
  connectedAtMs_.reset();
  last_.reset();
  readings_.clear();
}

void CallAttempt::Connected(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs) {
  if (!entry_) return;
  // Set even if the counters can't be read; the rate then starts with the first reading that
  // succeeds.
  connectedAtMs_ = steadyMs;
  readings_.clear();
  Read(remote, handle, steadyMs);
}

std::string CallAttempt::FormatBytes(std::uint64_t bytes) {
  if (bytes < 1024) return Format("%llu B", static_cast<unsigned long long>(bytes));
  if (bytes < 1024 * 1024) return Format("%.1f KB", static_cast<double>(bytes) / 1024);
  return Format("%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
}

bool CallAttempt::Read(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs) {
  RasStatistics now;
  // A failed query leaves last_ alone, so Finish still logs the last good counters.
  if (handle == 0 || remote.GetConnectionStatistics(handle, now) != 0) return false;
  last_ = now;
  const Reading reading{steadyMs, now.bytesSent + now.bytesReceived};
  // Counters that went back belong to a link that started again: the rate
  // starts again with them.
  if (!readings_.empty() && (reading.bytes < readings_.back().bytes || reading.atMs < readings_.back().atMs))
    readings_.clear();
  // Two readings at the same time would make Sample divide by zero, so the newer replaces the
  // older.
  if (!readings_.empty() && readings_.back().atMs == reading.atMs) readings_.pop_back();
  // Trimming keeps one reading at or beyond the window's edge: at 16000 the reading at 11000 stays
  // in front and the one at 10000 goes.
  readings_.push_back(reading);
  while (readings_.size() > 1 && readings_[1].atMs + kRateWindowMs <= steadyMs) readings_.pop_front();
  return true;
}

std::string CallAttempt::Sample(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs) {
  if (!Read(remote, handle, steadyMs)) return {};
  std::string line = TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "Sent: %s  Received: %s"),
                              FormatBytes(last_->bytesSent).c_str(), FormatBytes(last_->bytesReceived).c_str());
  if (readings_.size() < 2) return line;
  const Reading& from = readings_.front();
  const Reading& to = readings_.back();
  const std::uint64_t rate = (to.bytes - from.bytes) * 1000 / (to.atMs - from.atMs);
  return line + TrFormat(CORVANE_TRANSLATE_NOOP("corvane", "  Rate: %s/s"), FormatBytes(rate).c_str());
}

std::optional<CallLogEntry> CallAttempt::Finish(const std::string& result, std::uint32_t error,
                                                const std::string& reason, std::uint64_t steadyMs) {
  if (!entry_) return std::nullopt;
  CallLogEntry e = std::move(*entry_);
  // Cleared so that a second Finish returns nullopt and the attempt is logged once.
  entry_.reset();
  // A call that came up is logged as connected whatever result is passed, and only such a call
  // keeps its reason.
  e.result = connectedAtMs_ ? "connected" : result;
  e.error = error;
  e.reason = connectedAtMs_ ? reason : std::string();
  // Whole seconds, rounded down: 5900 ms logs 5. The comparison keeps the unsigned subtraction
  // from wrapping.
  if (connectedAtMs_ && steadyMs > *connectedAtMs_) e.durationSeconds = (steadyMs - *connectedAtMs_) / 1000;
  if (last_) {
    e.bytesSent = last_->bytesSent;
    e.bytesReceived = last_->bytesReceived;
  }
  connectedAtMs_.reset();
  last_.reset();
  return e;
}

}  // namespace corvane
