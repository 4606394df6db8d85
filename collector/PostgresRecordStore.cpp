/*
 * Keeps quality records in PostgreSQL through libpq and answers filtered reads from them. Open
 * connects, brings the layout up to date, prepares the inserts and then builds the store with that
 * first connection in its pool. Later calls hold a Connection, which takes an idle connection or
 * opens another and gives it back when the call returns. Add writes a whole upload in one
 * transaction, while the reads run the query builders' SQL and turn the text results into structs.
 * Calls share idle_ and open_, guarded by poolMutex_. The order of StoredFieldIndexes ties
 * together the table, the inserts and the reading of rows.
 */
#include "collector/PostgresRecordStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <map>

#include "collector/RecordQueries.h"
#include "collector/RecordStoreColumns.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Taken while the layout is created or migrated: "Flowmark" in ASCII.
constexpr const char kLayoutLock[] = "SELECT pg_advisory_xact_lock(5074893856396603755)";
// An upload's records go in by statements of many rows each, the rest one
// by one: a round trip per hundred records, not per record.
constexpr const char kInsertOne[] = "insert_record";
constexpr const char kInsertMany[] = "insert_records";
// PostgreSQL's protocol allows at most 65535 parameters in a statement, so this times
// ParamsPerRow() must stay below that.
constexpr int kRowsPerStatement = 100;
// ForEachRecord also takes a batch shorter than this as the end of the rows.
constexpr int kFetchRows = 5000;

struct ResultCloser {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

// Prefers the result's own message and falls back to the connection's when there is no result or
// its message is empty. libpq ends messages with a newline, which is trimmed.
std::string ErrorOf(PGconn* conn, const PGresult* r = nullptr) {
  std::string e = r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn);
  while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
  return e;
}

// Goes through PQexec, so `sql` may hold several statements separated by semicolons. Rows count as
// success too, because taking the advisory lock is a SELECT.
bool Command(PGconn* conn, const char* sql, std::string& error) {
  Result r(PQexec(conn, sql));
  if (PQresultStatus(r.get()) == PGRES_COMMAND_OK || PQresultStatus(r.get()) == PGRES_TUPLES_OK) return true;
  error = ErrorOf(conn, r.get());
  return false;
}

