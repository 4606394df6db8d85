// The contract of RecordStore, run against both stores.
#include "collector/RecordStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "collector/RecordStoreColumns.h"
#include "collector/testing/PostgresCluster.h"
#include "collector/testsupport/MemoryRecordStore.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

const std::size_t kUser = FieldIndex("user_name"), kPop = FieldIndex("pop_id"), kError = FieldIndex("error_code"),
                  kSeconds = FieldIndex("connection_time"), kStart = FieldIndex("dial_start"),
                  kCountry = FieldIndex("country"), kRegion = FieldIndex("region"), kCity = FieldIndex("city"),
                  kAgent = FieldIndex("agent_version"), kCompression = FieldIndex("sw_compression");

QualityRecordFields Rec(const std::string& user, const std::string& pop = "US1001", const std::string& error = "0",
                        const std::string& seconds = "12", const std::string& start = "2026-12-18 10:00:00.05",
                        const std::string& country = "US", const std::string& region = "MA",
                        const std::string& city = "Boston") {
  QualityRecordFields f;
  f[kUser] = user;
  f[kAgent] = "Nxr_CE 3.01";
  f[kCompression] = "1";
  f[kPop] = pop;
  f[kError] = error;
  f[kSeconds] = seconds;
  f[kStart] = start;
  f[kCountry] = country;
  f[kRegion] = region;
  f[kCity] = city;
  return f;
}

std::vector<StoredRecord> All(const RecordStore& store, const QualityFilter& filter = {}) {
  std::vector<StoredRecord> out;
  store.ForEachRecord(
      filter,
      [&](const StoredRecord& r) {
        out.push_back(r);
        return true;
      },
      readError);
  return out;
}

// Each kind of store: a new database, how to open it, whether it outlives
// the store object, and how to break it under an open store (its table
// gone, as in a database damaged or replaced beneath the collector).
struct Sqlite {
  static constexpr bool kPersistent = true;
  static std::string NewDatabase(const testing::TempDir& dir) { return (dir / "records.db").string(); }
  static std::unique_ptr<RecordStore> Open(const std::string& database, std::string& error) {
    return OpenRecordStore(database, error);
  }
  static void Break(RecordStore&, const std::string& database) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE records", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};
struct Postgres {
  static constexpr bool kPersistent = true;
  static std::string NewDatabase(const testing::TempDir&) { return testing::FreshPostgresDatabase(); }
  static std::unique_ptr<RecordStore> Open(const std::string& database, std::string& error) {
    return OpenRecordStore(database, error);
  }
  static void Break(RecordStore&, const std::string& database) {
    PGconn* conn = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* r = PQexec(conn, "DROP TABLE records");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
  }
};
// The server tests' store, held to the same contract.
struct Memory {
  static constexpr bool kPersistent = false;
  static std::string NewDatabase(const testing::TempDir&) { return "memory"; }
  static std::unique_ptr<RecordStore> Open(const std::string&, std::string&) {
    return std::make_unique<MemoryRecordStore>();
  }
  static void Break(RecordStore& store, const std::string&) { dynamic_cast<MemoryRecordStore&>(store).FailReads(true); }
};

template <class Kind>
class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = Kind::NewDatabase(dir_);
    ASSERT_FALSE(database_.empty());
    store_ = Open();
    ASSERT_TRUE(store_);
  }
  void TearDown() override {
    EXPECT_EQ(readError, "");
    readError.clear();
  }
  std::unique_ptr<RecordStore> Open() {
    std::string error;
    auto store = Kind::Open(database_, error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  testing::TempDir dir_;
  std::string database_;
  std::unique_ptr<RecordStore> store_;
};

struct StoreNames {
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, Sqlite> ? "Sqlite" : std::is_same_v<T, Postgres> ? "Postgres" : "Memory";
  }
};
using StoreKinds = ::testing::Types<Sqlite, Postgres, Memory>;
TYPED_TEST_SUITE(RecordStoreTest, StoreKinds, StoreNames);

