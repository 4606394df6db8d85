#include "connection/CallAttempt.h"

#include "phonebook/PopRecord.h"
#include "platform/remote/RemoteAccessService.h"
#include "platform/system/TextFormat.h"

namespace corvane {

void CallAttempt::Begin(std::uint64_t wallSeconds, const PopRecord& pop, const std::string& dialString,
                        std::uint64_t steadyMs) {
  entry_ = CallLogEntry{};
  entry_->startedAt = wallSeconds;
  entry_->popId = std::string(pop.POP());
  entry_->city = std::string(pop.CITY());
  entry_->dialString = dialString;
  connectedAtMs_.reset();
  last_.reset();
  lastAtMs_ = steadyMs;
  rate_ = 0;
}

void CallAttempt::Connected(std::uint64_t steadyMs) {
  if (!entry_) return;
  connectedAtMs_ = steadyMs;
  lastAtMs_ = steadyMs;
}

std::string CallAttempt::FormatBytes(std::uint64_t bytes) {
  if (bytes < 1024) return Format("%llu B", static_cast<unsigned long long>(bytes));
  if (bytes < 1024 * 1024) return Format("%.1f KB", static_cast<double>(bytes) / 1024);
  return Format("%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
}

std::string CallAttempt::Sample(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs) {
  RasStatistics now;
  if (handle == 0 || remote.GetConnectionStatistics(handle, now) != 0) return {};
  const RasStatistics before = last_.value_or(RasStatistics{});
  if (steadyMs > lastAtMs_) {
    const std::uint64_t moved = (now.bytesSent - before.bytesSent) + (now.bytesReceived - before.bytesReceived);
    rate_ = static_cast<double>(moved) * 1000.0 / static_cast<double>(steadyMs - lastAtMs_);
  }
  last_ = now;
  lastAtMs_ = steadyMs;
  return Format("Sent: %s  Received: %s  Rate: %s/s", FormatBytes(now.bytesSent).c_str(),
                FormatBytes(now.bytesReceived).c_str(), FormatBytes(static_cast<std::uint64_t>(rate_)).c_str());
}

std::optional<CallLogEntry> CallAttempt::Finish(const std::string& result, std::uint32_t error,
                                                const std::string& reason, std::uint64_t steadyMs) {
  if (!entry_) return std::nullopt;
  CallLogEntry e = std::move(*entry_);
  entry_.reset();
  e.result = connectedAtMs_ ? "connected" : result;
  e.error = error;
  e.reason = connectedAtMs_ ? reason : std::string();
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
