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
  // " WHERE " and the filter's conditions, with `extra` (SQL of this file) first.
  Builder& Where(const QualityFilter& f, const char* extra = nullptr) {
    const char* joiner = " WHERE ";
    auto next = [&] {
      Sql(joiner);
      joiner = " AND ";
    };
    if (extra) {
      next();
      Sql(extra);
    }
    if (!f.country.empty()) next(), Sql("country = ").Param(f.country);
    if (!f.region.empty()) next(), Sql("region = ").Param(f.region);
    if (!f.fromDate.empty()) next(), Sql("substr(dial_start, 1, 10) >= ").Param(f.fromDate);
    if (!f.toDate.empty()) next(), Sql("length(dial_start) >= 10 AND substr(dial_start, 1, 10) <= ").Param(f.toDate);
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
      .Sql(") AS failures FROM records")
      .Where(filter)
      .Sql(" GROUP BY pop_id ORDER BY 1.0 * SUM(")
      .Sql(kFailed)
      .Sql(") / COUNT(*) DESC, COUNT(*) DESC, pop_id")
      .Bytewise();
  return b.Done();
}

SqlQuery AccessPointMediansQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  if (dialect == SqlDialect::kPostgres) {
    b.Sql("SELECT pop_id, percentile_cont(0.5) WITHIN GROUP (ORDER BY connection_time) FROM records")
        .Where(filter, kConnected)
        .Sql(" GROUP BY pop_id");
  } else {
    // The middle row, or the two middle rows, of each access point's calls.
    b.Sql("SELECT pop_id, AVG(connection_time) FROM (SELECT pop_id, connection_time, "
          "ROW_NUMBER() OVER (PARTITION BY pop_id ORDER BY connection_time) AS n, "
          "COUNT(*) OVER (PARTITION BY pop_id) AS c FROM records")
        .Where(filter, kConnected)
        .Sql(") WHERE n IN ((c + 1) / 2, (c + 2) / 2) GROUP BY pop_id");
  }
  return b.Done();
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

SqlQuery AttemptsPerHourQuery(SqlDialect dialect, const QualityFilter& filter) {
  Builder b(dialect);
  b.Sql("SELECT substr(dial_start, 1, 13) AS hour, COUNT(*), SUM(")
      .Sql(kFailed)
      .Sql(") FROM records")
      .Where(filter, "length(dial_start) >= 13")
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
