#include "collector/SqliteRecordStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>

#include "collector/RecordQueries.h"
#include "collector/RecordStoreColumns.h"

namespace corvane {
namespace {

constexpr int kBusyMilliseconds = 10000;

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A query of RecordQueries, prepared and bound; null with `error` set when
// it cannot be.
StatementPtr PrepareQuery(sqlite3* db, const SqlQuery& query, std::string& error) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return nullptr;
  }
  for (std::size_t i = 0; i < query.params.size(); ++i) {
    if (query.params[i]) BindText(s, static_cast<int>(i + 1), *query.params[i]);
    else sqlite3_bind_null(s, static_cast<int>(i + 1));
  }
  return StatementPtr(s);
}

void AssignColumnText(sqlite3_stmt* s, int column, std::string& out) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  if (text) out.assign(text, sqlite3_column_bytes(s, column));
  else out.clear();
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  std::string out;
  AssignColumnText(s, column, out);
  return out;
}

std::optional<long long> ColumnInteger(sqlite3_stmt* s, int column) {
  if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s, column);
}

std::string CreateRecordsSql() {
  std::string sql = "CREATE TABLE records (id INTEGER PRIMARY KEY, received TEXT NOT NULL, path TEXT NOT NULL";
  for (std::size_t i : StoredFieldIndexes()) {
    sql += std::string(", ") + QualityRecordColumns()[i] + (IsIntegerField(i) ? " INTEGER" : " TEXT");
  }
  return sql + ", record_key BLOB, client TEXT)";
}

// The figures' queries read these instead of the table: each holds the
// columns its queries group by and the filters' columns.
constexpr const char kCreateIndexes[] =
    "CREATE UNIQUE INDEX IF NOT EXISTS records_key ON records (record_key);"
    "CREATE INDEX IF NOT EXISTS records_by_pop ON records "
    "(pop_id, error_code, connection_time, country, region, city, dial_start);"
    "CREATE INDEX IF NOT EXISTS records_by_error ON records (error_code, connection_time, country, region, dial_start);"
    "CREATE INDEX IF NOT EXISTS records_by_hour ON records (substr(dial_start, 1, 13), error_code, country, region);";

bool TableExists(sqlite3* db, const char* name) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &s, nullptr);
  StatementPtr owner(s);
  if (!s) return false;
  BindText(s, 1, name);
  return sqlite3_step(s) == SQLITE_ROW;
}

// The stored record the current row of `s` holds, its kept fields from
// column `first` on.
void ReadFields(sqlite3_stmt* s, int first, QualityRecordFields& fields) {
  int column = first;
  for (std::size_t i : StoredFieldIndexes()) {
    if (!IsIntegerField(i)) {
      AssignColumnText(s, column, fields[i]);
    } else if (auto v = ColumnInteger(s, column)) {
      fields[i] = std::to_string(*v);
    } else {
      fields[i].clear();
    }
    ++column;
  }
}

// The layout before the natural key: give every row its key, drop the
// repeated ones (retries the old collector stored again).
bool MigrateFromKeyless(sqlite3* db, std::string& error) {
  if (!Exec(db, "ALTER TABLE records ADD COLUMN record_key BLOB", error)) return false;
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, ("SELECT id, " + StoredColumnList() + " FROM records").c_str(), -1, &raw, nullptr);
  StatementPtr select(raw);
  sqlite3_prepare_v2(db, "UPDATE records SET record_key = ? WHERE id = ?", -1, &raw, nullptr);
  StatementPtr update(raw);
  if (!select || !update) {
    error = sqlite3_errmsg(db);
    return false;
  }
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    QualityRecordFields fields;
    ReadFields(select.get(), 1, fields);
    const std::string key = RecordKey(fields);
    sqlite3_reset(update.get());
    sqlite3_bind_blob(update.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update.get(), 2, sqlite3_column_int64(select.get(), 0));
    if (sqlite3_step(update.get()) != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  return Exec(db, "DELETE FROM records WHERE id NOT IN (SELECT MIN(id) FROM records GROUP BY record_key)", error);
}