// The rows of a query; null with `error` set when it fails.
Result Run(PGconn* conn, const SqlQuery& q, std::string& error) {
  // These pointers refer to strings owned by `q`, which must outlive the call. A parameter without
  // a value becomes SQL NULL.
  std::vector<const char*> values;
  for (const auto& p : q.params) values.push_back(p ? p->c_str() : nullptr);
  Result r(PQexecParams(conn, q.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    error = ErrorOf(conn, r.get());
    return nullptr;
  }
  return r;
}

// NULL and the empty string both come back as an empty string.
std::string Text(const PGresult* r, int row, int column) {
  return PQgetisnull(r, row, column) ? std::string() : std::string(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

// libpq gives an empty string for NULL, so NULL reads as 0; where the difference matters, check
// PQgetisnull first.
long long Integer(const PGresult* r, int row, int column) { return std::strtoll(PQgetvalue(r, row, column), nullptr, 10); }

// Valid UTF-8 without NUL, as a text column must be.
std::string DatabaseText(std::string_view text) {
  bool plain = true;
  for (char c : text) plain &= c != '\0' && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII without NUL is already valid and skips the decoding.
  if (plain) return std::string(text);
  std::string out;
  char32_t cp;
  for (std::size_t i = 0; i < text.size();) {
    // Moves on by the number of bytes DecodeUtf8 consumed. The five bytes a, FF, b, 00, c come out
    // as a, U+FFFD, b, U+FFFD, c; the NUL decodes as a valid character, so it is replaced here.
    i += DecodeUtf8(text.substr(i), cp);
    AppendUtf8(out, cp == 0 ? U'\uFFFD' : cp);
  }
  return out;
}

// Builds the current layout in one go, including its version row. The version number in the last
// statement is a literal and has to change together with kSchemaVersion and the migration steps.
// The hour index covers an expression: "2026-12-18 10:00:00.05" is indexed as "2026-12-18 10", and
// PostgreSQL uses it just for queries with the same expression.
std::string CreateLayoutSql() {
  std::string sql =
      "CREATE TABLE records (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, received text NOT NULL, "
      "path text NOT NULL";
  // Integer fields may be NULL, for values that do not parse; text fields hold an empty string
  // instead.
  for (std::size_t i : StoredFieldIndexes()) {
    sql += std::string(", ") + QualityRecordColumns()[i] + (IsIntegerField(i) ? " bigint" : " text NOT NULL");
  }
  return sql +
         ", record_key bytea NOT NULL UNIQUE, client text);"
         "CREATE INDEX records_by_pop ON records (pop_id, error_code, connection_time);"
         "CREATE INDEX records_by_error ON records (error_code, connection_time);"
         "CREATE INDEX records_by_hour ON records (substr(dial_start, 1, 13), error_code);"
         "INSERT INTO schema_version (version) VALUES (2);";
}

// Runs wholly in one transaction, so a failure halfway leaves the earlier layout in place. The
// lock comes first because concurrent CREATE TABLE IF NOT EXISTS statements can still collide. It
// is held until the transaction ends, so under PostgreSQL's default isolation a collector that
// waited then reads the version the other one committed.
bool CreateOrMigrate(PGconn* conn, std::string& error) {
  if (!Command(conn, "BEGIN", error)) return false;
  // The rollback's own error goes here, so that `error` keeps the original cause.
  std::string ignored;
  auto fail = [&] {
    Command(conn, "ROLLBACK", ignored);
    return false;
  };
  if (!Command(conn, kLayoutLock, error) ||
      !Command(conn, "CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)", error))
    return fail();
  Result r(PQexec(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version"));
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    error = ErrorOf(conn, r.get());
    return fail();
  }
  // An empty schema_version gives 0, meaning a new database. That case gets the full current
  // layout and skips the migration from 1, since `version` is not read again.
  const long long version = Integer(r.get(), 0, 0);
  if (version > PostgresRecordStore::kSchemaVersion) {
    error = "the database's layout (version " + std::to_string(version) + ") is newer than this collector's";
    return fail();
  }
  if (version == 0 && !Command(conn, CreateLayoutSql().c_str(), error)) return fail();
  // 2: the client address of each record.
  if (version == 1 && !Command(conn,
                               "ALTER TABLE records ADD COLUMN client text; "
                               "UPDATE schema_version SET version = 2",
                               error))
    return fail();
  return Command(conn, "COMMIT", error);
}

// Returns a connection the caller must PQfinish, or nullptr with `error` set.
PGconn* Connect(const std::string& uri, std::string& error) {
  PGconn* conn = PQconnectdb(uri.c_str());
  if (!conn) {
    error = "out of memory";
    return nullptr;
  }
  // libpq returns an object even for a failed connection. Its message has to be read before
  // PQfinish frees it.
  if (PQstatus(conn) != CONNECTION_OK || PQsetClientEncoding(conn, "UTF8") != 0) {
    error = ErrorOf(conn);
    PQfinish(conn);
    return nullptr;
  }
  // The server's notices ("already exists, skipping") are not for the
  // collector's output.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return conn;
}

// The four besides the stored fields are received, path, record_key and client.
std::size_t ParamsPerRow() { return StoredFieldIndexes().size() + 4; }

// Prepared statements belong to one server session, so each new connection needs this before Add
// can use it. The column order here must match the order in which Add fills its parameters.
bool PrepareInsert(PGconn* conn, std::string& error) {
  std::string names = "received, path";
  for (std::size_t i : StoredFieldIndexes()) names += std::string(", ") + QualityRecordColumns()[i];
  for (int rows : {1, kRowsPerStatement}) {
    std::string sql = "INSERT INTO records (" + names + ", record_key, client) VALUES ";
    int n = 0;
    for (int row = 0; row < rows; ++row) {
      sql += row ? ", (" : "(";
      // Numbering runs on across rows: with 10 parameters a row, the second row would start at
      // $11. That lets Add pass one flat array.
      for (std::size_t p = 0; p < ParamsPerRow(); ++p) sql += (p ? ", $" : "$") + std::to_string(++n);
      sql += ")";
    }
    // Rows already there, and the same row twice in one statement, are left out.
    sql += " ON CONFLICT (record_key) DO NOTHING";
    // No parameter types are given, so the server takes them from the target columns.
    Result r(PQprepare(conn, rows == 1 ? kInsertOne : kInsertMany, sql.c_str(), 0, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      error = ErrorOf(conn, r.get());
      return false;
    }
  }
  return true;
}

}  // namespace

// A pooled connection for the life of one call.
class PostgresRecordStore::Connection {
 public:
  // error_ is declared before conn_ and so is constructed first; Acquire writes into it while
  // conn_ is being initialised. Swapping the two members would break this.
  explicit Connection(const PostgresRecordStore& store) : store_(store), conn_(store.Acquire(error_)) {}
  ~Connection() {
    if (conn_) store_.Release(conn_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Null when no connection could be had, in which case error() says why.
  PGconn* get() const { return conn_; }
  const std::string& error() const { return error_; }

 private:
  const PostgresRecordStore& store_;
  std::string error_;
  PGconn* conn_;
};

std::unique_ptr<PostgresRecordStore> PostgresRecordStore::Open(const std::string& uri, std::string& error) {
  PGconn* conn = Connect(uri, error);
  if (!conn) return nullptr;
  // The order matters: preparing the inserts needs the table and its client column to exist.
  if (!CreateOrMigrate(conn, error) || !PrepareInsert(conn, error)) {
    PQfinish(conn);
    return nullptr;
  }
  std::unique_ptr<PostgresRecordStore> store(new PostgresRecordStore(uri));
  store->idle_.push_back(conn);
  store->open_ = 1;
  return store;
}

// Closes the idle connections; one still held by a call is not in idle_, so calls must have ended
// before the store is destroyed.
PostgresRecordStore::~PostgresRecordStore() {
  for (PGconn* conn : idle_) PQfinish(conn);
}

PGconn* PostgresRecordStore::Acquire(std::string& error) const {
  {
    std::unique_lock lock(poolMutex_);
    // With kMaxConnections in use this blocks, without a time limit, until a Release or a failed
    // connect wakes it.
    released_.wait(lock, [&] { return !idle_.empty() || open_ < kMaxConnections; });
    if (!idle_.empty()) {
      PGconn* conn = idle_.back();
      idle_.pop_back();
      return conn;
    }
    // The slot is claimed under the lock but the connection is made outside it, so a slow server
    // does not hold up other calls and the limit still holds.
    ++open_;
  }
  PGconn* conn = Connect(uri_, error);
  if (conn && !PrepareInsert(conn, error)) {
    PQfinish(conn);
    conn = nullptr;
  }
  if (!conn) {
    std::lock_guard lock(poolMutex_);
    // Gives the claimed slot back and wakes a waiter, which may now try to connect itself.
    --open_;
    released_.notify_one();
  }
  return conn;
}

// Either way one waiter can go on: it finds an idle connection, or room to open a new one. The
// status check also catches a call left by an exception in mid-transaction.
void PostgresRecordStore::Release(PGconn* conn) const {
  // A connection the server dropped, or one left inside a transaction, is
  // not handed out again.
  const bool reusable = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
  if (!reusable) PQfinish(conn);
  std::lock_guard lock(poolMutex_);
  if (reusable) idle_.push_back(conn);
  else --open_;
  released_.notify_one();
}

AddResult PostgresRecordStore::Add(const std::vector<QualityRecordFields>& records, std::string_view path,
                                   std::string_view receivedUtc, std::string_view client) {
  Connection c(*this);
  if (!c.get()) return {.ok = false, .error = c.error()};
  AddResult result{.ok = true};
  std::string error;
  if (!Command(c.get(), "BEGIN", error)) return {.ok = false, .error = error};

  // Every record's parameters in one array, row after row.
  const std::size_t perRow = ParamsPerRow();
  const std::string received = DatabaseText(receivedUtc), requestPath = DatabaseText(path),
                    clientText = DatabaseText(client);
  // Sized once and never grown, because `values` points into these strings. Entries of `values`
  // not set below stay null and are sent as NULL.
  std::vector<std::string> texts(records.size() * perRow);
  std::vector<const char*> values(texts.size());
  std::vector<int> lengths(texts.size(), 0), formats(texts.size(), 0);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t base = r * perRow;
    // Every row shares the same received, path and client strings.
    values[base] = received.c_str();
    values[base + 1] = requestPath.c_str();
    std::size_t p = base + 2;
    for (std::size_t i : StoredFieldIndexes()) {
      if (!IsIntegerField(i)) {
        texts[p] = DatabaseText(records[r][i]);
        values[p] = texts[p].c_str();
      } else if (auto v = StoredInteger(records[r][i])) {
        texts[p] = std::to_string(*v);
        values[p] = texts[p].c_str();
      }  // else NULL
      ++p;
    }
    // The key is taken from the raw fields, not from the cleaned texts. It may contain zero bytes,
    // hence the binary format and explicit length; for text parameters libpq ignores the length.
    texts[p] = RecordKey(records[r]);
    values[p] = texts[p].data();
    lengths[p] = static_cast<int>(texts[p].size());
    formats[p] = 1;  // the key, as bytes
    if (!client.empty()) values[p + 1] = clientText.c_str();  // else NULL
  }
  for (std::size_t at = 0; at < records.size();) {
    // 250 records go as two statements of 100 and then 50 of one row, as just these two sizes are
    // prepared.
    const std::size_t rows = records.size() - at >= kRowsPerStatement ? kRowsPerStatement : 1;
    const std::size_t first = at * perRow;
    Result r(PQexecPrepared(c.get(), rows == 1 ? kInsertOne : kInsertMany, static_cast<int>(rows * perRow),
                            values.data() + first, lengths.data() + first, formats.data() + first, 0));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      // Replaces the whole result, dropping counts from earlier statements, since the rollback
      // undoes those rows too.
      result = {.ok = false, .error = ErrorOf(c.get(), r.get())};
      break;
    }
    // The server counts the rows really inserted: if 3 of 100 keys are already stored it reports
    // 97, giving 97 added and 3 duplicates.
    const long long inserted = std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
    result.added += inserted;
    result.duplicates += static_cast<long long>(rows) - inserted;
    at += rows;
  }
  if (!result.ok) {
    Command(c.get(), "ROLLBACK", error);
    return result;
  }
  // A transaction that failed on the way answers COMMIT with ROLLBACK.
  Result r(PQexec(c.get(), "COMMIT"));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK || std::string_view(PQcmdStatus(r.get())) != "COMMIT")
    return {.ok = false, .error = ErrorOf(c.get(), r.get())};
  return result;
}

// Passes matching rows to `visit` until it returns false, which still counts as success. The
// connection stays held meanwhile, so a store call made inside `visit` needs a second one.
bool PostgresRecordStore::ForEachRecord(const QualityFilter& filter,
                                        const std::function<bool(const StoredRecord&)>& visit,
                                        std::string& error) const {
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return false;
  }
  // A cursor hands the rows over a few thousand at a time.
  if (!Command(c.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) return false;
  SqlQuery q = SelectRecordsQuery(SqlDialect::kPostgres, filter);
  q.sql = "DECLARE records_cursor NO SCROLL CURSOR FOR " + q.sql;
  std::vector<const char*> values;
  for (const auto& p : q.params) values.push_back(p ? p->c_str() : nullptr);
  // Run cannot be used here: it expects rows, while DECLARE answers with a plain command status.
  Result declared(PQexecParams(c.get(), q.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
  bool ok = PQresultStatus(declared.get()) == PGRES_COMMAND_OK;
  if (!ok) error = ErrorOf(c.get(), declared.get());
  bool more = ok;
  const std::string fetch = "FETCH " + std::to_string(kFetchRows) + " FROM records_cursor";
  // Reused for each row, so `visit` must copy whatever it wants to keep.
  StoredRecord record;
  while (more) {
    Result rows(PQexec(c.get(), fetch.c_str()));
    if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) {
      error = ErrorOf(c.get(), rows.get());
      ok = false;
      break;
    }
    const int count = PQntuples(rows.get());
    for (int row = 0; row < count && more; ++row) {
      record.id = Integer(rows.get(), row, 0);
      record.received = Text(rows.get(), row, 1);
      record.path = Text(rows.get(), row, 2);
      // The query must select id, received and path first, then the stored fields in
      // StoredFieldIndexes order.
      int column = 3;
      for (std::size_t i : StoredFieldIndexes()) record.fields[i] = Text(rows.get(), row, column++);
      more = visit(record);
    }
    // A short batch is the last: 12000 rows come as 5000, 5000 and 2000. With exactly 10000, a
    // third, empty fetch ends the loop.
    more = more && count == kFetchRows;
  }
  std::string ignored;
  // Ends the transaction and closes the cursor with it; nothing was written, so nothing is lost.
  Command(c.get(), "ROLLBACK", ignored);
  return ok;
}

// Returns 0 both for no matches and on failure, so `error` has to tell them apart; it is not
// cleared on success.
long long PostgresRecordStore::Count(const QualityFilter& filter, std::string& error) const {
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return 0;
  }
  Result r = Run(c.get(), CountQuery(SqlDialect::kPostgres, filter), error);
  return r ? Integer(r.get(), 0, 0) : 0;
}

std::vector<AccessPointFigures> PostgresRecordStore::AccessPoints(const QualityFilter& filter,
                                                                  std::string& error) const {
  std::vector<AccessPointFigures> out;
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return out;
  }
  // One snapshot for both queries.
  if (!Command(c.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) return out;
  std::map<std::string, double> medians;
  Result m = Run(c.get(), AccessPointMediansQuery(filter), error);
  // Skipped when the medians failed, which keeps the first error in `error`.
  Result r = m ? Run(c.get(), AccessPointsQuery(SqlDialect::kPostgres, filter), error) : nullptr;
  if (m && r) {
    for (int row = 0; row < PQntuples(m.get()); ++row)
      medians[Text(m.get(), row, 0)] = std::strtod(PQgetvalue(m.get(), row, 1), nullptr);
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      AccessPointFigures f{.popId = Text(r.get(), row, 0),
                           .country = Text(r.get(), row, 1),
                           .region = Text(r.get(), row, 2),
                           .city = Text(r.get(), row, 3),
                           .attempts = Integer(r.get(), row, 4),
                           .failures = Integer(r.get(), row, 5)};
      // An access point without a median row keeps the field's default value.
      if (auto found = medians.find(f.popId); found != medians.end()) f.medianConnectSeconds = found->second;
      out.push_back(std::move(f));
    }
  }
  std::string ignored;
  Command(c.get(), m && r ? "COMMIT" : "ROLLBACK", ignored);
  return out;
}

std::vector<ErrorCodeFigures> PostgresRecordStore::Failures(const QualityFilter& filter, std::string& error) const {
  std::vector<ErrorCodeFigures> out;
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return out;
  }
  // The result is empty both when nothing matched and when the query failed; `error` is set in the
  // second case.
  if (Result r = Run(c.get(), FailuresQuery(SqlDialect::kPostgres, filter), error)) {
    for (int row = 0; row < PQntuples(r.get()); ++row) out.push_back({Integer(r.get(), row, 0), Integer(r.get(), row, 1)});
  }
  return out;
}

std::optional<double> PostgresRecordStore::MedianConnectSeconds(const QualityFilter& filter, std::string& error) const {
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return std::nullopt;
  }
  Result r = Run(c.get(), MedianQuery(SqlDialect::kPostgres, filter), error);
  // No value covers a failed query as well as a NULL median; `error` is set for the failure.
  if (!r || PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
  return std::strtod(PQgetvalue(r.get(), 0, 0), nullptr);
}

std::vector<ConnectTimeBucket> PostgresRecordStore::ConnectTimeHistogram(const QualityFilter& filter,
                                                                         const std::vector<long long>& edges,
                                                                         std::string& error) const {
  // Edges that are not valid give an empty result with `error` untouched, before a connection is
  // taken.
  if (!ValidHistogramEdges(edges)) return {};
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return {};
  }
  std::vector<std::pair<long long, long long>> rows;
  Result r = Run(c.get(), HistogramQuery(SqlDialect::kPostgres, filter, edges), error);
  if (!r) return {};
  for (int row = 0; row < PQntuples(r.get()); ++row)
    rows.emplace_back(Integer(r.get(), row, 0), Integer(r.get(), row, 1));
  // Also reached when no rows matched, so HistogramBuckets still receives the edges.
  return HistogramBuckets(edges, rows);
}