TYPED_TEST(RecordStoreTest, KeepsRecordsAsSentAndARetryAddsNothing) {
  RecordStore& store = *this->store_;
  auto a = Rec("ann"), b = Rec("bob", "US1002", "676", ""), c = Rec("cy");
  b[kCompression] = " 7x";  // an integer field keeps its leading number
  AddResult r = store.Add({a, b}, "/servlet/SqmServlet", "2026-12-18 10:00:01");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.duplicates, 0);

  // The retry of an upload whose answer was lost, with one new record.
  r = store.Add({b, c}, "/x", "2026-12-18 10:05:00");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.duplicates, 1);
  // The same record twice in one upload is kept once.
  r = store.Add({Rec("dee"), Rec("dee")}, "/x", "2026-12-18 10:06:00");
  EXPECT_TRUE(r.ok && r.added == 1 && r.duplicates == 1) << r.error;
  EXPECT_TRUE(store.Add({}, "/x", "t").ok);

  // An empty connection time (NULL) and 0 s are different records.
  auto zero = a;
  zero[kSeconds] = "0";
  auto none = a;
  none[kSeconds] = "";
  r = store.Add({zero, none}, "/x", "2026-12-18 10:07:00");
  EXPECT_EQ(r.added, 2) << r.error;

  auto all = All(store);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].fields, StoredForm(a));
  EXPECT_EQ(all[0].received, "2026-12-18 10:00:01");
  EXPECT_EQ(all[0].path, "/servlet/SqmServlet");
  EXPECT_EQ(all[1].fields[kSeconds], "");
  EXPECT_EQ(all[1].fields[kCompression], "7");
  EXPECT_EQ(all[1].fields[kError], "676");
  EXPECT_EQ(all[2].fields[kUser], "cy");
  EXPECT_LT(all[0].id, all[1].id);
  EXPECT_EQ(store.Count({}, readError), 6);

  int visited = 0;
  store.ForEachRecord(
      {}, [&](const StoredRecord&) { return ++visited < 2; }, readError);
  EXPECT_EQ(visited, 2);

  // The key outlives the store object: a later process knows the record.
  if (!TypeParam::kPersistent) return;
  this->store_.reset();
  auto reopened = this->Open();
  ASSERT_TRUE(reopened);
  r = reopened->Add({a, c}, "/x", "2026-12-18 11:00:00");
  EXPECT_TRUE(r.ok && r.added == 0 && r.duplicates == 2) << r.error;
  EXPECT_EQ(reopened->Count({}, readError), 6);
}

TYPED_TEST(RecordStoreTest, ALargeUploadWithRepeatsAndItsRetry) {
  std::vector<QualityRecordFields> upload;
  for (int i = 0; i < 250; ++i) upload.push_back(Rec("u" + std::to_string(i < 200 ? i : i - 200)));
  AddResult r = this->store_->Add(upload, "/x", "t");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.added, 200);
  EXPECT_EQ(r.duplicates, 50);
  r = this->store_->Add(upload, "/x", "t");
  EXPECT_TRUE(r.ok && r.added == 0 && r.duplicates == 250) << r.error;
  EXPECT_EQ(this->store_->Count({}, readError), 200);
}

TYPED_TEST(RecordStoreTest, ConcurrentUploadsEachLearnTheirOwnOutcome) {
  constexpr int kThreads = 8, kUploads = 25;
  // Upload i of every thread holds a record of that thread and record i,
  // which all threads send: each record is kept once, whoever came first.
  std::vector<AddResult> results(kThreads * kUploads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kUploads; ++i) {
        results[t * kUploads + i] = this->store_->Add(
            {Rec("t" + std::to_string(t) + "-" + std::to_string(i)), Rec("shared-" + std::to_string(i))}, "/x",
            "2026-12-18 10:00:00");
      }
    });
  }
  for (auto& t : threads) t.join();
  long long added = 0, duplicates = 0;
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.added + r.duplicates, 2);
    added += r.added;
    duplicates += r.duplicates;
  }
  EXPECT_EQ(added, kThreads * kUploads + kUploads);
  EXPECT_EQ(duplicates, kThreads * kUploads - kUploads);
  EXPECT_EQ(this->store_->Count({}, readError), added);
  std::set<std::string> users;
  for (const auto& r : All(*this->store_)) users.insert(r.fields[kUser]);
  EXPECT_EQ(users.size(), static_cast<std::size_t>(added));
}

