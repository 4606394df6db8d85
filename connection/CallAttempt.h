#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "connection/CallLog.h"
#include "platform/remote/RasRecords.h"

namespace corvane {

class PopRecord;
class RemoteAccessService;

// One dial attempt's record while it runs: when it started, on which access
// point and string, when the line came up and the traffic seen so far.
// Times are the controller's: `wallSeconds` since 1970, `steadyMs` monotonic.
class CallAttempt {
 public:
  void Begin(std::uint64_t wallSeconds, const PopRecord& pop, const std::string& dialString, std::uint64_t steadyMs);
  void Connected(std::uint64_t steadyMs);
  bool Open() const { return entry_.has_value(); }
  bool IsConnected() const { return connectedAtMs_.has_value(); }

  // Asks the service for the link's counters; keeps the last good answer.
  // Returns the dialog's traffic line, empty when the link counts nothing.
  std::string Sample(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs);

  // Ends the attempt; nullopt when none is open.
  std::optional<CallLogEntry> Finish(const std::string& result, std::uint32_t error, const std::string& reason,
                                     std::uint64_t steadyMs);

  // "1.5 KB" and the like.
  static std::string FormatBytes(std::uint64_t bytes);

 private:
  std::optional<CallLogEntry> entry_;
  std::optional<std::uint64_t> connectedAtMs_;
  std::optional<RasStatistics> last_;
  std::uint64_t lastAtMs_ = 0;
  double rate_ = 0;  // bytes per second, both ways
};

}  // namespace corvane
