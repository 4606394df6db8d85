#include "collector/RecordQueries.h"

#include <limits>

#include "collector/RecordStoreColumns.h"

namespace corvane {
namespace {

// Builds one query: SQL from constant pieces, values as parameters.
class Builder {
 public:
  explicit Builder(SqlDialect dialect) : dialect_(dialect) {}
  Builder& Sql(const std::string& text) {
    query_.sql += text;
    return *this;
  }
  Builder& Param(std::optional<std::string> value) {
    query_.params.push_back(std::move(value));
    query_.sql += dialect_ == SqlDialect::kPostgres ? "$" + std::to_string(query_.params.size()) : "?";
    return *this;
  }
  // " WHERE ", `extra` (SQL of this file) and the filter's conditions.
  Builder& Where(const QualityFilter& f, const char* extra = nullptr) {
    Sql(" WHERE ").Sql(extra ? extra : "1 = 1");
    return And(f);
  }
  // The filter's conditions, each after " AND ".
  Builder& And(const QualityFilter& f) {
    if (!f.country.empty()) Sql(" AND country = ").Param(f.country);
    if (!f.region.empty()) Sql(" AND region = ").Param(f.region);
    // On the hour of the dial start ("YYYY-MM-DD HH"), which the indexes
    // hold: every hour of day D sorts at or after D, and before D followed
    // by "!" (the character after the blank).
    if (!f.fromDate.empty()) Sql(" AND substr(dial_start, 1, 13) >= ").Param(f.fromDate);
    if (!f.toDate.empty())
      Sql(" AND length(substr(dial_start, 1, 13)) = 13 AND substr(dial_start, 1, 13) < ").Param(f.toDate + "!");
    return *this;
  }
  // Byte order for ordering texts, whatever the database's locale.
  Builder& Bytewise() { return Sql(dialect_ == SqlDialect::kPostgres ? " COLLATE \"C\"" : ""); }
  SqlQuery Done() { return std::move(query_); }

 private:
  SqlDialect dialect_;
  SqlQuery query_;
};

constexpr const char kFailed[] = "CASE WHEN error_code = 0 THEN 0 ELSE 1 END";
constexpr const char kConnected[] = "error_code = 0 AND connection_time IS NOT NULL";

}  // namespace

std::string StoredColumnList() {
  std::string out;
  for (std::size_t i : StoredFieldIndexes()) {
    if (!out.empty()) out += ", ";
    out += QualityRecordColumns()[i];
  }
  return out;
}

SqlQuery SelectRecordsQuery(SqlDialect dialect, const QualityFilter& filter) {
  return Builder(dialect)
      .Sql("SELECT id, received, path, " + StoredColumnList() + " FROM records")
      .Where(filter)
      .Sql(" ORDER BY id")
      .Done();
}

SqlQuery CountQuery(SqlDialect dialect, const QualityFilter& filter) {
  return Builder(dialect).Sql("SELECT COUNT(*) FROM records").Where(filter).Done();
}

SqlQuery AccessPointsQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  b.Sql("SELECT pop_id, MAX(country), MAX(region), MAX(city), COUNT(*) AS attempts, SUM(")
      .Sql(kFailed)
      .Sql(") AS failures, SUM(CASE WHEN ")
      .Sql(kConnected)
      .Sql(" THEN 1 ELSE 0 END) FROM records")
      .Where(filter)
      .Sql(" GROUP BY pop_id ORDER BY 1.0 * SUM(")
      .Sql(kFailed)
      .Sql(") / COUNT(*) DESC, COUNT(*) DESC, pop_id")
      .Bytewise();
  return b.Done();
}

SqlQuery AccessPointCallsQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  b.Sql("SELECT pop_id, client, CASE WHEN ")
      .Sql(kConnected)
      .Sql(" THEN connection_time END, COUNT(*), SUM(")
      .Sql(kFailed)
      .Sql(") FROM records")
      .Where(filter)
      .Sql(" GROUP BY 1, 2, 3");
  return b.Done();
}

