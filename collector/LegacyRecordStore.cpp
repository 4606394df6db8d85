// Until the record stores of SQLite and PostgreSQL are merged: the SQLite
// file of CollectorStore behind RecordStore, the figures and the duplicate
// check kept in memory beside it. Removed with CollectorStore.
#include <memory>
#include <mutex>
#include <set>

#include "collector/CollectorStore.h"
#include "collector/RecordStore.h"
#include "collector/testsupport/MemoryRecordStore.h"

namespace corvane {
namespace {

class LegacyStore : public MemoryRecordStore {
 public:
  explicit LegacyStore(std::unique_ptr<CollectorStore> file) : file_(std::move(file)) {
    for (auto& r : file_->All()) {
      if (keys_.insert(r.fields).second) records_.push_back(std::move(r));
    }
  }

  AddResult Add(const std::vector<QualityRecordFields>& records, std::string_view path,
                std::string_view receivedUtc) override {
    std::lock_guard lock(writeMutex_);
    std::vector<QualityRecordFields> fresh;
    {
      std::lock_guard keys(mutex_);
      std::set<QualityRecordFields> seen;
      for (const auto& r : records) {
        if (!keys_.count(r) && seen.insert(r).second) fresh.push_back(r);
      }
    }
    AddResult result;
    if (!file_->Add(fresh, path, receivedUtc)) {
      result.error = "the records could not be stored";
      return result;
    }
    return MemoryRecordStore::Add(records, path, receivedUtc);
  }

 private:
  std::mutex writeMutex_;
  std::unique_ptr<CollectorStore> file_;
};

}  // namespace

std::unique_ptr<RecordStore> OpenRecordStore(std::string_view store, std::string& error) {
  if (store.starts_with("postgres")) {
    error = "PostgreSQL is not built in";
    return nullptr;
  }
  auto file = CollectorStore::Open(std::string(store), error);
  if (!file) return nullptr;
  return std::make_unique<LegacyStore>(std::move(file));
}

}  // namespace corvane