// AddAsync's `done` comes once for each upload, with its own outcome, also
// for uploads still queued when the store is closed.
TYPED_TEST(RecordStoreTest, AsyncUploadsEachLearnTheirOutcomeOnceAndAClosedStoreKeepsThem) {
  constexpr int kThreads = 4, kUploads = 20;
  std::mutex mutex;
  std::vector<int> calls(kThreads * kUploads, 0);
  std::vector<AddResult> results(kThreads * kUploads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kUploads; ++i) {
        const int at = t * kUploads + i;
        this->store_->AddAsync({{Rec("a" + std::to_string(at)), Rec("shared-" + std::to_string(i))}, "/x", "t", "192.0.2.1"},
                               [&, at](AddResult r) {
                                 std::lock_guard lock(mutex);
                                 ++calls[at];
                                 results[at] = std::move(r);
                               });
      }
    });
  }
  for (auto& t : threads) t.join();
  // The store closed before it has told them all: those queued are kept and told.
  this->store_.reset();
  std::lock_guard lock(mutex);
  long long added = 0;
  for (int at = 0; at < kThreads * kUploads; ++at) {
    EXPECT_EQ(calls[at], 1) << "upload " << at;
    EXPECT_TRUE(results[at].ok) << results[at].error;
    EXPECT_EQ(results[at].added + results[at].duplicates, 2);
    added += results[at].added;
  }
  EXPECT_EQ(added, kThreads * kUploads + kUploads);
  if (!TypeParam::kPersistent) return;
  this->store_ = this->Open();
  ASSERT_TRUE(this->store_);
  EXPECT_EQ(this->store_->Count({}, readError), added);
}

