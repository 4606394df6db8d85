/*
 * Keeps records in a vector and answers each query by scanning it. Add converts a record to its
 * stored form and skips one already held. A read first asks ReadFails, then works on the copies
 * Matching returns, so the lock is not held while figures are computed or a visitor runs. These
 * helpers and ClientOf lock the mutex themselves, and it is not recursive, so a method holding it
 * must not call them.
 */
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>

#include "collector/RecordStore.h"
#include "collector/RecordStoreColumns.h"

namespace corvane {

// A RecordStore in memory for tests: the figures computed the plain way, by
// looking at every record. It keeps the stores' contract (RecordStore_test):
// records in their stored form, keyed by it.
class MemoryRecordStore : public RecordStore {
 public:
  using RecordStore::Add;
  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc,
                std::string_view client) override {
    std::lock_guard lock(mutex_);
    // Counted before the refusal check, so refused calls show in Adds() as well.
    ++adds_;
    AddResult result;
    if (refuse_) {
      result.error = "refused";
      return result;
    }
    result.ok = true;
    for (const auto& sent : records) {
      const QualityRecordFields fields = StoredForm(sent);
      // A record repeated within one batch counts as a duplicate just like one held from an
      // earlier call.
      if (!keys_.insert(fields).second) {
        ++result.duplicates;
        continue;
      }
      StoredRecord r;
      // IDs run from 1 without gaps. ClientOf turns one back into an index into clients_, so both
      // vectors must grow together.
      r.id = static_cast<long long>(records_.size()) + 1;
      r.received = std::string(receivedUtc);
      r.path = std::string(path);
      r.fields = fields;
      records_.push_back(std::move(r));
      clients_.emplace_back(client);
      ++result.added;
    }
    return result;
  }

  bool ForEachRecord(const QualityFilter& filter, const std::function<bool(const StoredRecord&)>& visit,
                     std::string& error) const override {
    if (ReadFails(error)) return false;
    for (const auto& r : Matching(filter)) {
      // Stopping early is no failure: the result stays true.
      if (!visit(r)) break;
    }
    return true;
  }
  long long Count(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return 0;
    return static_cast<long long>(Matching(filter).size());
  }

