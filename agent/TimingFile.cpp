#include "agent/TimingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "agent/LockedFile.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxLineChars = 1023;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%lu" of the handheld's runtime, where unsigned long has 32 bits:
// leading white space, an optional sign, at least one digit; too large a
// number gives the largest value, a minus sign negates modulo 2^32.
bool ScanUnsigned32(std::string_view& text, std::uint32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t digits = i;
  std::uint64_t n = 0;
  bool overflow = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n = n * 10 + static_cast<unsigned>(text[i] - '0');
    if (n > 0xFFFFFFFFull) {
      overflow = true;
      n = 0xFFFFFFFFull;
    }
    ++i;
  }
  if (i == digits) return false;
  std::uint32_t v = static_cast<std::uint32_t>(n);
  if (overflow) v = 0xFFFFFFFFu;
  else if (negative) v = static_cast<std::uint32_t>(0u - v);
  value = v;
  text.remove_prefix(i);
  return true;
}

// The first lines of the file the way the handheld's wide line reader hands
// them out: up to a line feed, at most 1023 characters each.
std::string_view NextLine(std::string_view& text) {
  std::size_t end = text.find('\n');
  std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view line = text.substr(0, take);
  if (CharCount(line) > kMaxLineChars) line = FirstChars(line, kMaxLineChars);
  text.remove_prefix(line.size());
  return line;
}

// The two lines a report run uses are at most 1023 characters each, and a
// character takes at most four bytes of UTF-16 (a surrogate pair). Whatever
// follows them is never looked at, so it is never read: a timing file that
// grew by many marks costs what a fresh one does. The count is even, so the
// prefix never cuts a UTF-16 unit in two.
constexpr std::size_t kMostBytesUsed = 2 * kMaxLineChars * 4;

// Up to `limit` bytes from the start of the file, fewer only at its end.
std::optional<std::string> ReadLeadingBytes(LockedFile& file, std::size_t limit) {
  std::string bytes(limit, '\0');
  std::size_t have = 0;
  while (have < limit) {
    ssize_t n = ::pread(file.Descriptor(), bytes.data() + have, limit - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace

std::string FormatTimeLine(FileTime time) {
  return Format("%lu %lu\n", static_cast<unsigned long>(time & 0xFFFFFFFFu),
                static_cast<unsigned long>(time >> 32));
}

std::optional<FileTime> ParseTimeLine(std::string_view line) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!ScanUnsigned32(line, low)) return std::nullopt;
  if (!ScanUnsigned32(line, high)) return std::nullopt;
  return (static_cast<FileTime>(high) << 32) | low;
}

int WriteStartMark(const std::filesystem::path& timingFile, Clock& clock) {
  // Emptied under the lock rather than with O_TRUNC, so that a concurrent
  // writer's mark is either wholly replaced or wholly kept.
  auto file = LockedFile::Open(timingFile, O_WRONLY | O_CREAT, LockedFile::Lock::Exclusive);
  if (!file) return 0;
  if (!file->Truncate()) return 0;
  file->WriteAll(Utf8ToUtf16LeBytes(FormatTimeLine(clock.Now())));
  return 1;
}

int WriteNegotiationMark(const std::filesystem::path& timingFile, Clock& clock) {
  auto file = LockedFile::Open(timingFile, O_WRONLY | O_APPEND, LockedFile::Lock::Exclusive);
  if (!file) return 0;
  file->WriteAll(Utf8ToUtf16LeBytes(FormatTimeLine(clock.Now())));
  return 1;
}

std::optional<TimingMarks> TakeTimingMarks(const std::filesystem::path& timingFile) {
  auto file = LockedFile::Open(timingFile, O_RDONLY, LockedFile::Lock::Shared);
  if (!file) return std::nullopt;
  // A folder (or anything else) of that name opens for reading but is no
  // timing file: the run ends as when there is none, and it is left alone.
  struct stat info {};
  if (::fstat(file->Descriptor(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  TimingMarks marks;
  if (auto bytes = ReadLeadingBytes(*file, kMostBytesUsed)) {
    std::string text = Utf16LeBytesToUtf8(*bytes);
    std::string_view rest = text;
    if (!rest.empty()) {
      marks.dialStart = ParseTimeLine(NextLine(rest));
      if (marks.dialStart && !rest.empty()) marks.negotiation = ParseTimeLine(NextLine(rest));
    }
  }
  // Deleted while still locked, so that a waiting -n sees it gone.
  ::unlink(timingFile.c_str());
  return marks;
}

}  // namespace corvane