TYPED_TEST(RecordStoreTest, FiguresComeFromTheStore) {
  RecordStore& store = *this->store_;
  const std::string d1 = "2026-12-17 23:10:00.00", d2 = "2026-12-18 09:05:00.00", d3 = "2026-12-18 10:00:00.00";
  ASSERT_TRUE(store
                  .Add({Rec("a", "US1001", "0", "10", d1), Rec("b", "US1001", "0", "30", d2),
                        Rec("c", "US1001", "-103", "4", d2), Rec("d", "US1002", "676", "", d2, "US", "MA", "Springfield"),
                        Rec("e", "US1002", "676", "", d3, "US", "MA", "Springfield"),
                        Rec("f", "US1003", "0", "20", d3, "US", "NY", "Albany"),
                        Rec("g", "US1003", "0", "40", d3, "US", "NY", "Albany"),
                        Rec("h", "US1003", "0", "", d3, "US", "NY", "Albany"),
                        Rec("i", "US1003", "678", "", d3, "US", "NY", "Albany"),
                        Rec("j", "US1003", "0", "70", "", "US", "NY", "Albany")},
                       "/x", "2026-12-18 10:00:00")
                  .ok);

  const auto pops = store.AccessPoints({}, readError);
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_EQ(pops[0].popId, "US1002");  // 2 of 2 failed
  EXPECT_EQ(pops[0].failures, 2);
  EXPECT_EQ(pops[0].city, "Springfield");
  EXPECT_FALSE(pops[0].medianConnectSeconds);
  EXPECT_EQ(pops[1].popId, "US1001");  // 1 of 3
  EXPECT_EQ(pops[1].attempts, 3);
  EXPECT_EQ(pops[1].medianConnectSeconds, 20.0);  // 10 and 30; the failed call's 4 s do not count
  EXPECT_EQ(pops[2].popId, "US1003");  // 1 of 5
  EXPECT_EQ(pops[2].attempts, 5);
  EXPECT_EQ(pops[2].region, "NY");
  EXPECT_EQ(pops[2].medianConnectSeconds, 40.0);  // 20, 40, 70

  const auto failures = store.Failures({}, readError);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0].errorCode, 676);
  EXPECT_EQ(failures[0].count, 2);
  EXPECT_EQ(failures[1].errorCode, -103);  // a tie: the lower code first
  EXPECT_EQ(failures[2].errorCode, 678);

  EXPECT_EQ(store.MedianConnectSeconds({}, readError), 30.0);  // 10 20 30 40 70
  EXPECT_EQ(store.MedianConnectSeconds({.region = "NY"}, readError), 40.0);
  EXPECT_EQ(store.MedianConnectSeconds({.region = "MA"}, readError), 20.0);  // 10 and 30
  EXPECT_FALSE(store.MedianConnectSeconds({.country = "DE"}, readError));

  const auto buckets = store.ConnectTimeHistogram({}, {0, 15, 35}, readError);
  ASSERT_EQ(buckets.size(), 3u);
  EXPECT_EQ(buckets[0].fromSeconds, 0);
  EXPECT_EQ(buckets[0].toSeconds, 15);
  EXPECT_EQ(buckets[0].count, 1);
  EXPECT_EQ(buckets[1].count, 2);
  EXPECT_EQ(buckets[2].count, 2);
  EXPECT_EQ(buckets[2].toSeconds, LLONG_MAX);
  EXPECT_EQ(store.ConnectTimeHistogram({}, {LLONG_MIN, 25}, readError)[0].count, 2);
  EXPECT_TRUE(store.ConnectTimeHistogram({}, {10, 5}, readError).empty());

  const auto hours = store.AttemptsPerHour({}, readError);
  ASSERT_EQ(hours.size(), 3u);  // the record without a dial start is left out
  EXPECT_EQ(hours[0].hour, "2026-12-17 23:00");
  EXPECT_EQ(hours[1].hour, "2026-12-18 09:00");
  EXPECT_EQ(hours[1].attempts, 3);
  EXPECT_EQ(hours[1].failures, 2);
  EXPECT_EQ(hours[2].hour, "2026-12-18 10:00");
  EXPECT_EQ(hours[2].attempts, 5);
  EXPECT_EQ(hours[2].failures, 2);
}

TYPED_TEST(RecordStoreTest, CallsPerAccessPointClientAndConnectionTime) {
  RecordStore& store = *this->store_;
  const std::string day = "2026-12-18 09:00:00.00";
  ASSERT_TRUE(store
                  .Add({Rec("a", "US1001", "0", "30", day), Rec("b", "US1001", "0", "30", day),
                        Rec("c", "US1001", "676", "", day), Rec("d", "US1001", "0", "", day)},
                       "/x", "t", "192.0.2.1")
                  .ok);
  // A record held already keeps its first client.
  ASSERT_TRUE(
      store.Add({Rec("a", "US1001", "0", "30", day), Rec("e", "US1002", "-103", "4", day)}, "/x", "t", "192.0.2.2").ok);
  ASSERT_TRUE(store.Add({Rec("f", "US1001", "0", "30", day), Rec("g", "DE2001", "0", "9", "", "DE")}, "/x", "t").ok);
  auto calls = store.AccessPointCalls({.country = "US"}, readError);
  std::vector<std::string> rows;
  for (const auto& c : calls) {
    rows.push_back(c.popId + " " + c.client + " " + (c.connectSeconds ? std::to_string(*c.connectSeconds) : "-") + " " +
                   std::to_string(c.attempts) + "/" + std::to_string(c.failures));
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"US1001  30 1/0", "US1001 192.0.2.1 - 2/1", "US1001 192.0.2.1 30 2/0",
                                            "US1002 192.0.2.2 - 1/1"}));
}