std::vector<ClientCallFigures> PostgresRecordStore::AccessPointCalls(const QualityFilter& filter,
                                                                     std::string& error) const {
  std::vector<ClientCallFigures> out;
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return out;
  }
  // A NULL connect time stays without a value instead of turning into 0 through Integer, while a
  // NULL client becomes an empty string.
  if (Result r = Run(c.get(), AccessPointCallsQuery(SqlDialect::kPostgres, filter), error)) {
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      out.push_back(
          {.popId = Text(r.get(), row, 0),
           .client = Text(r.get(), row, 1),
           .connectSeconds = PQgetisnull(r.get(), row, 2) ? std::nullopt : std::optional(Integer(r.get(), row, 2)),
           .attempts = Integer(r.get(), row, 3),
           .failures = Integer(r.get(), row, 4)});
    }
  }
  return out;
}

std::vector<HourFigures> PostgresRecordStore::AttemptsPerHour(const QualityFilter& filter, std::string& error) const {
  std::vector<HourFigures> out;
  Connection c(*this);
  if (!c.get()) {
    error = c.error();
    return out;
  }
  // The first column gets ":00" added, so an hour returned as "2026-12-18 10" is reported as
  // "2026-12-18 10:00".
  if (Result r = Run(c.get(), AttemptsPerHourQuery(SqlDialect::kPostgres, filter), error)) {
    for (int row = 0; row < PQntuples(r.get()); ++row)
      out.push_back({Text(r.get(), row, 0) + ":00", Integer(r.get(), row, 1), Integer(r.get(), row, 2)});
  }
  return out;
}

}  // namespace corvane
