#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "collector/RecordStore.h"

struct pg_conn;

namespace corvane {

// The record store of a provider that runs several collectors, on several
// machines, against one PostgreSQL database. Table "records" as in the
// embedded store (numbers as bigint, texts as text, the natural key a unique
// bytea); "schema_version" holds the layout's version. The layout is created
// or migrated when a store opens, under an advisory lock, so collectors that
// start together do it once.
//
// Texts are kept as valid UTF-8, as the database requires: a byte that is not
// UTF-8 and the NUL character become U+FFFD (the natural key is taken before,
// so a retried upload is still recognised).
//
// Each call takes a connection of its own from a pool (at most
// kMaxConnections, opened as needed), so calls run side by side; the
// server's own group commit joins concurrent commits. Add returns once the
// server has committed.
class PostgresRecordStore final : public RecordStore {
 public:
  static constexpr int kSchemaVersion = 2;
  static constexpr std::size_t kMaxConnections = 16;

  // `uri`: a libpq connection URI. nullptr with `error` set when the server
  // cannot be reached or the layout not created or migrated.
  static std::unique_ptr<PostgresRecordStore> Open(const std::string& uri, std::string& error);
  ~PostgresRecordStore() override;
  PostgresRecordStore(const PostgresRecordStore&) = delete;
  PostgresRecordStore& operator=(const PostgresRecordStore&) = delete;

  using RecordStore::Add;
  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc,
                std::string_view client) override;
  bool ForEachRecord(const QualityFilter& filter, const std::function<bool(const StoredRecord&)>& visit,
                     std::string& error) const override;
  long long Count(const QualityFilter& filter, std::string& error) const override;
  std::vector<AccessPointFigures> AccessPoints(const QualityFilter& filter, std::string& error) const override;
  std::vector<ErrorCodeFigures> Failures(const QualityFilter& filter, std::string& error) const override;
  std::optional<double> MedianConnectSeconds(const QualityFilter& filter, std::string& error) const override;
  std::vector<ConnectTimeBucket> ConnectTimeHistogram(const QualityFilter& filter, const std::vector<long long>& edges,
                                                      std::string& error) const override;
  std::vector<ClientCallFigures> AccessPointCalls(const QualityFilter& filter, std::string& error) const override;
  std::vector<HourFigures> AttemptsPerHour(const QualityFilter& filter, std::string& error) const override;

 private:
  class Connection;

  explicit PostgresRecordStore(std::string uri) : uri_(std::move(uri)) {}
  pg_conn* Acquire(std::string& error) const;
  void Release(pg_conn* conn) const;

  std::string uri_;
  mutable std::mutex poolMutex_;
  mutable std::condition_variable released_;
  mutable std::vector<pg_conn*> idle_;
  mutable std::size_t open_ = 0;
};

}  // namespace corvane