TYPED_TEST(RecordStoreTest, FiltersByPlaceAndDate) {
  RecordStore& store = *this->store_;
  ASSERT_TRUE(store
                  .Add({Rec("a", "US1001", "0", "10", "2026-12-16 08:00:00.00"),
                        Rec("b", "US1001", "0", "10", "2026-12-17 23:59:59.999"),
                        Rec("c", "US1003", "678", "", "2026-12-18 00:00:00.00", "US", "NY", "Albany"),
                        Rec("d", "DE2001", "0", "10", "2026-12-17 12:00:00.00", "DE", "BE", "Berlin"),
                        Rec("e", "US1001", "0", "10", "")},
                       "/x", "t")
                  .ok);
  struct Case {
    QualityFilter filter;
    std::string users;
  } cases[] = {
      {{}, "abcde"},
      {{.country = "US"}, "abce"},
      {{.country = "US", .region = "NY"}, "c"},
      {{.region = "BE"}, "d"},
      {{.fromDate = "2026-12-17"}, "bcd"},
      {{.toDate = "2026-12-17"}, "abd"},
      {{.fromDate = "2026-12-17", .toDate = "2026-12-17"}, "bd"},
      {{.country = "US' OR 'x'='x"}, ""},
  };
  for (const auto& c : cases) {
    std::string users;
    for (const auto& r : All(store, c.filter)) users += r.fields[kUser];
    EXPECT_EQ(users, c.users) << c.filter.country << "|" << c.filter.region << "|" << c.filter.fromDate << "|"
                              << c.filter.toDate;
    EXPECT_EQ(store.Count(c.filter, readError), static_cast<long long>(c.users.size()));
    long long attempts = 0;
    for (const auto& p : store.AccessPoints(c.filter, readError)) attempts += p.attempts;
    EXPECT_EQ(attempts, static_cast<long long>(c.users.size()));
  }
  EXPECT_EQ(store.Failures({.country = "US", .region = "NY"}, readError).size(), 1u);
  EXPECT_TRUE(store.Failures({.region = "MA"}, readError).empty());
  EXPECT_EQ(store.AttemptsPerHour({.fromDate = "2026-12-18"}, readError).size(), 1u);
}

TYPED_TEST(RecordStoreTest, AnAcknowledgedUploadSurvivesAKill) {
  if (!TypeParam::kPersistent) return;  // nothing outlives the process
  constexpr int kWriters = 4, kAcksBeforeKill = 80;
  this->store_.reset();
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Several uploads at once, so that the kill also lands in commits
    // shared by several of them. An acknowledgement is one short write to
    // the pipe, whole whoever writes beside it.
    close(acks[0]);
    std::string error;
    auto store = OpenRecordStore(this->database_, error);
    std::vector<std::thread> writers;
    for (int w = 0; store && w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        for (int i = 0; i < 100000; ++i) {
          const std::string user = "k" + std::to_string(w) + "-" + std::to_string(i);
          if (!store->Add({Rec(user)}, "/x", "t").ok) break;
          const std::string line = user + "\n";
          if (write(acks[1], line.data(), line.size()) < 0) break;
        }
      });
    }
    for (auto& t : writers) t.join();
    _exit(1);
  }
  close(acks[1]);
  std::string acked;
  int lines = 0;
  char c;
  while (lines < kAcksBeforeKill && read(acks[0], &c, 1) == 1) {
    acked += c;
    lines += c == '\n';
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  for (; read(acks[0], &c, 1) == 1;) acked += c;
  close(acks[0]);
  ASSERT_EQ(lines, kAcksBeforeKill) << "the writers stopped before they were killed";

  auto store = this->Open();
  ASSERT_TRUE(store);
  std::set<std::string> kept;
  for (const auto& r : All(*store)) kept.insert(r.fields[kUser]);
  int checked = 0;
  for (std::size_t at = 0, end; (end = acked.find('\n', at)) != std::string::npos; at = end + 1, ++checked)
    EXPECT_TRUE(kept.count(acked.substr(at, end - at))) << "acknowledged, then lost: " << acked.substr(at, end - at);
  EXPECT_GE(checked, kAcksBeforeKill);
  // The uploads under way when the writers died may or may not have been kept.
  EXPECT_LE(kept.size(), static_cast<std::size_t>(checked + kWriters));
}

