#include "connection/CallLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

#include "platform/system/DeviceRoot.h"
#include "platform/system/FileLock.h"

namespace corvane {
namespace {

constexpr std::size_t kFieldCount = 11;

void Escape(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char n = line[++i];
      fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Appends `bytes` to `path`, made 0600 when it is new; false when not all
// of them were written.
bool AppendPrivate(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

// Moves `path` to `old` when `adding` more bytes would take it past `max`.
bool RotateIfFull(const std::filesystem::path& path, const std::filesystem::path& old, std::uint64_t adding,
                  std::uint64_t max) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size + adding <= max) return true;
  std::filesystem::rename(path, old, ec);
  return !ec;
}

template <typename T>
bool Number(const std::string& text, T& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

CallLog::CallLog(std::filesystem::path path, std::uint64_t maxBytes, std::uint64_t maxTranscriptBytes)
    : path_(std::move(path)), maxBytes_(maxBytes), maxTranscriptBytes_(maxTranscriptBytes) {}

std::filesystem::path CallLog::DevicePath(const DeviceRoot& root) { return root.Map(kPath); }

std::filesystem::path CallLog::OldPath() const {
  std::filesystem::path old = path_;
  old += ".1";
  return old;
}

std::filesystem::path CallLog::LockPath() const {
  std::filesystem::path lock = path_;
  lock += ".lock";
  return lock;
}

std::filesystem::path CallLog::TranscriptPath() const {
  std::filesystem::path p = path_;
  p += ".transcripts";
  return p;
}

std::filesystem::path CallLog::OldTranscriptPath() const {
  std::filesystem::path p = TranscriptPath();
  p += ".1";
  return p;
}

std::string CallLog::FormatLine(const CallLogEntry& e) {
  std::string out = std::to_string(e.startedAt);
  for (std::string_view text : {std::string_view(e.popId), std::string_view(e.city), std::string_view(e.dialString),
                                std::string_view(e.result)}) {
    out += '\t';
    Escape(out, text);
  }
  out += '\t' + std::to_string(e.error) + '\t';
  Escape(out, e.reason);
  out += '\t' + std::to_string(e.durationSeconds) + '\t' + std::to_string(e.bytesSent) + '\t' +
         std::to_string(e.bytesReceived) + '\t';
  return out;
}

std::optional<CallLogEntry> CallLog::ParseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> f = SplitFields(line);
  if (f.size() != kFieldCount) return std::nullopt;
  CallLogEntry e;
  if (!Number(f[0], e.startedAt) || !Number(f[5], e.error) || !Number(f[7], e.durationSeconds) ||
      !Number(f[8], e.bytesSent) || !Number(f[9], e.bytesReceived))
    return std::nullopt;
  e.popId = f[1];
  e.city = f[2];
  e.dialString = f[3];
  e.result = f[4];
  e.reason = f[6];
  // The last field is the terminator's empty field: a line cut short by a
  // crash mid-write has none and is dropped.
  if (!f[10].empty()) return std::nullopt;
  return e;
}

bool CallLog::Append(const CallLogEntry& entry) const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  const std::string line = FormatLine(entry) + "\n";
  // The size seen, the rotation and the write must be one step: two writers
  // that both see the file full would otherwise both rotate, the second
  // putting the first's fresh file in place of the old one.
  const auto lock = FileLock::Acquire(LockPath(), FileLock::Mode::Exclusive, true);
  if (!lock) return false;
  if (!RotateIfFull(path_, OldPath(), line.size(), maxBytes_)) return false;
  {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << line;
    out.flush();
    if (!out) return false;
  }
  if (entry.transcript.empty()) return true;
  std::string record = FormatLine(entry);
  std::string transcript;
  Escape(transcript, entry.transcript);
  // One attempt never takes more than half the file: the start of the call
  // (its dialogue) is what stays.
  const std::size_t room = static_cast<std::size_t>(maxTranscriptBytes_ / 2);
  if (record.size() + transcript.size() + 2 > room) {
    std::size_t keep = room > record.size() + 2 ? room - record.size() - 2 : 0;
    // Not inside an escape: a cut "\\" would escape the terminating tab.
    std::size_t backslashes = 0;
    while (backslashes < keep && transcript[keep - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 1) --keep;
    transcript.resize(keep);
  }
  record += transcript + "\t\n";
  return RotateIfFull(TranscriptPath(), OldTranscriptPath(), record.size(), maxTranscriptBytes_) &&
         AppendPrivate(TranscriptPath(), record);
}

std::optional<std::string> CallLog::ReadTranscript(const CallLogEntry& entry) const {
  const std::string key = FormatLine(entry);
  std::optional<std::string> found;
  const auto lock = FileLock::Acquire(LockPath(), FileLock::Mode::Shared, true);
  for (const std::filesystem::path& p : {OldTranscriptPath(), TranscriptPath()}) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // The key's fields, then one more and its terminator: a line cut short has none.
      if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 || line.back() != '\t') continue;
      // Exactly that one field: a tab of its own would mean another line's form.
      std::vector<std::string> f =
          SplitFields(std::string_view(line).substr(key.size(), line.size() - key.size() - 1));
      if (f.size() == 1) found = std::move(f[0]);
    }
  }
  return found;
}

std::vector<CallLogEntry> CallLog::Read() const {
  std::vector<CallLogEntry> entries;
  // Without the lock (a log folder the reader may not write) the files are
  // read as they stand.
  const auto lock = FileLock::Acquire(LockPath(), FileLock::Mode::Shared, true);
  for (const std::filesystem::path& p : {OldPath(), path_}) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (auto e = ParseLine(line)) entries.push_back(std::move(*e));
  }
  return entries;
}

}  // namespace corvane
