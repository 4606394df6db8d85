/*
 * These tests drive a SqliteRecordStore on a file in a temporary folder and check it from both
 * sides: through its own reads, and through a second, plain SQLite connection to the same file.
 * That second connection builds old layouts, plants a trigger or takes the write lock, so each
 * case can create a state the store's interface offers no way to reach. Where a test edits the
 * layout, the store is closed first and opened again afterwards, since migration happens in Open.
 * The later cases cover uploads from many threads and the callback of AddAsync.
 */
#include "collector/SqliteRecordStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <atomic>
#include <set>

#include <thread>

#include "collector/RecordStoreColumns.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

// Everything but the user and the connection time is fixed, so two calls with the same arguments
// give equal records, which the store counts as duplicates.
QualityRecordFields Rec(const std::string& user, const std::string& seconds = "12") {
  QualityRecordFields f;
  f[FieldIndex("user_name")] = user;
  f[FieldIndex("pop_id")] = "US1001";
  f[FieldIndex("error_code")] = "0";
  f[FieldIndex("connection_time")] = seconds;
  f[FieldIndex("dial_start")] = "2026-12-18 10:00:00.05";
  return f;
}

// A failed ASSERT leaves only this helper: the test is marked as failed, but its caller runs on.
void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
}

class SqliteRecordStoreTest : public ::testing::Test {
 protected:
  // Declared before file_, whose initializer reads it.
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_ / "records.db";
};

TEST_F(SqliteRecordStoreTest, TheFilesAreTheOwnersAlone) {
  // Under the mask 022 a file created with mode 0666 would come out as 0644, so 0600 below has to
  // come from the store. The mask belongs to the whole process and is put back right after Open.
  const mode_t old = umask(022);
  std::string error;
  auto store = SqliteRecordStore::Open(file_, error);
  umask(old);
  ASSERT_TRUE(store) << error;
  // The store stays open during the checks, because SQLite normally removes the -wal and -shm
  // files when the last connection closes.
  ASSERT_TRUE(store->Add({Rec("ann")}, "/x", "t").ok);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat st {};
    ASSERT_EQ(stat((file_.string() + suffix).c_str(), &st), 0) << suffix;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
  }
}