TYPED_TEST(RecordStoreTest, ReadsReportTheirErrorsAndGiveNoFigures) {
  RecordStore& store = *this->store_;
  ASSERT_TRUE(store.Add({Rec("a"), Rec("b", "US1002", "676", "")}, "/x", "2026-12-18 10:00:00").ok);
  TypeParam::Break(store, this->database_);
  const struct {
    const char* name;
    std::function<bool(std::string&)> givesNothing;
  } reads[] = {
      {"ForEachRecord",
       [&](std::string& e) {
         int visited = 0;
         return !store.ForEachRecord(
                    {}, [&](const StoredRecord&) { return ++visited > 0; }, e) &&
                visited == 0;
       }},
      {"Count", [&](std::string& e) { return store.Count({}, e) == 0; }},
      {"AccessPoints", [&](std::string& e) { return store.AccessPoints({}, e).empty(); }},
      {"Failures", [&](std::string& e) { return store.Failures({}, e).empty(); }},
      {"MedianConnectSeconds", [&](std::string& e) { return !store.MedianConnectSeconds({}, e); }},
      {"ConnectTimeHistogram",
       [&](std::string& e) {
         return store.ConnectTimeHistogram({}, {0, 15}, e).empty();
       }},
      {"AttemptsPerHour", [&](std::string& e) { return store.AttemptsPerHour({.country = "US"}, e).empty(); }},
      {"AccessPointCalls", [&](std::string& e) { return store.AccessPointCalls({}, e).empty(); }},
  };
  for (const auto& read : reads) {
    std::string error;
    EXPECT_TRUE(read.givesNothing(error)) << read.name;
    EXPECT_FALSE(error.empty()) << read.name;
  }
}

TEST(OpenRecordStoreTest, ChoosesTheEngineByNameAndKeepsPasswordsOutOfMessages) {
  std::string error;
  EXPECT_FALSE(OpenRecordStore("", error));
  EXPECT_FALSE(error.empty());
  for (const char* uri : {"postgresql:///x?host=/nonexistent", "postgres:///x?host=/nonexistent"}) {
    EXPECT_TRUE(IsDatabaseUri(uri));
    error.clear();
    EXPECT_FALSE(OpenRecordStore(uri, error)) << uri;
    EXPECT_NE(error.find("/nonexistent"), std::string::npos) << error;  // libpq's own words
  }
  testing::TempDir dir;
  EXPECT_FALSE(IsDatabaseUri((dir / "postgres.db").string()));
  EXPECT_TRUE(OpenRecordStore((dir / "postgres.db").string(), error)) << error;

  const struct {
    const char* database;
    const char* shown;
  } cases[] = {
      {"postgresql://ann:s3cr@t@db.example:5432/q?sslmode=require", "postgresql://ann:***@db.example:5432/q?sslmode=require"},
      {"postgres://ann@db/q", "postgres://ann@db/q"},
      {"postgresql:///q?user=ann&password=s3cr&host=/run", "postgresql:///q?user=ann&password=***&host=/run"},
      {"postgresql:///q?password=s3cr", "postgresql:///q?password=***"},
      {"/var/lib/a:b@c.db", "/var/lib/a:b@c.db"},
  };
  for (const auto& c : cases) EXPECT_EQ(DatabaseForDisplay(c.database), c.shown) << c.database;
}

}  // namespace
}  // namespace corvane