// Creates or migrates the layout, in one write transaction so that processes
// opening the file together do it once.
bool Migrate(sqlite3* db, std::string& error) {
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
  int version = 0;
  if (TableExists(db, "schema_version")) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT MAX(version) FROM schema_version", -1, &s, nullptr);
    StatementPtr owner(s);
    if (s && sqlite3_step(s) == SQLITE_ROW) version = sqlite3_column_int(s, 0);
  } else if (TableExists(db, "records")) {
    version = 1;
  }
  bool ok = true;
  if (version > SqliteRecordStore::kSchemaVersion) {
    error = "the database's layout (version " + std::to_string(version) + ") is newer than this collector's";
    ok = false;
  }
  if (ok && version == 0) ok = Exec(db, CreateRecordsSql().c_str(), error);
  if (ok && version == 1) ok = MigrateFromKeyless(db, error);
  if (ok && (version == 1 || version == 2)) ok = Exec(db, "ALTER TABLE records ADD COLUMN client TEXT", error);
  if (ok && version < SqliteRecordStore::kSchemaVersion) {
    ok = Exec(db, kCreateIndexes, error) &&
         Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL); DELETE FROM schema_version;",
              error) &&
         Exec(db, ("INSERT INTO schema_version (version) VALUES (" +
                   std::to_string(SqliteRecordStore::kSchemaVersion) + ")").c_str(),
              error);
  }
  std::string ignored;
  if (ok) return Exec(db, "COMMIT", error);
  Exec(db, "ROLLBACK", ignored);
  return false;
}

sqlite3* OpenConnection(const std::filesystem::path& file, int flags, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

// An upload from its arrival to its outcome.
struct SqliteRecordStore::Pending {
  Upload upload;
  std::function<void(AddResult)> done;
  std::vector<std::string> keys;  // of the records, worked out by the caller's thread
  AddResult result;
};

// A read connection of the pool for the life of one query.
class SqliteRecordStore::Reader {
 public:
  Reader(const SqliteRecordStore& store, std::string& error) : store_(store), db_(store.AcquireReader(error)) {}
  ~Reader() {
    if (db_) store_.ReleaseReader(db_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  sqlite3* get() const { return db_; }

 private:
  const SqliteRecordStore& store_;
  sqlite3* db_;
};

SqliteRecordStore::SqliteRecordStore(std::filesystem::path file) : file_(std::move(file)) {}

std::unique_ptr<SqliteRecordStore> SqliteRecordStore::Open(const std::filesystem::path& file, std::string& error) {
  // Created here so that it, and the journal files SQLite gives its mode,
  // are readable by the owner alone.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  ::close(fd);
  std::unique_ptr<SqliteRecordStore> store(new SqliteRecordStore(file));
  // Used by one committing thread at a time, as every reader is.
  store->writer_ = OpenConnection(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, error);
  if (!store->writer_ || !store->Prepare(error)) return nullptr;
  store->committer_ = std::thread([s = store.get()] { s->Commits(); });
  store->syncer_ = std::thread([s = store.get()] { s->Syncs(); });
  return store;
}

bool SqliteRecordStore::Prepare(std::string& error) {
  // The indexes' pages a batch of uploads touches stay in memory.
  //
  // Each upload dirties a page of every index, written whole to the log at
  // each commit and again to the database at each checkpoint. A checkpoint
  // every 10,000 pages (40 MiB of log) rather than SQLite's 1,000 writes a
  // page changed by many commits to the database once, and syncs the
  // database a tenth as often: commits of a dozen uploads took a fifth less
  // time. The log is cut back to that size when it starts over, and is
  // overwritten in place meanwhile, which syncs quicker than appending.
  if (!Exec(writer_, "PRAGMA journal_mode = WAL", error) || !Exec(writer_, "PRAGMA synchronous = FULL", error) ||
      !Exec(writer_, "PRAGMA cache_size = -32768", error) ||
      !Exec(writer_, "PRAGMA wal_autocheckpoint = 10000", error) ||
      !Exec(writer_, "PRAGMA journal_size_limit = 41943040", error) || !Migrate(writer_, error))
    return false;
  // An acknowledged upload must survive a crash of the machine, not only of
  // the process, so the log is synced after every commit before any of its
  // uploads is answered (see SyncLog). SQLite's own sync at each commit
  // (synchronous = FULL) would hold the writer meanwhile; with NORMAL the
  // commit leaves the writer as soon as its pages are written to the log,
  // the next batch's inserts run while the log is synced, and SQLite still
  // syncs the log's header when the log starts over, the log before each
  // checkpoint and the database after it, which keeps the file whole.
  logPath_ = file_.string() + "-wal";
  logFd_ = ::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (logFd_ < 0) {
    error = "cannot open " + logPath_ + ": " + std::strerror(errno);
    return false;
  }
  // The log's name in its folder, once: SQLite syncs the folder on the log's
  // first sync, which may have been another process's.
  const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  if (!Exec(writer_, "PRAGMA synchronous = NORMAL", error)) return false;
  std::string names = "received, path", marks = "?, ?";
  for (std::size_t i : StoredFieldIndexes()) {
    names += std::string(", ") + QualityRecordColumns()[i];
    marks += ", ?";
  }
  const std::string insert = "INSERT INTO records (" + names + ", record_key, client) VALUES (" + marks +
                             ", ?, ?) ON CONFLICT (record_key) DO NOTHING";
  const char* sql[kStatementCount] = {"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", "SAVEPOINT upload",
                                      "RELEASE upload", "ROLLBACK TO upload", insert.c_str()};
  for (int i = 0; i < kStatementCount; ++i) {
    if (sqlite3_prepare_v3(writer_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(writer_);
      return false;
    }
  }
  return true;
}

SqliteRecordStore::~SqliteRecordStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  if (committer_.joinable()) committer_.join();
  if (syncer_.joinable()) syncer_.join();
  for (int fd : logFds_) ::close(fd);
  if (logFd_ >= 0) ::close(logFd_);
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close(writer_);
  for (sqlite3* db : idleReaders_) sqlite3_close(db);
}

AddResult SqliteRecordStore::Add(const std::vector<QualityRecordFields>& records, std::string_view path,
                                 std::string_view receivedUtc, std::string_view client) {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<AddResult> outcome;
  AddAsync({records, std::string(path), std::string(receivedUtc), std::string(client)}, [&](AddResult result) {
    // Notified with the mutex held: once this caller sees the outcome it
    // returns, and the condition variable with it.
    std::lock_guard lock(mutex);
    outcome = std::move(result);
    changed.notify_one();
  });
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return outcome.has_value(); });
  return std::move(*outcome);
}

void SqliteRecordStore::AddAsync(Upload upload, std::function<void(AddResult)> done) {
  auto pending = std::make_unique<Pending>(Pending{std::move(upload), std::move(done), {}, {}});
  pending->keys.reserve(pending->upload.records.size());
  for (const auto& fields : pending->upload.records) pending->keys.push_back(RecordKey(fields));
  bool first;
  {
    std::lock_guard lock(queueMutex_);
    first = queue_.empty();
    queue_.push_back(std::move(pending));
  }
  // The committer looks at the queue again before it waits: only the upload
  // that finds it empty may have to wake it.
  if (first) queued_.notify_one();
}

// The committer: everything queued meanwhile in one transaction, then on to
// the syncer while the next batch is written.
void SqliteRecordStore::Commits() {
  std::vector<std::unique_ptr<Pending>> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queued_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) break;
      batch.swap(queue_);
    }
    CommitBatch(batch);
    bool first;
    {
      std::lock_guard lock(committedMutex_);
      first = committed_.empty();
      for (auto& p : batch) committed_.push_back(std::move(p));
    }
    batch.clear();
    if (first) committedChanged_.notify_one();
  }
  {
    std::lock_guard lock(committedMutex_);
    commitsEnded_ = true;
  }
  committedChanged_.notify_one();
}

