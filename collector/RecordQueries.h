#pragma once

#include <optional>
#include <string>
#include <vector>

#include "collector/RecordStore.h"

namespace corvane {

// The SQL both record stores run, in either engine's words. Outside values
// (filters, bucket edges) only ever become bound parameters: the SQL text is
// made of this file's constant pieces alone.
enum class SqlDialect { kSqlite, kPostgres };

struct SqlQuery {
  std::string sql;                                // "?" or "$n" placeholders, by dialect
  std::vector<std::optional<std::string>> params;  // as text; nullopt binds NULL
};

// The kept columns after "id, received, path", comma-separated.
std::string StoredColumnList();

// Rows: id, received, path, then StoredColumnList(), in arrival order.
SqlQuery SelectRecordsQuery(SqlDialect dialect, const QualityFilter& filter);
// One row: the count.
SqlQuery CountQuery(SqlDialect dialect, const QualityFilter& filter);
// Rows: pop_id, country, region, city, attempts, failures, connected calls
// with a connection time; worst first.
SqlQuery AccessPointsQuery(SqlDialect dialect, const QualityFilter& filter);
// PostgreSQL. Rows: pop_id, median connection time of its connected calls.
SqlQuery AccessPointMediansQuery(const QualityFilter& filter);
// SQLite. One row: the median connection time of one access point's
// connected calls; the caller binds two more parameters as for MedianQuery,
// from the access point's connected count.
SqlQuery AccessPointMedianQuery(const std::string& popId, const QualityFilter& filter);
// Rows: error code (0 for none), count; most frequent first.
SqlQuery FailuresQuery(SqlDialect dialect, const QualityFilter& filter);
// Rows: bucket index, count; `edges` must be ValidHistogramEdges.
SqlQuery HistogramQuery(SqlDialect dialect, const QualityFilter& filter, const std::vector<long long>& edges);
// One row: the connected calls in [from, to) seconds (open-ended without
// `to`); one range of an index per bucket.
SqlQuery BucketCountQuery(SqlDialect dialect, const QualityFilter& filter, long long from,
                          std::optional<long long> to);
// Rows: pop_id, client, connection time of the connected calls (NULL for
// the others), attempts, failures; by those three.
SqlQuery AccessPointCallsQuery(SqlDialect dialect, const QualityFilter& filter);
// Rows: "YYYY-MM-DD HH", attempts, failures; oldest first.
SqlQuery AttemptsPerHourQuery(SqlDialect dialect, const QualityFilter& filter);
// One row: the count of connected calls with a connection time.
SqlQuery ConnectedCountQuery(SqlDialect dialect, const QualityFilter& filter);

// One row: the median connection time of the connected calls. For SQLite
// the caller binds two more parameters after `params`: how many middle rows
// to average (1 or 2) and how many to skip, from ConnectedCountQuery.
SqlQuery MedianQuery(SqlDialect dialect, const QualityFilter& filter);

// The histogram's buckets from the query's rows (bucket index, count).
std::vector<ConnectTimeBucket> HistogramBuckets(const std::vector<long long>& edges,
                                                const std::vector<std::pair<long long, long long>>& rows);

}  // namespace corvane
