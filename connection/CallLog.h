#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DeviceRoot;

// One dial attempt as the call log keeps it. Never a password: only what the
// Connection Status dialog shows and the figures of the link.
struct CallLogEntry {
  std::uint64_t startedAt = 0;  // seconds since 1970-01-01 UTC
  std::string popId;            // the access point's POP
  std::string city;             // its CITY
  std::string dialString;       // what was dialled
  // "connected" (the line came up; `reason` says how it ended), "failed",
  // "cancelled".
  std::string result;
  std::uint32_t error = 0;            // the RAS error of a failed attempt, else 0
  std::string reason;                 // how a connected call ended: "user", "terminated", "idle", "limit", ...
  std::uint64_t durationSeconds = 0;  // connected time, 0 when the line never came up
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesReceived = 0;
  // The attempt's own log (the modem dialogue and the link's messages,
  // platform/remote/CallTranscript.h): kept beside the log, not in its line.
  std::string transcript;
};

// The device's call log: one line per attempt, appended; when the file
// reaches `maxBytes` it becomes the one old file ("<name>.1", replacing an
// older one) and a new file begins. Lines are tab-separated fields with
// backslash escapes for tab, line end and backslash, each field ended by a
// tab, so that a line cut short is recognised and dropped.
//
// Several processes of a device append to one log (two dialers, the tool):
// an append, its rotation included, holds an exclusive lock on "<name>.lock"
// beside the log, and a read a shared one, so no line is lost or read twice.
//
// An attempt's transcript goes, in the same locked step, to
// "<name>.transcripts" beside the log (mode 0600: it holds the numbers
// dialled and the link's addresses), one line per attempt: the attempt's
// own log line followed by the escaped transcript as one more field, and
// the terminating tab. That file has its own bound (`maxTranscriptBytes`)
// and its one old file ("<name>.transcripts.1"); a transcript longer than
// half the bound keeps its first part.
class CallLog {
 public:
  static constexpr std::uint64_t kDefaultMaxBytes = 256 * 1024;
  static constexpr const char* kPath = "\\Windows\\calls.log";

  explicit CallLog(std::filesystem::path path, std::uint64_t maxBytes = kDefaultMaxBytes,
                   std::uint64_t maxTranscriptBytes = kDefaultMaxBytes);
  // The device's log.
  static std::filesystem::path DevicePath(const DeviceRoot& root);

  // False when the line could not be written (or the lock not taken).
  bool Append(const CallLogEntry& entry) const;
  // The old file's attempts, then the current file's, oldest first; lines
  // that do not parse are skipped.
  std::vector<CallLogEntry> Read() const;
  // The transcript kept with `entry` (as Read gave it); nullopt when none
  // was kept or it has rotated away.
  std::optional<std::string> ReadTranscript(const CallLogEntry& entry) const;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path OldPath() const;
  std::filesystem::path LockPath() const;
  std::filesystem::path TranscriptPath() const;
  std::filesystem::path OldTranscriptPath() const;

  static std::string FormatLine(const CallLogEntry& entry);
  static std::optional<CallLogEntry> ParseLine(std::string_view line);

 private:
  std::filesystem::path path_;
  std::uint64_t maxBytes_;
  std::uint64_t maxTranscriptBytes_;
};

}  // namespace corvane
