#pragma once

#include <cstdint>
#include <deque>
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
  // How far back the traffic line's rate looks: long enough that a second
  // in which the counters happened not to move does not read as a silent line.
  static constexpr std::uint64_t kRateWindowMs = 5000;

  void Begin(std::uint64_t wallSeconds, const PopRecord& pop, const std::string& dialString);
  // The call is up (the tunnel's connect when there is one). The link's
  // counters, which may have run since the link came up, are read now as
  // the rate's starting point.
  void Connected(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs);
  bool Open() const { return entry_.has_value(); }
  bool IsConnected() const { return connectedAtMs_.has_value(); }

  // Asks the service for the link's counters; keeps the last good answer.
  // Returns the dialog's traffic line, empty when the link counts nothing.
  // Its rate is the counters' growth over the last kRateWindowMs of
  // readings (over what there is before that), counters and times both
  // from the readings; a line with one reading so far has no rate yet.
  std::string Sample(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs);

  // Ends the attempt; nullopt when none is open.
  std::optional<CallLogEntry> Finish(const std::string& result, std::uint32_t error, const std::string& reason,
                                     std::uint64_t steadyMs);

  // "1.5 KB" and the like.
  static std::string FormatBytes(std::uint64_t bytes);

 private:
  struct Reading {
    std::uint64_t atMs;
    std::uint64_t bytes;  // both ways
  };
  bool Read(RemoteAccessService& remote, RasConnHandle handle, std::uint64_t steadyMs);

  std::optional<CallLogEntry> entry_;
  std::optional<std::uint64_t> connectedAtMs_;
  std::optional<RasStatistics> last_;
  // Oldest first; the first one at least kRateWindowMs before the newest
  // once the call is that old.
  std::deque<Reading> readings_;
};

}  // namespace corvane