// The syncer: one sync of the log for every commit made before it, then
// each of their uploads is told its outcome.
void SqliteRecordStore::Syncs() {
  std::vector<std::unique_ptr<Pending>> synced;
  for (;;) {
    {
      std::unique_lock lock(committedMutex_);
      committedChanged_.wait(lock, [this] { return !committed_.empty() || commitsEnded_; });
      if (committed_.empty()) break;
      synced.swap(committed_);
    }
    bool kept = false;
    for (const auto& p : synced) kept = kept || p->result.ok;
    std::string syncError;
    if (kept && !SyncLog(syncError)) {
      // Kept, perhaps, but not known to be on disk: the agents send them again.
      for (auto& p : synced) {
        if (p->result.ok) p->result = {.ok = false, .error = syncError};
      }
    }
    for (auto& p : synced) p->done(std::move(p->result));
    synced.clear();
  }
}

bool SqliteRecordStore::SyncLog(std::string& error) {
  int fd;
  {
    std::lock_guard lock(logMutex_);
    // The log keeps its file while this store's writer is open; should it
    // have been made anew all the same, the new one is the one to sync. The
    // old descriptor stays open, as another thread may be syncing it.
    struct stat named {}, held {};
    if (::stat(logPath_.c_str(), &named) != 0) {
      error = "cannot find " + logPath_ + ": " + std::strerror(errno);
      return false;
    }
    if (::fstat(logFd_, &held) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
      const int fresh = ::open(logPath_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fresh < 0) {
        error = "cannot open " + logPath_ + ": " + std::strerror(errno);
        return false;
      }
      logFds_.push_back(logFd_);
      logFd_ = fresh;
    }
    fd = logFd_;
  }
  // Everything written to the log before this call is on disk when it
  // returns, whichever descriptor wrote it.
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  error = "cannot sync " + logPath_ + ": " + std::strerror(errno);
  return false;
}

