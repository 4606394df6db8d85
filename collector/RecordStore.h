#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collector/QualityRecordFields.h"

namespace corvane {

// One received record with when and where it arrived.
struct StoredRecord {
  long long id = 0;
  std::string received;  // UTC, "YYYY-MM-DD HH:MM:SS"
  std::string path;      // the request's path
  QualityRecordFields fields;
};

// Which records a query looks at. Empty members do not filter. Dates are
// "YYYY-MM-DD", inclusive, compared with the record's dial start.
struct QualityFilter {
  std::string country;
  std::string region;
  std::string fromDate;
  std::string toDate;
};

// The outcome of one upload.
struct AddResult {
  bool ok = false;           // false: nothing of the upload was kept
  long long added = 0;       // records new to the store
  long long duplicates = 0;  // records the store already held (a retried upload)
  std::string error;         // why, when !ok
};

struct AccessPointFigures {
  std::string popId;
  std::string country;
  std::string region;
  std::string city;
  long long attempts = 0;
  long long failures = 0;                     // error code not 0
  std::optional<double> medianConnectSeconds;  // of the connected calls
};

struct ErrorCodeFigures {
  long long errorCode = 0;
  long long count = 0;
};

// Connected calls whose connection time is in [fromSeconds, toSeconds).
struct ConnectTimeBucket {
  long long fromSeconds = 0;
  long long toSeconds = 0;
  long long count = 0;
};

struct ClientCallFigures {
  std::string popId;
  std::string client;                       // "" unknown
  std::optional<long long> connectSeconds;  // of connected calls; none for the others
  long long attempts = 0;
  long long failures = 0;
};

struct HourFigures {
  std::string hour;  // UTC, "YYYY-MM-DD HH:00", from the dial start
  long long attempts = 0;
  long long failures = 0;
};

// Where the collector keeps the quality records. A record's natural key is
// the whole record, so a retried upload adds nothing and still succeeds.
// The figures are computed by the store, never by loading every row.
// Implementations are safe to call from several threads at once.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // All records of one upload, kept or refused together, with the address
  // of the client that sent them ("" unknown). A record the store held
  // already keeps the client of its first arrival.
  virtual AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path,
                        std::string_view receivedUtc, std::string_view client) = 0;
  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc) {
    return Add(records, path, receivedUtc, {});
  }

  // Add without waiting for the outcome: `done` is called once with what
  // Add would have returned, when Add would have returned it (an
  // acknowledged upload is as safe as Add's). A store that AddsAsync calls
  // it on a thread of its own (perhaps before AddAsync has returned); the
  // others call Add and then `done` on the caller's thread.
  struct Upload {
    std::vector<QualityRecordFields> records;
    std::string path;
    std::string receivedUtc;
    std::string client;
  };
  virtual void AddAsync(Upload upload, std::function<void(AddResult)> done) {
    done(Add(upload.records, upload.path, upload.receivedUtc, upload.client));
  }
  // Whether AddAsync returns at once, leaving the commit to the store's own
  // threads, so that a caller that must not block (an I/O thread) may call it.
  virtual bool AddsAsync() const { return false; }
  // The reads. Each reports a failure (a database that cannot be read, is
  // corrupt or has lost its table) in `error` and then gives no figures: an
  // empty result, 0 or nullopt. `error` is left as it was when the read
  // succeeds, so that several reads can share one.
  //
  // The matching records in arrival order, one at a time; `visit` returns
  // false to stop. False when the records could not all be read (some may
  // have been visited).
  virtual bool ForEachRecord(const QualityFilter& filter, const std::function<bool(const StoredRecord&)>& visit,
                             std::string& error) const = 0;
  virtual long long Count(const QualityFilter& filter, std::string& error) const = 0;

  // Per access point, the highest failure rate first (then the most attempts).
  virtual std::vector<AccessPointFigures> AccessPoints(const QualityFilter& filter, std::string& error) const = 0;
  // Failed attempts by error code, the most frequent first.
  virtual std::vector<ErrorCodeFigures> Failures(const QualityFilter& filter, std::string& error) const = 0;
  // The median connection time of the connected calls (error code 0 with a
  // connection time); nullopt without any.
  virtual std::optional<double> MedianConnectSeconds(const QualityFilter& filter, std::string& error) const = 0;
  // The connected calls' connection times in the given bucket edges
  // (ascending; the last bucket is open-ended: its toSeconds is LLONG_MAX),
  // one bucket per edge, empty ones included. Empty for edges that are not
  // ascending or more than 64.
  virtual std::vector<ConnectTimeBucket> ConnectTimeHistogram(const QualityFilter& filter,
                                                              const std::vector<long long>& edges,
                                                              std::string& error) const = 0;
  // The attempts per access point, client address and connection time:
  // one row per group, the connected calls' time in `connectSeconds` (none
  // for the other calls), so that a caller can weigh each client's share.
  // Records without a client address ("") form their own groups.
  virtual std::vector<ClientCallFigures> AccessPointCalls(const QualityFilter& filter, std::string& error) const = 0;
  // Attempts per hour of dial start, oldest first, hours without attempts left out.
  virtual std::vector<HourFigures> AttemptsPerHour(const QualityFilter& filter, std::string& error) const = 0;
};

// Opens the store a command line names: "postgresql://…" or "postgres://…"
// (a libpq connection URI), else the path of a SQLite file (created 0600).
// nullptr with `error` set.
std::unique_ptr<RecordStore> OpenRecordStore(std::string_view database, std::string& error);

// Whether `database` names a PostgreSQL database rather than a SQLite file.
bool IsDatabaseUri(std::string_view database);
// `database` fit for a message: a URI's password replaced by "***".
std::string DatabaseForDisplay(std::string_view database);

}  // namespace corvane
