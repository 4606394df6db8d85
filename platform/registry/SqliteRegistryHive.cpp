#include "platform/registry/SqliteRegistryHive.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/registry/KeyPath.h"

namespace corvane {
namespace {

// Marks a SQLite file as a hive ("CRVH"); user_version is the schema version.
constexpr int kApplicationId = 0x43525648;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 8000;
constexpr sqlite3_int64 kRootId = 1;

// The keys form a tree under the root row; NOCASE folds ASCII letters only,
// which is exactly the registry's rule. Rows are enumerated by id, which
// follows creation order because a new row always gets a higher id.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keys (
  id INTEGER PRIMARY KEY,
  parent INTEGER,
  name TEXT NOT NULL COLLATE NOCASE,
  UNIQUE (parent, name)
);
CREATE TABLE IF NOT EXISTS vals (
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE (key, name)
);
INSERT OR IGNORE INTO keys (id, parent, name) VALUES (1, NULL, '');
PRAGMA application_id = 1129469512;
PRAGMA user_version = 1;
)";
static_assert(kApplicationId == 1129469512);

// The hive's prepared statements, kept for the life of the connection: a
// settings pass reads hundreds of values, and preparing each query anew cost
// more than running it.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}
  ~StatementCache() { Clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement for `sql`; `cached` tells whether Release keeps it. A
  // statement still in use (a nested query of the same text) gets a fresh one.
  sqlite3_stmt* Acquire(const std::string& sql, bool& cached) {
    auto it = entries_.find(sql);
    if (it != entries_.end() && !it->second.inUse) {
      it->second.inUse = true;
      cached = true;
      return it->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
      return nullptr;
    cached = it == entries_.end();
    if (cached) entries_.emplace(sql, Entry{stmt, true});
    return stmt;
  }
  // Resets the statement at once, so that it holds no read transaction open.
  void Release(sqlite3_stmt* stmt, bool cached) {
    if (!cached) {
      sqlite3_finalize(stmt);
      return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (auto& [sql, entry] : entries_) {
      if (entry.stmt == stmt) entry.inUse = false;
    }
  }
  void Clear() {
    for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.stmt);
    entries_.clear();
  }

 private:
  struct Entry {
    sqlite3_stmt* stmt;
    bool inUse;
  };
  sqlite3* db_;
  std::unordered_map<std::string, Entry> entries_;
};

// One prepared statement: a one-off one finalized when it goes away, or one
// borrowed from the hive's cache and handed back reset.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  Statement(StatementCache& cache, const std::string& sql) : cache_(&cache) { stmt_ = cache.Acquire(sql, cached_); }
  ~Statement() {
    if (cache_ == nullptr) sqlite3_finalize(stmt_);
    else if (stmt_ != nullptr) cache_->Release(stmt_, cached_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, sqlite3_int64 n) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, n);
    return *this;
  }
  Statement& BindText(int i, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, std::string_view bytes) {
    // A zero-length blob, never NULL, so that empty data is kept as such.
    if (stmt_) sqlite3_bind_blob(stmt_, i, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool Run() { return Step() == SQLITE_DONE; }

  sqlite3_int64 Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
  }
  std::string Blob(int col) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  StatementCache* cache_ = nullptr;
  bool cached_ = false;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

class SqliteRegistryHive final : public RegistryHive {
 public:
  // `copyFolder`, when given, holds a private copy of the hive and is
  // removed once the database is closed.
  explicit SqliteRegistryHive(sqlite3* db, std::filesystem::path copyFolder = {})
      : db_(db), statements_(db), copyFolder_(std::move(copyFolder)) {}
  ~SqliteRegistryHive() override {
    statements_.Clear();
    if (depth_ > 0 && !beginFailed_) Exec(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
    std::error_code ec;
    if (!copyFolder_.empty()) std::filesystem::remove_all(copyFolder_, ec);
  }

  bool OpenKey(std::string_view key, bool create) override {
    // An existing key needs no write lock: settings reads open with create.
    if (FindKey(key).has_value()) return true;
    if (!create) return false;
    WriteScope scope(*this);
    if (!scope.Open()) return scope.Finish(false);
    return scope.Finish(CreateKey(key).has_value());
  }

  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) override {
    auto id = FindKey(key);
    if (!id) return std::nullopt;
    Statement q(statements_, "SELECT type, data FROM vals WHERE key = ? AND name = ?");
    q.Bind(1, *id).BindText(2, name);
    if (q.Step() != SQLITE_ROW) return std::nullopt;
    return RegValue{static_cast<RegType>(q.Int(0)), q.Blob(1)};
  }

  bool SetValue(std::string_view key, std::string_view name, const RegValue& value) override {
    WriteScope scope(*this);
    if (!scope.Open()) return scope.Finish(false);
    auto id = CreateKey(key);
    if (!id) return scope.Finish(false);
    // An update keeps the row, its id and so its place and its name's case.
    Statement update(statements_, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND name = ?");
    update.Bind(1, static_cast<sqlite3_int64>(value.type)).BindBlob(2, value.data).Bind(3, *id).BindText(4, name);
    if (!update.Run()) return scope.Finish(false);
    if (sqlite3_changes(db_) > 0) return scope.Finish(true);
    Statement insert(statements_, "INSERT INTO vals (key, name, type, data) VALUES (?, ?, ?, ?)");
    insert.Bind(1, *id).BindText(2, name).Bind(3, static_cast<sqlite3_int64>(value.type)).BindBlob(4, value.data);
    return scope.Finish(insert.Run());
  }

  bool DeleteValue(std::string_view key, std::string_view name) override {
    WriteScope scope(*this);
    if (!scope.Open()) return scope.Finish(false);
    auto id = FindKey(key);
    if (!id) return scope.Finish(false, true);
    Statement del(statements_, "DELETE FROM vals WHERE key = ? AND name = ?");
    del.Bind(1, *id).BindText(2, name);
    if (!del.Run()) return scope.Finish(false);
    return scope.Finish(sqlite3_changes(db_) > 0, true);
  }

  bool DeleteKey(std::string_view key) override {
    if (SplitKeyPath(key).empty()) return false;  // the root stays
    WriteScope scope(*this);
    if (!scope.Open()) return scope.Finish(false);
    auto id = FindKey(key);
    if (!id) return scope.Finish(false, true);
    constexpr const char* kSubtree =
        "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) ";
    Statement values(statements_, (std::string(kSubtree) + "DELETE FROM vals WHERE key IN sub").c_str());
    Statement keys(statements_, (std::string(kSubtree) + "DELETE FROM keys WHERE id IN sub").c_str());
    values.Bind(1, *id);
    keys.Bind(1, *id);
    return scope.Finish(values.Run() && keys.Run());
  }

  std::vector<std::string> EnumSubkeys(std::string_view key) override {
    std::vector<std::string> names;
    auto id = FindKey(key);
    if (!id) return names;
    Statement q(statements_, "SELECT name FROM keys WHERE parent = ? ORDER BY id");
    q.Bind(1, *id);
    while (q.Step() == SQLITE_ROW) names.push_back(q.Text(0));
    return names;
  }

  std::vector<std::pair<std::string, RegValue>> EnumValues(std::string_view key) override {
    std::vector<std::pair<std::string, RegValue>> values;
    auto id = FindKey(key);
    if (!id) return values;
    Statement q(statements_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
    q.Bind(1, *id);
    while (q.Step() == SQLITE_ROW)
      values.emplace_back(q.Text(0), RegValue{static_cast<RegType>(q.Int(1)), q.Blob(2)});
    return values;
  }

  void BeginTransaction() override {
    if (depth_++ > 0) return;
    doomed_ = false;
    // IMMEDIATE takes the write lock now (waiting up to the busy timeout),
    // so a write inside never meets a lock it cannot wait for.
    beginFailed_ = !Exec(db_, "BEGIN IMMEDIATE");
    if (beginFailed_) doomed_ = true;
  }

  bool CommitTransaction() override {
    if (depth_ == 0) return false;
    if (--depth_ > 0) return !doomed_;
    if (beginFailed_) return false;
    if (!doomed_ && Exec(db_, "COMMIT")) return true;
    Exec(db_, "ROLLBACK");
    return false;
  }

  void RollbackTransaction() override {
    if (depth_ == 0) return;
    // An inner rollback dooms the whole transaction: its writes cannot be
    // kept apart from the outer ones.
    doomed_ = true;
    if (--depth_ == 0 && !beginFailed_) Exec(db_, "ROLLBACK");
  }

 private:
  // A single operation's writes: its own transaction outside a caller's,
  // part of the caller's inside one (whose failure then dooms it).
  class WriteScope {
   public:
    explicit WriteScope(SqliteRegistryHive& hive) : hive_(hive) { hive_.BeginTransaction(); }
    // False when no transaction could be begun: nothing may be written then.
    bool Open() const { return !hive_.beginFailed_; }
    ~WriteScope() {
      if (!finished_) hive_.RollbackTransaction();
    }
    // `ok` is the operation's result; `harmless` says that a false result
    // changed nothing and need not undo the caller's transaction.
    bool Finish(bool ok, bool harmless = false) {
      finished_ = true;
      if (!ok && !harmless) {
        hive_.RollbackTransaction();
        return false;
      }
      bool committed = hive_.CommitTransaction();
      return ok && committed;
    }

   private:
    SqliteRegistryHive& hive_;
    bool finished_ = false;
  };

  std::optional<sqlite3_int64> FindKey(std::string_view key) {
    sqlite3_int64 id = kRootId;
    for (std::string_view name : SplitKeyPath(key)) {
      Statement q(statements_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
      q.Bind(1, id).BindText(2, name);
      if (q.Step() != SQLITE_ROW) return std::nullopt;
      id = q.Int(0);
    }
    return id;
  }

  std::optional<sqlite3_int64> CreateKey(std::string_view key) {
    sqlite3_int64 id = kRootId;
    for (std::string_view name : SplitKeyPath(key)) {
      Statement q(statements_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
      q.Bind(1, id).BindText(2, name);
      int rc = q.Step();
      if (rc == SQLITE_ROW) {
        id = q.Int(0);
        continue;
      }
      if (rc != SQLITE_DONE) return std::nullopt;
      Statement insert(statements_, "INSERT INTO keys (parent, name) VALUES (?, ?)");
      insert.Bind(1, id).BindText(2, name);
      if (!insert.Run()) return std::nullopt;
      id = sqlite3_last_insert_rowid(db_);
    }
    return id;
  }

  sqlite3* db_;
  StatementCache statements_;
  std::filesystem::path copyFolder_;
  int depth_ = 0;
  bool doomed_ = false;
  bool beginFailed_ = false;
};

enum class Check { Hive, Empty, NotAHive, Error };

// Whether the open file is a hive (or a new, empty database that becomes one).
Check CheckHive(sqlite3* db) {
  Statement id(db, "PRAGMA application_id");
  int rc = id.Step();
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return Check::NotAHive;
  if (rc != SQLITE_ROW) return Check::Error;
  sqlite3_int64 appId = id.Int(0);
  if (appId == kApplicationId) {
    Statement version(db, "PRAGMA user_version");
    if (version.Step() != SQLITE_ROW) return Check::Error;
    return version.Int(0) == kSchemaVersion ? Check::Hive : Check::NotAHive;
  }
  if (appId != 0) return Check::NotAHive;
  Statement tables(db, "SELECT count(*) FROM sqlite_master");
  rc = tables.Step();
  if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return Check::NotAHive;
  if (rc != SQLITE_ROW) return Check::Error;
  return tables.Int(0) == 0 ? Check::Empty : Check::NotAHive;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Moves the file (and its journal files) aside under a name not yet taken.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo) {
  std::string base = file.string() + ".corrupt-" + TimeStamp();
  std::error_code ec;
  movedTo = base;
  for (int n = 2; std::filesystem::exists(movedTo, ec); ++n) movedTo = base + "-" + std::to_string(n);
  std::filesystem::rename(file, movedTo, ec);
  if (ec) return false;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path side = file.string() + suffix;
    std::error_code sideEc;
    if (std::filesystem::exists(side, sideEc))
      std::filesystem::rename(side, movedTo.string() + suffix, sideEc);
  }
  return true;
}

// Holds an exclusive lock on "<hive>.lock" while a process opens, checks and
// perhaps replaces the hive, so that two processes never both move a file aside.
class OpenLock {
 public:
  explicit OpenLock(const std::filesystem::path& file) {
    fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~OpenLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
  }
  OpenLock(const OpenLock&) = delete;
  OpenLock& operator=(const OpenLock&) = delete;

 private:
  int fd_ = -1;
};

sqlite3* OpenDatabase(const std::filesystem::path& file) {
  // Created here first so that the file (and SQLite's -wal and -shm files,
  // which take its mode) are the user's alone.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  ::close(fd);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 0);
  return db;
}

// SQLITE_OK or the error that stopped it.
int PrepareHive(sqlite3* db, bool isNew) {
  // WAL lets readers go on while one process writes; NORMAL sync is durable
  // across a program crash, which is what a settings hive needs.
  int rc = Statement(db, "PRAGMA journal_mode = WAL").Step();
  if (rc != SQLITE_ROW) return rc;
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
  if (!isNew) return SQLITE_OK;
  if ((rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
  if ((rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    Exec(db, "ROLLBACK");
    return rc;
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

bool IsDamaged(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }

// A descriptor closed when it goes away.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Why a name could not be opened without following a link: nothing there
// (`missing`, `error` empty) or `error`.
struct Refusal {
  bool missing = false;
  std::string error;
};

std::string Reason(const std::filesystem::path& shown, int err) {
  if (err == ELOOP) return shown.string() + " is a symbolic link, which is not followed";
  return shown.string() + ": " + std::strerror(err);
}

// The folder `folder`, opened name by name from "/" (or the working folder)
// with no symbolic link followed on the way.
UniqueFd OpenFolderNoFollow(const std::filesystem::path& folder, Refusal& refusal) {
  UniqueFd dir(::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::filesystem::path walked = folder.root_path();
  for (const std::filesystem::path& part : folder.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    walked /= part;
    struct stat st {};
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        refusal.missing = true;
      else
        refusal.error = Reason(walked, errno);
      return UniqueFd();
    }
    if (S_ISLNK(st.st_mode)) {
      refusal.error = Reason(walked, ELOOP);
      return UniqueFd();
    }
    // O_NOFOLLOW: a name turned into a link since the look is refused too.
    UniqueFd next(::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      refusal.error = errno == ENOTDIR && !S_ISDIR(st.st_mode) ? walked.string() + " is not a folder"
                                                               : Reason(walked, errno == ENOTDIR ? ELOOP : errno);
      return UniqueFd();
    }
    dir = std::move(next);
  }
  return dir;
}

// The regular file `name` of `dir`, opened to read; never a link, a device
// or a pipe (looked at before it is opened, so that opening has no effect).
UniqueFd OpenRegularNoFollow(int dir, const std::string& name, const std::filesystem::path& shown, Refusal& refusal) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT)
      refusal.missing = true;
    else
      refusal.error = Reason(shown, errno);
    return UniqueFd();
  }
  if (S_ISLNK(st.st_mode)) {
    refusal.error = Reason(shown, ELOOP);
    return UniqueFd();
  }
  if (!S_ISREG(st.st_mode)) {
    refusal.error = shown.string() + " is not a regular file";
    return UniqueFd();
  }
  UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0) {
    refusal.error = Reason(shown, errno);
    return UniqueFd();
  }
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
    refusal.error = shown.string() + " is not a regular file";
    return UniqueFd();
  }
  return fd;
}

// What tells one state of a file from another.
struct FileStamp {
  bool present = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  bool operator==(const FileStamp& o) const {
    return present == o.present && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileStamp Stamp(int fd) {
  FileStamp s;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return s;
  s.present = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  return s;
}

// The bytes of `from` from its start into a new file `name` of `toDir`.
bool CopyInto(int from, int toDir, const char* name) {
  UniqueFd to(::openat(toDir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (to.get() < 0) return false;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to.get(), buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      done += w;
    }
    at += n;
  }
  return true;
}

// A folder only this process's user may enter, removed with what it holds
// unless kept.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "corvane-hive-XXXXXX").string();
    if (ec || ::mkdtemp(name.data()) == nullptr) return;
    path_ = name;
    fd_ = UniqueFd(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  bool ok() const { return fd_.get() >= 0; }
  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }
  // Hands the folder to its next owner, who removes it.
  std::filesystem::path Release() { return std::exchange(path_, {}); }

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
};

constexpr int kCopyAttempts = 5;

}  // namespace

std::unique_ptr<RegistryHive> OpenSqliteRegistryHive(const std::filesystem::path& file) {
  OpenLock lock(file);
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = OpenDatabase(file);
    if (db == nullptr) return nullptr;
    Check check = CheckHive(db);
    if (check == Check::Hive || check == Check::Empty) {
      int rc = PrepareHive(db, check == Check::Empty);
      if (rc == SQLITE_OK) return std::make_unique<SqliteRegistryHive>(db);
      // Damage found past the header counts as not a hive; a lock that
      // outlasted the timeout or a full disk does not.
      if (!IsDamaged(rc)) check = Check::Error;
    }
    sqlite3_close_v2(db);
    if (check == Check::Error) return nullptr;
    std::filesystem::path movedTo;
    if (attempt > 0 || !MoveAside(file, movedTo)) return nullptr;
    std::fprintf(stderr, "corvane: %s is not a usable registry hive; moved it to %s and began a new hive\n",
                 file.c_str(), movedTo.c_str());
  }
  return nullptr;
}

std::unique_ptr<RegistryHive> OpenSqliteRegistryHiveCopy(const std::filesystem::path& file, std::string& error) {
  error.clear();
  Refusal refusal;
  UniqueFd dir = OpenFolderNoFollow(file.parent_path(), refusal);
  const std::string name = file.filename().string();
  const std::string walName = name + "-wal";
  UniqueFd main;
  if (dir.get() >= 0) main = OpenRegularNoFollow(dir.get(), name, file, refusal);
  if (main.get() < 0) {
    error = refusal.error;
    return nullptr;
  }
  PrivateFolder copy;
  if (!copy.ok()) {
    error = "cannot make a private folder for a copy of " + file.string();
    return nullptr;
  }
  // The log holds what writers have committed since the last checkpoint; a
  // writer at work changes the file or the log, and is caught by their stamps.
  bool steady = false;
  for (int attempt = 0; attempt < kCopyAttempts && !steady; ++attempt) {
    ::unlinkat(copy.fd(), name.c_str(), 0);
    ::unlinkat(copy.fd(), walName.c_str(), 0);
    Refusal walRefusal;
    UniqueFd wal = OpenRegularNoFollow(dir.get(), walName, file.string() + "-wal", walRefusal);
    if (wal.get() < 0 && !walRefusal.missing) {
      error = walRefusal.error;
      return nullptr;
    }
    const FileStamp mainBefore = Stamp(main.get());
    const FileStamp walBefore = Stamp(wal.get());
    if (!CopyInto(main.get(), copy.fd(), name.c_str()) ||
        (wal.get() >= 0 && !CopyInto(wal.get(), copy.fd(), walName.c_str()))) {
      error = "cannot copy " + file.string() + ": " + std::strerror(errno);
      return nullptr;
    }
    Refusal again;
    UniqueFd walNow = OpenRegularNoFollow(dir.get(), walName, file.string() + "-wal", again);
    steady = Stamp(main.get()) == mainBefore && Stamp(wal.get()) == walBefore && Stamp(walNow.get()) == walBefore;
  }
  if (!steady) {
    error = file.string() + " kept changing while it was read";
    return nullptr;
  }
  const std::filesystem::path copied = copy.path() / name;
  sqlite3* db = OpenDatabase(copied);
  // The copy has one reader: an exclusive connection keeps the log's index in
  // its own memory, so that no shared-memory file is mapped wherever the
  // temporary folder is.
  if (db != nullptr && !Exec(db, "PRAGMA locking_mode = EXCLUSIVE")) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
  if (db == nullptr) {
    error = "cannot read the copy of " + file.string();
    return nullptr;
  }
  const Check check = CheckHive(db);
  int rc = SQLITE_ERROR;
  if (check == Check::Hive || check == Check::Empty) rc = PrepareHive(db, check == Check::Empty);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    error = check == Check::NotAHive || IsDamaged(rc) ? file.string() + " is not a registry hive"
                                                      : "cannot read " + file.string();
    return nullptr;
  }
  return std::make_unique<SqliteRegistryHive>(db, copy.Release());
}

}  // namespace corvane
