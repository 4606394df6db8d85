#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collector/RecordStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

// The embedded record store: one SQLite file (created 0600; its journal files
// take the same mode) in write-ahead-log mode, the log synced after every
// commit. Table "records": id, received, path, one named column per kept
// field (numbers as integers, an empty connection time as NULL) and
// record_key, the unique natural key, and client, the address of the
// first upload of the record; "schema_version" holds the layout's
// version. A file of the layout before the key is migrated on open;
// duplicates it already held are removed, the first arrival kept.
//
// One thread of the store's commits: the uploads arriving while a commit is
// under way are committed together, in one transaction; an upload the
// database refuses fails alone, the others of its commit are kept. Another
// thread of the store's syncs the log, one sync for every commit made when
// it starts, while the next commit is written, and then tells those
// uploads their outcome. Add returns, and AddAsync's `done` is called, once the records
// are on disk (a kill of the process or a loss of power keeps them); the
// destructor commits the uploads still queued. Several processes may open
// the same file.
class SqliteRecordStore final : public RecordStore {
 public:
  static constexpr int kSchemaVersion = 3;

  // nullptr with `error` set when the file cannot be opened or migrated.
  static std::unique_ptr<SqliteRecordStore> Open(const std::filesystem::path& file, std::string& error);
  ~SqliteRecordStore() override;
  SqliteRecordStore(const SqliteRecordStore&) = delete;
  SqliteRecordStore& operator=(const SqliteRecordStore&) = delete;

  using RecordStore::Add;
  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc,
                std::string_view client) override;
  void AddAsync(Upload upload, std::function<void(AddResult)> done) override;
  bool AddsAsync() const override { return true; }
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
  struct Pending;
  class Reader;
  enum Statement { kBegin, kCommit, kRollback, kSavepoint, kRelease, kRollbackTo, kInsert, kStatementCount };

  explicit SqliteRecordStore(std::filesystem::path file);
  bool Prepare(std::string& error);
  void Commits();
  void Syncs();
  void CommitBatch(const std::vector<std::unique_ptr<Pending>>& batch);
  bool AddOne(Pending& upload);
  // Syncs the write-ahead log: every commit written to it by then is on disk.
  bool SyncLog(std::string& error);
  sqlite3* AcquireReader(std::string& error) const;
  void ReleaseReader(sqlite3* db) const;

  std::filesystem::path file_;
  sqlite3* writer_ = nullptr;
  sqlite3_stmt* statements_[kStatementCount] = {};

  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::vector<std::unique_ptr<Pending>> queue_;  // uploads not yet taken into a commit
  bool stopping_ = false;  // the destructor: the queued uploads are committed, then the threads end

  std::mutex committedMutex_;
  std::condition_variable committedChanged_;
  std::vector<std::unique_ptr<Pending>> committed_;  // committed, their log not yet synced
  bool commitsEnded_ = false;

  std::string logPath_;
  std::mutex logMutex_;
  int logFd_ = -1;            // the log, read-only, for syncing it
  std::vector<int> logFds_;   // descriptors of a log since made anew

  mutable std::mutex readersMutex_;
  mutable std::vector<sqlite3*> idleReaders_;

  // One syncing thread: syncs of the log side by side slowed each other.
  std::thread committer_, syncer_;
};

}  // namespace corvane