SqlQuery AccessPointMediansQuery(const QualityFilter& filter) {
  return Builder(SqlDialect::kPostgres)
      .Sql("SELECT pop_id, percentile_cont(0.5) WITHIN GROUP (ORDER BY connection_time) FROM records")
      .Where(filter, kConnected)
      .Sql(" GROUP BY pop_id")
      .Done();
}

SqlQuery AccessPointMedianQuery(const std::string& popId, const QualityFilter& filter) {
  // The middle rows of the access point's range of the index.
  return Builder(SqlDialect::kSqlite)
      .Sql("SELECT AVG(connection_time) FROM (SELECT connection_time FROM records WHERE pop_id = ")
      .Param(popId)
      .Sql(" AND ")
      .Sql(kConnected)
      .And(filter)
      .Sql(" ORDER BY connection_time LIMIT ? OFFSET ?)")
      .Done();
}

SqlQuery FailuresQuery(SqlDialect dialect, const QualityFilter& filter) {
  return Builder(dialect)
      .Sql("SELECT COALESCE(error_code, 0), COUNT(*) FROM records")
      .Where(filter, "(error_code <> 0 OR error_code IS NULL)")
      .Sql(" GROUP BY 1 ORDER BY 2 DESC, 1")
      .Done();
}

SqlQuery HistogramQuery(SqlDialect dialect, const QualityFilter& filter, const std::vector<long long>& edges) {
  Builder b(dialect);
  b.Sql("SELECT CASE");
  for (std::size_t i = edges.size(); i-- > 0;) {
    b.Sql(" WHEN connection_time >= ").Param(std::to_string(edges[i])).Sql(" THEN " + std::to_string(i));
  }
  b.Sql(" END AS bucket, COUNT(*) FROM records")
      .Where(filter, kConnected)
      .Sql(" AND connection_time >= ")
      .Param(std::to_string(edges.front()))
      .Sql(" GROUP BY 1");
  return b.Done();
}

SqlQuery BucketCountQuery(SqlDialect dialect, const QualityFilter& filter, long long from,
                          std::optional<long long> to) {
  Builder b(dialect);
  b.Sql("SELECT COUNT(*) FROM records").Where(filter, kConnected).Sql(" AND connection_time >= ").Param(std::to_string(from));
  if (to) b.Sql(" AND connection_time < ").Param(std::to_string(*to));
  return b.Done();
}

SqlQuery AttemptsPerHourQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  // The expression the hour index holds, so that the index answers.
  b.Sql("SELECT substr(dial_start, 1, 13) AS hour, COUNT(*), SUM(")
      .Sql(kFailed)
      .Sql(") FROM records")
      .Where(filter, "length(substr(dial_start, 1, 13)) = 13")
      .Sql(" GROUP BY 1 ORDER BY substr(dial_start, 1, 13)")
      .Bytewise();
  return b.Done();
}

SqlQuery ConnectedCountQuery(SqlDialect dialect, const QualityFilter& filter) {
  return Builder(dialect).Sql("SELECT COUNT(*) FROM records").Where(filter, kConnected).Done();
}

SqlQuery MedianQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  if (dialect == SqlDialect::kPostgres) {
    b.Sql("SELECT percentile_cont(0.5) WITHIN GROUP (ORDER BY connection_time) FROM records").Where(filter, kConnected);
  } else {
    // The middle rows in order: a range of the index, not a sort.
    b.Sql("SELECT AVG(connection_time) FROM (SELECT connection_time FROM records")
        .Where(filter, kConnected)
        .Sql(" ORDER BY connection_time LIMIT ? OFFSET ?)");
  }
  return b.Done();
}

std::vector<ConnectTimeBucket> HistogramBuckets(const std::vector<long long>& edges,
                                                const std::vector<std::pair<long long, long long>>& rows) {
  std::vector<ConnectTimeBucket> out;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    out.push_back({edges[i], i + 1 < edges.size() ? edges[i + 1] : std::numeric_limits<long long>::max(), 0});
  }
  for (const auto& [bucket, count] : rows) {
    if (bucket >= 0 && static_cast<std::size_t>(bucket) < out.size()) out[bucket].count = count;
  }
  return out;
}

}  // namespace corvane
