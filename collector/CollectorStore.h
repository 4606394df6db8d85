#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collector/QualityRecordFields.h"
#include "collector/RecordStore.h"

struct sqlite3;

namespace corvane {

// The received records in a SQLite database: table "records", one named
// column per field of the record (numbers as integers, an empty connection
// time as NULL), plus the time received and the request path. Values are
// always bound, never put into SQL text.
class CollectorStore {
 public:
  // nullptr with `error` set when the file cannot be opened as the store.
  static std::unique_ptr<CollectorStore> Open(const std::filesystem::path& file, std::string& error);
  ~CollectorStore();
  CollectorStore(const CollectorStore&) = delete;
  CollectorStore& operator=(const CollectorStore&) = delete;

  // All records of one upload in one transaction: all are kept or none.
  bool Add(const std::vector<QualityRecordFields>& records, std::string_view path, std::string_view receivedUtc);
  // Every record, in arrival order.
  std::vector<StoredRecord> All() const;

 private:
  explicit CollectorStore(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace corvane