namespace {

bool Step(sqlite3_stmt* s) {
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE;
}

}  // namespace

void SqliteRecordStore::CommitBatch(const std::vector<std::unique_ptr<Pending>>& batch) {
  if (!Step(statements_[kBegin])) {
    const std::string error = sqlite3_errmsg(writer_);
    for (const auto& p : batch) p->result = {.ok = false, .error = error};
    return;
  }
  // First every upload straight into the transaction: a savepoint for each
  // costs two statements and a copy of the pages it changes again, and an
  // upload that fails is rare. When one does, the batch starts over with a
  // savepoint for each upload, so that it alone fails.
  bool failed = false;
  for (const auto& p : batch) {
    if (!AddOne(*p)) {
      failed = true;
      break;
    }
  }
  if (failed && batch.size() > 1) {
    Step(statements_[kRollback]);
    if (!Step(statements_[kBegin])) {
      const std::string error = sqlite3_errmsg(writer_);
      for (const auto& p : batch) p->result = {.ok = false, .error = error};
      return;
    }
    for (const auto& p : batch) {
      if (!Step(statements_[kSavepoint])) {
        p->result = {.ok = false, .error = sqlite3_errmsg(writer_)};
        continue;
      }
      if (AddOne(*p)) {
        Step(statements_[kRelease]);
      } else {
        p->result = {.ok = false, .error = sqlite3_errmsg(writer_)};
        Step(statements_[kRollbackTo]);
        Step(statements_[kRelease]);
      }
    }
  } else if (failed) {
    const std::string error = sqlite3_errmsg(writer_);
    Step(statements_[kRollback]);
    batch.front()->result = {.ok = false, .error = error};
    return;
  }
  if (Step(statements_[kCommit])) return;
  const std::string error = sqlite3_errmsg(writer_);
  Step(statements_[kRollback]);
  for (const auto& p : batch) p->result = {.ok = false, .error = error};
}

bool SqliteRecordStore::AddOne(Pending& upload) {
  sqlite3_stmt* s = statements_[kInsert];
  upload.result = {.ok = true};
  // The texts are bound in place: the upload outlives the statement's use
  // of them, and the bindings are cleared before it goes.
  const auto bind = [s](int index, std::string_view text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  };
  bool ok = true;
  for (std::size_t r = 0; ok && r < upload.upload.records.size(); ++r) {
    const QualityRecordFields& fields = upload.upload.records[r];
    sqlite3_clear_bindings(s);
    bind(1, upload.upload.receivedUtc);
    bind(2, upload.upload.path);
    int index = 3;
    for (std::size_t i : StoredFieldIndexes()) {
      if (!IsIntegerField(i)) bind(index, fields[i]);
      else if (auto v = StoredInteger(fields[i])) sqlite3_bind_int64(s, index, *v);
      ++index;
    }
    const std::string& key = upload.keys[r];
    sqlite3_bind_blob(s, index, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!upload.upload.client.empty()) bind(index + 1, upload.upload.client);
    ok = Step(s);
    if (!ok) break;
    if (sqlite3_changes(writer_) > 0) ++upload.result.added;
    else ++upload.result.duplicates;
  }
  sqlite3_clear_bindings(s);
  return ok;
}

sqlite3* SqliteRecordStore::AcquireReader(std::string& error) const {
  {
    std::lock_guard lock(readersMutex_);
    if (!idleReaders_.empty()) {
      sqlite3* db = idleReaders_.back();
      idleReaders_.pop_back();
      return db;
    }
  }
  sqlite3* db = OpenConnection(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, error);
  // Room for the indexes' upper levels while a query walks them; the
  // report runs several readers at once.
  std::string ignored;
  if (db) Exec(db, "PRAGMA cache_size = -4096", ignored);
  return db;
}

void SqliteRecordStore::ReleaseReader(sqlite3* db) const {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(db);
}

