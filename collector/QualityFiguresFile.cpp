/*
 * Turns the stored call records into the published quality text and decides when to write it
 * again. RefreshIfDue drives the work: Due checks the schedule, the phonebook and the mobile plan
 * files give the set of listed ids, and the store's groups for Window are cut down to that set.
 * Weigh then reduces them to weighted figures per access point and Text prints those as lines. The
 * write comes last, so a failed read leaves the old file in place. written_ and retryAt_ carry the
 * schedule from one call to the next and are changed without a lock, so calls on one object must
 * not overlap.
 */
#include "collector/QualityFiguresFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include <string_view>
#include <unordered_set>

#include "collector/MobileCalls.h"
#include "phonebook/Phonebook.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A FileTime counts 100 ns ticks from 1601, and kEpoch is 1970 on that scale. Times up to 1970
// give 0, since the unsigned subtraction would wrap.
std::int64_t UnixSeconds(FileTime t) {
  constexpr FileTime kEpoch = 116444736000000000ull;
  return t <= kEpoch ? 0 : static_cast<std::int64_t>((t - kEpoch) / 10000000ull);
}

FileTime FromUnixSeconds(std::int64_t s) {
  constexpr FileTime kEpoch = 116444736000000000ull;
  return kEpoch + static_cast<FileTime>(s) * 10000000ull;
}

}  // namespace

// The store and the clock are held by reference and must outlive this object. A `days` of 0 or
// less becomes 1, today alone.
QualityFiguresFile::QualityFiguresFile(const RecordStore& store, std::filesystem::path dir, int days, Clock& clock,
                                       std::filesystem::path mobileDatabase)
    : store_(store),
      dir_(std::move(dir)),
      days_(std::clamp(days, 1, kMaxDays)),
      clock_(clock),
      mobileDatabase_(std::move(mobileDatabase)) {}

std::string QualityFiguresFile::Text(std::vector<Figures> figures) {
  std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.popId < b.popId; });
  std::string out = "#quality 1\r\n";
  for (const Figures& f : figures) {
    const long long attempts = std::llround(f.attempts);
    // Tested after rounding: weighted attempts below 0.5 drop the line, which also keeps a zero
    // divisor out of the share below.
    if (f.popId.empty() || f.popId.find_first_of(",\r\n") != std::string::npos || attempts <= 0) continue;
    // Tenths of a percent, rounded half up; the small addition keeps a half
    // that the division lands just below.
    const double share = std::clamp(f.succeeded / f.attempts, 0.0, 1.0);
    // 7 of 8 gives 875 tenths, printed as 87.5; 2 of 3 gives 666.67, rounded to 667 and printed as
    // 66.7.
    const long long tenths = static_cast<long long>(std::floor(share * 1000 + 0.5 + 1e-9));
    out += f.popId;
    out += Format(",%lld,%lld.%lld,", attempts, tenths / 10, tenths % 10);
    if (f.medianConnectSeconds) out += std::to_string(std::llround(*f.medianConnectSeconds));
    out += "\r\n";
  }
  return out;
}

namespace {

// The most calls of one client that count in full: the largest L for which
// no client, counted as min(its calls, L), passes the share of all so
// counted; with fewer than 1/share clients, the fewest calls of any.
double ClientCap(std::vector<double> calls, double share) {
  std::sort(calls.begin(), calls.end(), std::greater<>());
  double total = 0;
  for (double c : calls) total += c;
  // If even the busiest client is within its share, its own count is the cap and nobody is
  // reduced.
  if (calls.empty() || calls.front() <= share * total) return calls.empty() ? 0 : calls.front();
  // A share of 0.1 gives 10; the small addition keeps a quotient just under a whole number from
  // losing one.
  const std::size_t most = static_cast<std::size_t>(std::floor(1 / share + 1e-9));
  if (calls.size() < most) return calls.back();
  // With the k busiest clients held at L: L = share * (k L + rest), so
  // L = rest * share / (1 - k share), valid between the (k+1)-th and k-th.
  double rest = total;
  // Twenty clients of 5 calls and one of 400: at k = 1 the rest is 100 and the cap 100 * 0.1 / 0.9
  // = 11.1, which lies between 5 and 400. Stopping before `most` keeps the divisor above zero.
  for (std::size_t k = 1; k < most && k < calls.size(); ++k) {
    rest -= calls[k - 1];
    const double cap = rest * share / (1 - static_cast<double>(k) * share);
    if (cap <= calls[k - 1] && cap >= calls[k]) return cap;
  }
  // Rounding can push a cap just outside its interval. With exactly ten clients the fewest calls
  // are the answer anyway.
  return calls.back();
}

// The value at half the weight: the lower and upper ones averaged, which for
// equal weights is the plain median.
std::optional<double> WeightedMedian(std::vector<std::pair<double, double>> valueWeights) {
  std::erase_if(valueWeights, [](const auto& v) { return v.second <= 0; });
  if (valueWeights.empty()) return std::nullopt;
  std::sort(valueWeights.begin(), valueWeights.end());
  double total = 0;
  for (const auto& v : valueWeights) total += v.second;
  std::optional<double> lower, upper;
  double sum = 0;
  for (const auto& [value, weight] : valueWeights) {
    sum += weight;
    // Values 10 and 20 of equal weight: the sum reaches half at 10 and passes it at 20, so the
    // result is 15. The tolerance keeps the rounding of fractional weights from deciding whether a
    // sum is exactly half.
    if (!lower && sum >= total / 2 - 1e-9 * total) lower = value;
    if (!upper && sum > total / 2 + 1e-9 * total) upper = value;
  }
  if (!upper) upper = valueWeights.back().first;
  return (*lower + *upper) / 2;
}

}  // namespace

