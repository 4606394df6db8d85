#include "collector/QualityFiguresFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <string_view>
#include <unordered_set>

#include "phonebook/Phonebook.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

std::int64_t UnixSeconds(FileTime t) {
  constexpr FileTime kEpoch = 116444736000000000ull;
  return t <= kEpoch ? 0 : static_cast<std::int64_t>((t - kEpoch) / 10000000ull);
}

FileTime FromUnixSeconds(std::int64_t s) {
  constexpr FileTime kEpoch = 116444736000000000ull;
  return kEpoch + static_cast<FileTime>(s) * 10000000ull;
}

}  // namespace

QualityFiguresFile::QualityFiguresFile(const RecordStore& store, std::filesystem::path dir, int days, Clock& clock)
    : store_(store), dir_(std::move(dir)), days_(std::clamp(days, 1, kMaxDays)), clock_(clock) {}

std::string QualityFiguresFile::Text(std::vector<AccessPointFigures> figures) {
  std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.popId < b.popId; });
  std::string out = "#quality 1\r\n";
  for (const AccessPointFigures& f : figures) {
    if (f.popId.empty() || f.popId.find_first_of(",\r\n") != std::string::npos || f.attempts <= 0) continue;
    const long long succeeded = std::max(0LL, f.attempts - f.failures);
    // Tenths of a percent, rounded half up, in integers so every store gives the same bytes.
    const long long tenths = (succeeded * 1000 + f.attempts / 2) / f.attempts;
    out += f.popId;
    out += Format(",%lld,%lld.%lld,", f.attempts, tenths / 10, tenths % 10);
    if (f.medianConnectSeconds) out += std::to_string(std::llround(*f.medianConnectSeconds));
    out += "\r\n";
  }
  return out;
}

QualityFilter QualityFiguresFile::Window() {
  const std::int64_t now = UnixSeconds(clock_.Now());
  const SystemTime from = ToSystemTime(FromUnixSeconds(now - static_cast<std::int64_t>(days_ - 1) * 86400));
  QualityFilter filter;
  filter.fromDate = Format("%04d-%02d-%02d", from.year, from.month, from.day);
  return filter;
}

bool QualityFiguresFile::Due(std::int64_t now) const {
  if (now < retryAt_) return false;
  if (written_) return now < *written_ || now - *written_ >= kRefreshSeconds;
  struct stat st {};
  if (::stat(Path().c_str(), &st) != 0) return true;
  const std::int64_t modified = st.st_mtim.tv_sec;
  return now < modified || now - modified >= kRefreshSeconds;
}

QualityFiguresFile::Outcome QualityFiguresFile::RefreshIfDue(std::string& error) {
  const std::int64_t now = UnixSeconds(clock_.Now());
  if (!Due(now)) return Outcome::kNotDue;
  Phonebook published;
  if (published.ReadPopFile(dir_ / kPhonebookName) != 0) {
    error = "no phonebook " + (dir_ / kPhonebookName).string() + " lists the access points";
    retryAt_ = now + kRetrySeconds;
    return Outcome::kFailed;
  }
  std::unordered_set<std::string_view> listed;
  for (const PopRecord& pop : published.Pops()) listed.insert(pop.POP());
  std::string storeError;
  auto figures = store_.AccessPoints(Window(), storeError);
  std::erase_if(figures, [&](const AccessPointFigures& f) { return !listed.contains(f.popId); });
  if (!storeError.empty()) {
    // The figures as they were stay published: an empty file would tell
    // every dialer that nothing is known.
    error = "cannot read the records: " + storeError;
    retryAt_ = now + kRetrySeconds;
    return Outcome::kFailed;
  }
  const std::string text = Text(figures);
  if (!WriteFileAtomically(Path(), text, 0644)) {
    error = "cannot write " + Path().string() + ": " + std::strerror(errno);
    retryAt_ = now + kRetrySeconds;
    return Outcome::kFailed;
  }
  written_ = now;
  retryAt_ = 0;
  return Outcome::kWritten;
}

}  // namespace corvane