  std::vector<AccessPointFigures> AccessPoints(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return {};
    std::map<std::string, AccessPointFigures> byPop;
    std::map<std::string, std::vector<long long>> seconds;
    for (const auto& r : Matching(filter)) {
      auto& f = byPop[r.fields[kPop]];
      // Zero attempts marks an entry just made, so the first matching record supplies the place
      // for its access point.
      if (f.attempts == 0) {
        f.popId = r.fields[kPop];
        f.country = r.fields[kCountry];
        f.region = r.fields[kRegion];
        f.city = r.fields[kCity];
      }
      ++f.attempts;
      // A success without seconds counts as an attempt but adds nothing to the median.
      if (r.fields[kError] != "0") ++f.failures;
      else if (!r.fields[kSeconds].empty()) seconds[f.popId].push_back(std::atoll(r.fields[kSeconds].c_str()));
    }
    std::vector<AccessPointFigures> out;
    for (auto& [pop, f] : byPop) {
      f.medianConnectSeconds = Median(seconds[pop]);
      out.push_back(f);
    }
    // From the map in bytewise order of the ID, which breaks the last ties.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      // Compares failure rates by cross-multiplying, without division: 1 of 4 against 2 of 5 gives
      // 5 against 8, so the second comes first. Equal rates put more attempts first.
      const long long ra = a.failures * b.attempts, rb = b.failures * a.attempts;
      return ra != rb ? ra > rb : a.attempts > b.attempts;
    });
    return out;
  }

  std::vector<ErrorCodeFigures> Failures(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return {};
    std::map<long long, long long> counts;
    for (const auto& r : Matching(filter)) {
      if (r.fields[kError] != "0") ++counts[std::atoll(r.fields[kError].c_str())];
    }
    std::vector<ErrorCodeFigures> out;
    for (auto [code, count] : counts) out.push_back({code, count});
    // The map yields ascending codes and the sort is stable, so equal counts stay in code order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return out;
  }

  std::optional<double> MedianConnectSeconds(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return std::nullopt;
    std::vector<long long> seconds;
    for (const auto& r : Matching(filter)) {
      if (r.fields[kError] == "0" && !r.fields[kSeconds].empty()) seconds.push_back(std::atoll(r.fields[kSeconds].c_str()));
    }
    return Median(seconds);
  }

  std::vector<ConnectTimeBucket> ConnectTimeHistogram(const QualityFilter& filter, const std::vector<long long>& edges,
                                                      std::string& error) const override {
    if (ReadFails(error)) return {};
    if (!ValidHistogramEdges(edges)) return {};
    std::vector<ConnectTimeBucket> out;
    for (std::size_t i = 0; i < edges.size(); ++i)
      out.push_back({edges[i], i + 1 < edges.size() ? edges[i + 1] : LLONG_MAX, 0});
    for (const auto& r : Matching(filter)) {
      if (r.fields[kError] != "0" || r.fields[kSeconds].empty()) continue;
      const long long s = std::atoll(r.fields[kSeconds].c_str());
      // Searches from the top for the highest edge not above the value: with edges 0, 10 and 30, a
      // value of 12 passes over 30 and counts under 10. Values below the first edge count nowhere,
      // and the last bucket has no upper limit.
      for (std::size_t i = out.size(); i-- > 0;) {
        if (s >= out[i].fromSeconds) {
          if (i + 1 == out.size() || s < out[i].toSeconds) ++out[i].count;
          break;
        }
      }
    }
    return out;
  }

  std::vector<ClientCallFigures> AccessPointCalls(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return {};
    // Failures and successes without seconds share the group with no time, which sorts ahead of
    // the timed ones for the same access point and client.
    std::map<std::tuple<std::string, std::string, std::optional<long long>>, ClientCallFigures> groups;
    for (const auto& r : Matching(filter)) {
      const bool connected = r.fields[kError] == "0" && !r.fields[kSeconds].empty();
      const std::optional<long long> seconds =
          connected ? std::optional(std::atoll(r.fields[kSeconds].c_str())) : std::nullopt;
      const std::string client = ClientOf(r);
      auto& g = groups[{r.fields[kPop], client, seconds}];
      g.popId = r.fields[kPop];
      g.client = client;
      g.connectSeconds = seconds;
      ++g.attempts;
      if (r.fields[kError] != "0") ++g.failures;
    }
    std::vector<ClientCallFigures> out;
    for (auto& [key, g] : groups) out.push_back(g);
    return out;
  }

  std::vector<HourFigures> AttemptsPerHour(const QualityFilter& filter, std::string& error) const override {
    if (ReadFails(error)) return {};
    std::map<std::string, HourFigures> hours;
    for (const auto& r : Matching(filter)) {
      const std::string& start = r.fields[kStart];
      // Starts too short to hold an hour are left out. A start of 2026-12-18 10:42:07 falls under
      // 2026-12-18 10:00; hours without attempts get no entry.
      if (start.size() < 13) continue;
      auto& h = hours[start.substr(0, 13) + ":00"];
      h.hour = start.substr(0, 13) + ":00";
      ++h.attempts;
      if (r.fields[kError] != "0") ++h.failures;
    }
    std::vector<HourFigures> out;
    for (auto& [hour, h] : hours) out.push_back(h);
    return out;
  }

  void Refuse(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_ = refuse;
  }
  // Every read fails, as a database that became unreadable.
  void FailReads(bool fail) {
    std::lock_guard lock(mutex_);
    failReads_ = fail;
  }
  long long Adds() const {
    std::lock_guard lock(mutex_);
    return adds_;
  }

 protected:
  // Positions in QualityRecordFields; they must match the column order of the stored form.
  static constexpr std::size_t kPop = 12, kStart = 17, kSeconds = 19, kError = 29, kCountry = 36, kRegion = 37,
                               kCity = 38;

  std::string ClientOf(const StoredRecord& r) const {
    std::lock_guard lock(mutex_);
    return clients_[static_cast<std::size_t>(r.id - 1)];
  }

  bool ReadFails(std::string& error) const {
    std::lock_guard lock(mutex_);
    if (failReads_) error = "file is not a database";
    return failReads_;
  }

  std::vector<StoredRecord> Matching(const QualityFilter& filter) const {
    std::lock_guard lock(mutex_);
    std::vector<StoredRecord> out;
    for (const auto& r : records_) {
      // The hour of the dial start against the dates, as the stores' SQL does.
      const std::string hour = r.fields[kStart].substr(0, 13);
      if (!filter.country.empty() && r.fields[kCountry] != filter.country) continue;
      if (!filter.region.empty() && r.fields[kRegion] != filter.region) continue;
      // Text comparison is enough: 2026-12-18 10 sorts after its prefix 2026-12-18, so the first
      // day is included from its first hour.
      if (!filter.fromDate.empty() && hour < filter.fromDate) continue;
      // The exclamation mark sorts right after the space, so 2026-12-18! lies above 2026-12-18 23
      // and below 2026-12-19 00, which keeps the whole last day. The length check drops missing or
      // cut starts, which could otherwise sort below the limit.
      if (!filter.toDate.empty() && (hour.size() != 13 || hour >= filter.toDate + "!")) continue;
      out.push_back(r);
    }
    return out;
  }

  // Takes a copy because it sorts. An even count averages the middle two, so 3, 5, 8, 10 give 6.5;
  // an empty list has no median.
  static std::optional<double> Median(std::vector<long long> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (v[n / 2 - 1] + v[n / 2]) / 2.0;
  }

  mutable std::mutex mutex_;
  std::vector<StoredRecord> records_;
  std::vector<std::string> clients_;  // of each record, by id
  std::set<QualityRecordFields> keys_;
  bool refuse_ = false;
  bool failReads_ = false;
  long long adds_ = 0;
};

}  // namespace corvane