// The collector before the natural key kept the same columns without it,
// and stored retried uploads again.
TEST_F(SqliteRecordStoreTest, MigratesTheKeylessLayoutAndDropsItsRepeats) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // This layout has neither record_key nor client, and no schema_version table is made.
  std::string create = "CREATE TABLE records (id INTEGER PRIMARY KEY, received TEXT NOT NULL, path TEXT NOT NULL";
  std::string names = "received, path";
  for (std::size_t i : StoredFieldIndexes()) {
    create += std::string(", ") + QualityRecordColumns()[i] + (IsIntegerField(i) ? " INTEGER" : " TEXT");
    names += std::string(", ") + QualityRecordColumns()[i];
  }
  Exec(db, create + ")");
  // The values follow the same index loop as the names above, so the two lists line up. The
  // seconds are pasted without quotes: "12" becomes an integer and "NULL" a real SQL NULL.
  auto insert = [&](const char* user, const char* seconds) {
    std::string values = "'t', '/x'";
    for (std::size_t i : StoredFieldIndexes()) {
      const std::string name = QualityRecordColumns()[i];
      if (name == "user_name") values += std::string(", '") + user + "'";
      else if (name == "pop_id") values += ", 'US1001'";
      else if (name == "error_code") values += ", 0";
      else if (name == "connection_time") values += std::string(", ") + seconds;
      else if (name == "dial_start") values += ", '2026-12-18 10:00:00.05'";
      else values += IsIntegerField(i) ? ", NULL" : ", ''";
    }
    Exec(db, "INSERT INTO records (" + names + ") VALUES (" + values + ")");
  };
  insert("ann", "12");
  insert("bob", "NULL");
  insert("ann", "12");  // a retry the old collector stored again
  sqlite3_close(db);

  std::string error;
  auto store = SqliteRecordStore::Open(file_, error);
  ASSERT_TRUE(store) << error;
  // Rows 1, 2 and 3 went in, and row 3 repeats row 1, so two remain.
  EXPECT_EQ(store->Count({}, readError), 2);
  std::vector<long long> ids;
  store->ForEachRecord(
      {},
      [&](const StoredRecord& r) {
        ids.push_back(r.id);
        return true;
      },
      readError);
  EXPECT_EQ(ids, (std::vector<long long>{1, 2}));  // the first arrival kept
  // Bob's empty connection time must match the NULL of his migrated row: ann and bob are the two
  // duplicates, cy the one addition.
  AddResult r = store->Add({Rec("ann"), Rec("bob", ""), Rec("cy")}, "/x", "t");
  EXPECT_TRUE(r.ok && r.added == 1 && r.duplicates == 2) << r.error;
  // Closes the store's connections before the file is edited from outside.
  store.reset();

  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT version FROM schema_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), SqliteRecordStore::kSchemaVersion);
  // A second row would mean that migrating had added a version beside the old one.
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  sqlite3_finalize(s);
  // The layout before the client address (version 2) gains it.
  Exec(db, "ALTER TABLE records DROP COLUMN client; UPDATE schema_version SET version = 2");
  sqlite3_close(db);
  store = SqliteRecordStore::Open(file_, error);
  ASSERT_TRUE(store) << error;
  EXPECT_TRUE(store->Add({Rec("dee")}, "/x", "t", "192.0.2.7").ok);
  std::set<std::string> clients;
  // The rows from before the column was added read back with an empty client; only dee's carries
  // an address.
  for (const auto& c : store->AccessPointCalls({}, readError)) clients.insert(c.client);
  EXPECT_EQ(clients, (std::set<std::string>{"", "192.0.2.7"}));
  store.reset();
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // A layout newer than this collector's is left alone.
  Exec(db, "UPDATE schema_version SET version = 99");
  sqlite3_close(db);
  EXPECT_FALSE(SqliteRecordStore::Open(file_, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

// Uploads committed together: one the database refuses fails alone, the
// others are kept.
TEST_F(SqliteRecordStoreTest, ARefusedUploadFailsAloneInItsCommit) {
  std::string error;
  auto store = SqliteRecordStore::Open(file_, error);
  ASSERT_TRUE(store) << error;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // A trigger is kept in the database file, so it also fires for the store's connection.
  // RAISE(ABORT) undoes the failing statement but leaves the transaction open, which lets the
  // other uploads of the commit survive.
  Exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.user_name LIKE 'bad%' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  sqlite3_close(db);
  constexpr int kThreads = 8, kUploads = 30;
  // Sized before the threads start, so no element moves, and each thread writes only its own
  // slots: upload 5 of thread 2 goes to 2 * 30 + 5 = 65.
  std::vector<AddResult> results(kThreads * kUploads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kUploads; ++i) {
        // Every third upload is refused, 10 of each thread's 30. The offset by thread number mixes
        // refused and accepted uploads among threads running side by side.
        const std::string user = std::string(i % 3 == t % 3 ? "bad" : "good") + std::to_string(t) + "-" +
                                 std::to_string(i);
        results[t * kUploads + i] = store->Add({Rec(user + "a"), Rec(user + "b")}, "/x", "t");
      }
    });
  }
  for (auto& t : threads) t.join();
  long long good = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kUploads; ++i) {
      const AddResult& r = results[t * kUploads + i];
      if (i % 3 == t % 3) {
        EXPECT_FALSE(r.ok) << t << "-" << i;
      } else {
        EXPECT_TRUE(r.ok && r.added == 2) << t << "-" << i << ": " << r.error;
        ++good;
      }
    }
  }
  // 8 threads with 20 accepted uploads each make 160, at two records apiece 320 rows.
  EXPECT_EQ(store->Count({}, readError), 2 * good);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The caller of AddAsync does not wait for the database: while another
// connection holds the write lock the upload waits in the store, and is
// kept and told once the lock goes.
TEST_F(SqliteRecordStoreTest, AnAsyncUploadWaitsInTheStoreNotInItsCaller) {
  std::string error;
  auto store = SqliteRecordStore::Open(file_, error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->AddsAsync());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write to take
  // it.
  Exec(db, "BEGIN IMMEDIATE");
  // Set after outcome in the callback, which runs on another thread: once the test sees true here,
  // outcome is complete and can be read without a lock.
  std::atomic<bool> told{false};
  AddResult outcome;
  store->AddAsync({{Rec("ann")}, "/x", "t", ""}, [&](AddResult r) {
    outcome = std::move(r);
    told = true;
  });
  EXPECT_FALSE(told) << "told while the database was locked";
  Exec(db, "ROLLBACK");
  sqlite3_close(db);
  EXPECT_TRUE(testing::WaitUntil([&] { return told.load(); }));
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.added, 1);
}

}  // namespace
}  // namespace corvane
