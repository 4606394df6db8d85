/*
 * Keeps quality records in one SQLite table whose columns come from the record's column names.
 * NamedFields gives the positions that have a name, and the CREATE, INSERT and SELECT texts as
 * well as the binding and reading loops all walk that list in the same order, which is what keeps
 * values and columns matched. Open creates the table if needed, Add writes one upload in a
 * transaction, and All rebuilds the records in id order.
 */
#include "collector/CollectorStore.h"

#include <sqlite3.h>

#include <cstdlib>

namespace corvane {
namespace {

bool IsIntegerColumn(std::string_view name) {
  return name == "sw_compression" || name == "lcp_extensions" || name == "connection_time" || name == "error_code";
}

// Skips the fields with an empty column name. 13 of the 39 are unnamed, so 26 are stored, and the
// INSERT has 28 marks with the time and path.
std::vector<std::size_t> NamedFields() {
  std::vector<std::size_t> named;
  const auto& columns = QualityRecordColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i][0] != '\0') named.push_back(i);
  }
  return named;
}

std::string CreateSql() {
  // An existing table is left as it is, so a column added to the list later would not appear in an
  // old database and preparing the INSERT would fail.
  std::string sql = "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, received TEXT NOT NULL, path TEXT NOT NULL";
  for (std::size_t i : NamedFields()) {
    const std::string name = QualityRecordColumns()[i];
    sql += ", " + name + (IsIntegerColumn(name) ? " INTEGER" : " TEXT");
  }
  return sql + ")";
}

std::string InsertSql() {
  std::string names = "received, path", marks = "?, ?";
  for (std::size_t i : NamedFields()) {
    names += std::string(", ") + QualityRecordColumns()[i];
    marks += ", ?";
  }
  return "INSERT INTO records (" + names + ") VALUES (" + marks + ")";
}

std::string SelectSql() {
  std::string names = "id, received, path";
  for (std::size_t i : NamedFields()) names += std::string(", ") + QualityRecordColumns()[i];
  return "SELECT " + names + " FROM records ORDER BY id";
}

// A field of an integer column: its leading number, NULL when it has none.
void BindInteger(sqlite3_stmt* s, int index, const std::string& text) {
  // "-103" is stored as -103 and "12x" as 12, while "" and "abc" move the end pointer nowhere and
  // become NULL.
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str()) sqlite3_bind_null(s, index);
  else sqlite3_bind_int64(s, index, v);
}

}  // namespace

std::unique_ptr<CollectorStore> CollectorStore::Open(const std::filesystem::path& file, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. It owns the message, so the text is
    // copied before the handle is closed.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 5 seconds for a lock held by another connection instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  if (sqlite3_exec(db, CreateSql().c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : "cannot create the records table";
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<CollectorStore>(new CollectorStore(db));
}

CollectorStore::~CollectorStore() { sqlite3_close(db_); }

bool CollectorStore::Add(const std::vector<QualityRecordFields>& records, std::string_view path,
                         std::string_view receivedUtc) {
  // IMMEDIATE takes the write lock now, so a busy database fails here, before any row is written.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db_, InsertSql().c_str(), -1, &s, nullptr) == SQLITE_OK;
  const auto named = NamedFields();
  for (const auto& fields : records) {
    if (!ok) break;
    // A statement that has been stepped must be reset before new values can be bound.
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, receivedUtc.data(), static_cast<int>(receivedUtc.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    // Marks count from 1, and the first two are the time and the path. Result columns in All()
    // count from 0, with the id first, so the fields start at 3 there as well.
    int index = 3;
    for (std::size_t i : named) {
      const std::string& value = fields[i];
      if (IsIntegerColumn(QualityRecordColumns()[i])) BindInteger(s, index, value);
      else sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
      ++index;
    }
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  // Finalized before the transaction ends, on success and failure alike. It does nothing when
  // preparing failed and left a null statement.
  sqlite3_finalize(s);
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // Also reached when COMMIT itself fails, so that no transaction stays open for the next upload.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

std::vector<StoredRecord> CollectorStore::All() const {
  std::vector<StoredRecord> out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, SelectSql().c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
  const auto named = NamedFields();
  auto text = [&](int column) {
    const unsigned char* t = sqlite3_column_text(s, column);
    // NULL reads as an empty string, and SQLite converts integer columns to text.
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while (sqlite3_step(s) == SQLITE_ROW) {
    StoredRecord r;
    r.id = sqlite3_column_int64(s, 0);
    r.received = text(1);
    r.path = text(2);
    int column = 3;
    // Fields without a column are not assigned and stay empty.
    for (std::size_t i : named) r.fields[i] = text(column++);
    out.push_back(std::move(r));
  }
  sqlite3_finalize(s);
  return out;
}

}  // namespace corvane