// Clients are counted and capped separately within each access point, so a client that is busy at
// one loses no weight at another. The counts must be complete before the first weight is taken,
// hence the two passes over the groups.
std::vector<QualityFiguresFile::Figures> QualityFiguresFile::Weigh(const std::vector<ClientCallFigures>& calls) {
  std::map<std::string, std::vector<const ClientCallFigures*>> byPop;
  for (const auto& c : calls) byPop[c.popId].push_back(&c);
  std::vector<Figures> out;
  for (const auto& [pop, groups] : byPop) {
    // The calls of each known address; a record without one is its own client.
    std::map<std::string, double> perClient;
    std::vector<double> counts;
    for (const auto* g : groups) {
      if (g->client.empty())
        counts.insert(counts.end(), static_cast<std::size_t>(g->attempts), 1.0);
      else
        perClient[g->client] += static_cast<double>(g->attempts);
    }
    for (const auto& [client, n] : perClient) counts.push_back(n);
    const double cap = ClientCap(counts, kMaxClientShare);
    auto weight = [&](const ClientCallFigures& g) {
      const double n = g.client.empty() ? 1.0 : perClient[g.client];
      // With a cap of 11.1, each of a client's 400 calls weighs 0.028, and together they add 11.1
      // attempts.
      return n <= cap ? 1.0 : cap / n;
    };
    Figures f{.popId = pop};
    std::vector<std::pair<double, double>> seconds;
    for (const auto* g : groups) {
      const double w = weight(*g);
      f.attempts += w * static_cast<double>(g->attempts);
      f.succeeded += w * static_cast<double>(g->attempts - g->failures);
      // A group without a time still counts in the attempts and the share, but not in the median.
      if (g->connectSeconds)
        seconds.emplace_back(static_cast<double>(*g->connectSeconds), w * static_cast<double>(g->attempts));
    }
    f.medianConnectSeconds = WeightedMedian(std::move(seconds));
    out.push_back(std::move(f));
  }
  return out;
}

QualityFilter QualityFiguresFile::Window() {
  const std::int64_t now = UnixSeconds(clock_.Now());
  // Today is one of the days, so 30 days ending 2026-12-18 go back 29, to 2026-11-19.
  const SystemTime from = ToSystemTime(FromUnixSeconds(now - static_cast<std::int64_t>(days_ - 1) * 86400));
  QualityFilter filter;
  filter.fromDate = Format("%04d-%02d-%02d", from.year, from.month, from.day);
  return filter;
}

// The pause after a failure comes first and overrules the rest. Once this process has written, its
// own time decides and the file is no longer looked at; before that, the modification time does. A
// clock set back behind either time makes the file due.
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
  std::vector<std::string> plans;
  mobileNotice_.clear();
  for (const fs::path& file : {mobileDatabase_, dir_ / MobileProviders::kBundleFileName}) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) continue;
    std::string why;
    if (auto providers = MobileProviders::Load(file, why))
      AppendMobilePlanIds(*providers, plans);
    else
      mobileNotice_ += (mobileNotice_.empty() ? "" : "; ") + why;
  }
  // Added only once `plans` is full: `listed` keeps views, and a growing vector would move its
  // strings away from under them.
  for (const std::string& id : plans) listed.insert(id);
  std::string storeError;
  auto calls = store_.AccessPointCalls(Window(), storeError);
  std::erase_if(calls, [&](const ClientCallFigures& c) { return !listed.contains(c.popId); });
  const auto figures = Weigh(calls);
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
  // The time taken at the start, so the next interval runs from there and not from the end of the
  // write.
  written_ = now;
  retryAt_ = 0;
  return Outcome::kWritten;
}

}  // namespace corvane