namespace {

// Steps `s` through its rows, calling `row` for each until it returns false.
// False with `error` set when a step fails.
template <class Row>
bool EachRow(sqlite3* db, sqlite3_stmt* s, std::string& error, Row row) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (!row()) return true;
  }
  if (rc == SQLITE_DONE) return true;
  error = sqlite3_errmsg(db);
  return false;
}

// The one row of a query that gives one; false with `error` set without it.
bool OneRow(sqlite3* db, sqlite3_stmt* s, std::string& error) {
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  error = rc == SQLITE_DONE ? "the query gave no row" : sqlite3_errmsg(db);
  return false;
}

}  // namespace

bool SqliteRecordStore::ForEachRecord(const QualityFilter& filter,
                                      const std::function<bool(const StoredRecord&)>& visit, std::string& error) const {
  Reader reader(*this, error);
  if (!reader.get()) return false;
  StatementPtr s = PrepareQuery(reader.get(), SelectRecordsQuery(SqlDialect::kSqlite, filter), error);
  if (!s) return false;
  StoredRecord record;
  return EachRow(reader.get(), s.get(), error, [&] {
    record.id = sqlite3_column_int64(s.get(), 0);
    AssignColumnText(s.get(), 1, record.received);
    AssignColumnText(s.get(), 2, record.path);
    ReadFields(s.get(), 3, record.fields);
    return visit(record);
  });
}

long long SqliteRecordStore::Count(const QualityFilter& filter, std::string& error) const {
  Reader reader(*this, error);
  if (!reader.get()) return 0;
  StatementPtr s = PrepareQuery(reader.get(), CountQuery(SqlDialect::kSqlite, filter), error);
  return s && OneRow(reader.get(), s.get(), error) ? sqlite3_column_int64(s.get(), 0) : 0;
}

std::vector<AccessPointFigures> SqliteRecordStore::AccessPoints(const QualityFilter& filter, std::string& error) const {
  std::vector<AccessPointFigures> out;
  Reader reader(*this, error);
  if (!reader.get()) return out;
  // One snapshot for all the queries.
  if (!Exec(reader.get(), "BEGIN", error)) return out;
  std::vector<long long> connected;
  bool ok = false;
  if (StatementPtr s = PrepareQuery(reader.get(), AccessPointsQuery(SqlDialect::kSqlite, filter), error)) {
    ok = EachRow(reader.get(), s.get(), error, [&] {
      out.push_back({.popId = ColumnText(s.get(), 0),
                     .country = ColumnText(s.get(), 1),
                     .region = ColumnText(s.get(), 2),
                     .city = ColumnText(s.get(), 3),
                     .attempts = sqlite3_column_int64(s.get(), 4),
                     .failures = sqlite3_column_int64(s.get(), 5)});
      connected.push_back(sqlite3_column_int64(s.get(), 6));
      return true;
    });
  }
  // Each access point's median from its range of the index: far quicker
  // than a window over all calls, which SQLite sorts.
  StatementPtr median = ok ? PrepareQuery(reader.get(), AccessPointMedianQuery("", filter), error) : nullptr;
  ok = ok && median;
  const int params = median ? sqlite3_bind_parameter_count(median.get()) : 0;
  for (std::size_t i = 0; ok && i < out.size(); ++i) {
    const long long n = connected[i];
    if (n == 0) continue;
    sqlite3_reset(median.get());
    BindText(median.get(), 1, out[i].popId);
    sqlite3_bind_int64(median.get(), params - 1, n % 2 ? 1 : 2);
    sqlite3_bind_int64(median.get(), params, (n - 1) / 2);
    ok = OneRow(reader.get(), median.get(), error);
    if (ok && sqlite3_column_type(median.get(), 0) != SQLITE_NULL)
      out[i].medianConnectSeconds = sqlite3_column_double(median.get(), 0);
  }
  median.reset();
  std::string ignored;
  Exec(reader.get(), "COMMIT", ignored);
  if (!ok) out.clear();
  return out;
}

std::vector<ErrorCodeFigures> SqliteRecordStore::Failures(const QualityFilter& filter, std::string& error) const {
  std::vector<ErrorCodeFigures> out;
  Reader reader(*this, error);
  if (!reader.get()) return out;
  StatementPtr s = PrepareQuery(reader.get(), FailuresQuery(SqlDialect::kSqlite, filter), error);
  const bool ok = s && EachRow(reader.get(), s.get(), error, [&] {
                    out.push_back({sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1)});
                    return true;
                  });
  if (!ok) out.clear();
  return out;
}

