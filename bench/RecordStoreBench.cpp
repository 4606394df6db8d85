// Figures of the collector's record stores.
//
//   record_store_bench seed DB N     fills the store with N made-up records
//   record_store_bench adds DB       single-record uploads a second with
//                                      1, 8 and 32 threads adding at once,
//                                      then records a second in uploads of
//                                      1,000
//   record_store_bench figures DB    how long each query of the store takes
//
// DB is a SQLite file or a postgresql:// URI, as for flowmark-collector.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "collector/RecordStore.h"
#include "collector/RecordStoreColumns.h"
#include "platform/system/TextFormat.h"

namespace corvane {
namespace {

// Where the reads report; a failed read is said at the end.
std::string readError;

using Clock = std::chrono::steady_clock;

// Builds one record from `n` and the draws of `random`. `n` goes only into user_name and
// full_user_name (42 gives "user0000042"), so two records with the same draws still differ. The
// draws come in a fixed order, so a generator with the same seed repeats the same records; a draw
// added or moved here changes everything made after it.
QualityRecordFields MadeUp(std::mt19937_64& random, long long n) {
  static const char* kErrors[] = {"676", "678", "680", "-100", "-103", "691", "718"};
  static const char* kPlaces[][3] = {{"US", "MA", "Boston"},  {"US", "NY", "Albany"},   {"US", "CA", "San Jose"},
                                     {"DE", "BE", "Berlin"},  {"FR", "IDF", "Paris"},   {"GB", "LND", "London"},
                                     {"JP", "13", "Tokyo"},   {"US", "TX", "Austin"}};
  QualityRecordFields f;
  // The access point's number settles both its place and its failure rate. Number 16 takes place
  // 16 % 8 = 0, Boston, and fails in 50 + 16 * 20 = 370 of 1,000 attempts; number 17 fails in only
  // 50.
  const int pop = static_cast<int>(random() % 2000);
  const auto& place = kPlaces[pop % 8];
  // Some access points fail far more often than others.
  const bool failed = random() % 1000 < static_cast<unsigned>(50 + (pop % 17) * 20);
  // Whole seconds spread over a span of 30 days.
  const long long startSecond = 1'797'000'000 + static_cast<long long>(random() % (30 * 86400));
  // 5 to 3,604 seconds when connected, 0 when failed.
  const long long seconds = failed ? 0 : 5 + static_cast<long long>(random() % 3600);
  const std::time_t start = startSecond;
  std::tm tm{};
  // UTC, so the text of dial_start does not depend on the time zone of the machine.
  gmtime_r(&start, &tm);
  f[FieldIndex("user_name")] = Format("user%07lld", n);
  f[FieldIndex("system_version")] = "WIN_CE 4.20.1081 ";
  f[FieldIndex("agent_version")] = "Nxr_CE 3.01";
  f[FieldIndex("device_name")] = "Serial Cable on COM1:";
  f[FieldIndex("device_type")] = "modem";
  f[FieldIndex("entry_country")] = "1";
  f[FieldIndex("entry_area_code")] = "617";
  f[FieldIndex("entry_phone_number")] = "5550100";
  // The country's code and at least four digits: number 9 falls on Albany and becomes "US0009".
  f[FieldIndex("pop_id")] = Format("%s%04d", place[0], pop);
  f[FieldIndex("dial_kind")] = "Regular";
  f[FieldIndex("sw_compression")] = "1";
  f[FieldIndex("lcp_extensions")] = "1";
  f[FieldIndex("dial_start")] = Format("%d-%02d-%02d %02d:%02d:%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                       tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(random() % 1000));
  f[FieldIndex("stop_time")] = f[FieldIndex("dial_start")];
  // About half of the failed attempts leave the time empty, the others say "0". The extra draw is
  // made for failed attempts only.
  f[FieldIndex("connection_time")] = failed && random() % 2 ? "" : std::to_string(seconds);
  f[FieldIndex("error_code")] = failed ? kErrors[random() % 7] : "0";
  f[FieldIndex("dialer_version")] = "1.0";
  f[FieldIndex("profile_id")] = "NOMRA";
  f[FieldIndex("full_user_name")] = Format("Nomra/user%07lld", n);
  f[FieldIndex("modem_phone")] = "617/5550100";
  f[FieldIndex("pop_type")] = "analog";
  f[FieldIndex("country")] = place[0];
  f[FieldIndex("region")] = place[1];
  f[FieldIndex("city")] = place[2];
  return f;
}

// Ends the program with status 1 when the store cannot be opened, so callers use the result
// without a null check.
std::unique_ptr<RecordStore> OpenOrDie(const char* database) {
  std::string error;
  auto store = OpenRecordStore(database, error);
  if (!store) {
    std::fprintf(stderr, "record_store_bench: %s\n", error.c_str());
    std::exit(1);
  }
  return store;
}

// Adds `count` records in uploads of up to 10,000; 25,000 become two full uploads and one of
// 5,000. Stops at the first upload that fails, leaving the earlier ones added.
int Seed(const char* database, long long count) {
  auto store = OpenOrDie(database);
  std::mt19937_64 random(21);
  const auto begin = Clock::now();
  std::vector<QualityRecordFields> batch;
  // `n` moves on only in the inner loop, which also ends a short last batch.
  for (long long n = 0; n < count;) {
    batch.clear();
    for (int i = 0; i < 10000 && n < count; ++i) batch.push_back(MadeUp(random, n++));
    AddResult r = store->Add(batch, "/servlet/SqmServlet", "2026-12-18 10:00:00");
    if (!r.ok) {
      std::fprintf(stderr, "record_store_bench: %s\n", r.error.c_str());
      return 1;
    }
  }
  // The time includes making the records, not just adding them.
  const double s = std::chrono::duration<double>(Clock::now() - begin).count();
  std::printf("seeded %lld records in %.1f s (%.0f records/s in uploads of 10,000)\n", count, s, count / s);
  return 0;
}

// Measures one store shared by all the threads, so its Add must allow calls from several threads
// at once.
int Adds(const char* database) {
  auto store = OpenOrDie(database);
  // Past every record of earlier runs: each upload is new to the store.
  long long next = 100'000'000 + store->Count({}, readError);
  for (int threads : {1, 8, 32}) {
    const int perThread = threads == 1 ? 400 : 200;
    std::vector<std::thread> workers;
    // The round's user numbers are set aside before a thread starts. Each thread then takes its
    // own stretch without locking: with 8 threads of 200 records, thread 3 has base + 600 to base
    // + 799.
    const long long base = next;
    next += static_cast<long long>(threads) * perThread;
    const auto begin = Clock::now();
    for (int t = 0; t < threads; ++t) {
      // `t` is copied because the loop changes it while threads run. The rest may be held by
      // reference, since the threads are joined before this round's variables go.
      workers.emplace_back([&, t] {
        std::mt19937_64 random(t);
        for (int i = 0; i < perThread; ++i) {
          if (!store->Add({MadeUp(random, base + static_cast<long long>(t) * perThread + i)}, "/x", "t").ok) std::abort();
        }
      });
    }
    // The clock is read only after the last thread is done, and a thread destroyed unjoined would
    // end the program.
    for (auto& w : workers) w.join();
    const double s = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("%2d threads: %6.0f single-record uploads/s\n", threads, threads * perThread / s);
  }
  std::mt19937_64 random(99);
  const auto begin = Clock::now();
  // 20 uploads of 1,000 make the 20,000 in the rate printed below; change them together.
  for (int upload = 0; upload < 20; ++upload) {
    std::vector<QualityRecordFields> records;
    for (int i = 0; i < 1000; ++i) records.push_back(MadeUp(random, next++));
    if (!store->Add(records, "/x", "t").ok) std::abort();
  }
  const double s = std::chrono::duration<double>(Clock::now() - begin).count();
  std::printf(" 1 thread:  %6.0f records/s in uploads of 1,000\n", 20000 / s);
  return 0;
}

// How long each of the store's queries takes over what it holds.
int Figures(const char* database) {
  auto store = OpenOrDie(database);
  // Prints the wall time of one call, whose result is dropped. A query that fails still gets its
  // line.
  auto time = [](const char* what, auto&& call) {
    const auto begin = Clock::now();
    call();
    std::printf("%-22s %6.0f ms\n", what, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
  };
  const QualityFilter all;
  long long n = 0;
  time("ForEachRecord", [&] {
    // `n` grows from 0, so the callback returns true for each record.
    store->ForEachRecord(
        all, [&](const StoredRecord&) { return ++n > 0; }, readError);
  });
  time("Count", [&] { store->Count(all, readError); });
  time("AccessPoints", [&] { store->AccessPoints(all, readError); });
  time("Failures", [&] { store->Failures(all, readError); });
  time("MedianConnectSeconds", [&] { store->MedianConnectSeconds(all, readError); });
  time("ConnectTimeHistogram", [&] {
    store->ConnectTimeHistogram(all, {0, 10, 30, 60, 120, 300, 600, 1800, 3600}, readError);
  });
  time("AttemptsPerHour", [&] { store->AttemptsPerHour(all, readError); });
  // Only Boston lies in MA, so of the made-up records about one in eight matches.
  time("AccessPoints (US, MA)", [&] { store->AccessPoints({.country = "US", .region = "MA"}, readError); });
  if (!readError.empty()) {
    std::fprintf(stderr, "record_store_bench: a read failed: %s\n", readError.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace corvane

// The word and the argument count must both fit, or the usage is printed and the status is 2. A
// count that is not a number reads as 0 and seeds nothing.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "seed") return corvane::Seed(argv[2], std::atoll(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "adds") return corvane::Adds(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "figures") return corvane::Figures(argv[2]);
  std::fputs("usage: record_store_bench seed DB N | adds DB\n", stderr);
  return 2;
}