std::optional<double> SqliteRecordStore::MedianConnectSeconds(const QualityFilter& filter, std::string& error) const {
  Reader reader(*this, error);
  if (!reader.get()) return std::nullopt;
  if (!Exec(reader.get(), "BEGIN", error)) return std::nullopt;
  std::optional<double> median;
  long long n = 0;
  StatementPtr count = PrepareQuery(reader.get(), ConnectedCountQuery(SqlDialect::kSqlite, filter), error);
  bool ok = count && OneRow(reader.get(), count.get(), error);
  if (ok) n = sqlite3_column_int64(count.get(), 0);
  if (ok && n > 0) {
    // The middle one or two of the connection times in order: an index
    // range, not a sort of them all.
    const SqlQuery q = MedianQuery(SqlDialect::kSqlite, filter);
    StatementPtr s = PrepareQuery(reader.get(), q, error);
    ok = s != nullptr;
    if (ok) {
      sqlite3_bind_int64(s.get(), static_cast<int>(q.params.size() + 1), n % 2 ? 1 : 2);
      sqlite3_bind_int64(s.get(), static_cast<int>(q.params.size() + 2), (n - 1) / 2);
      ok = OneRow(reader.get(), s.get(), error);
      if (ok && sqlite3_column_type(s.get(), 0) != SQLITE_NULL) median = sqlite3_column_double(s.get(), 0);
    }
  }
  count.reset();
  std::string ignored;
  Exec(reader.get(), "COMMIT", ignored);
  return ok ? median : std::nullopt;
}

std::vector<ConnectTimeBucket> SqliteRecordStore::ConnectTimeHistogram(const QualityFilter& filter,
                                                                       const std::vector<long long>& edges,
                                                                       std::string& error) const {
  if (!ValidHistogramEdges(edges)) return {};
  std::vector<std::pair<long long, long long>> rows;
  Reader reader(*this, error);
  if (!reader.get()) return {};
  if (!Exec(reader.get(), "BEGIN", error)) return {};
  // A range of the index per bucket: quicker than one pass that sorts every
  // call into its bucket.
  bool ok = true;
  for (std::size_t i = 0; ok && i < edges.size(); ++i) {
    const auto to = i + 1 < edges.size() ? std::optional(edges[i + 1]) : std::nullopt;
    StatementPtr s = PrepareQuery(reader.get(), BucketCountQuery(SqlDialect::kSqlite, filter, edges[i], to), error);
    ok = s && OneRow(reader.get(), s.get(), error);
    if (ok) rows.emplace_back(i, sqlite3_column_int64(s.get(), 0));
  }
  std::string ignored;
  Exec(reader.get(), "COMMIT", ignored);
  if (!ok) return {};
  return HistogramBuckets(edges, rows);
}

std::vector<ClientCallFigures> SqliteRecordStore::AccessPointCalls(const QualityFilter& filter,
                                                                   std::string& error) const {
  std::vector<ClientCallFigures> out;
  Reader reader(*this, error);
  if (!reader.get()) return out;
  StatementPtr s = PrepareQuery(reader.get(), AccessPointCallsQuery(SqlDialect::kSqlite, filter), error);
  const bool ok = s && EachRow(reader.get(), s.get(), error, [&] {
                    out.push_back({.popId = ColumnText(s.get(), 0),
                                   .client = ColumnText(s.get(), 1),
                                   .connectSeconds = ColumnInteger(s.get(), 2),
                                   .attempts = sqlite3_column_int64(s.get(), 3),
                                   .failures = sqlite3_column_int64(s.get(), 4)});
                    return true;
                  });
  if (!ok) out.clear();
  return out;
}

std::vector<HourFigures> SqliteRecordStore::AttemptsPerHour(const QualityFilter& filter, std::string& error) const {
  std::vector<HourFigures> out;
  Reader reader(*this, error);
  if (!reader.get()) return out;
  StatementPtr s = PrepareQuery(reader.get(), AttemptsPerHourQuery(SqlDialect::kSqlite, filter), error);
  const bool ok = s && EachRow(reader.get(), s.get(), error, [&] {
                    out.push_back({ColumnText(s.get(), 0) + ":00", sqlite3_column_int64(s.get(), 1),
                                   sqlite3_column_int64(s.get(), 2)});
                    return true;
                  });
  if (!ok) out.clear();
  return out;
}

}  // namespace corvane
