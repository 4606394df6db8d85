#pragma once

// Until the record stores land: the SQLite file of CollectorStore, with the
// figures and the duplicate check kept in memory beside it.
#include <memory>

#include "collector/CollectorStore.h"
#include "collector/testsupport/MemoryRecordStore.h"

namespace corvane {

class LegacyStore : public MemoryRecordStore {
 public:
  explicit LegacyStore(std::unique_ptr<CollectorStore> file) : file_(std::move(file)) {
    std::vector<QualityRecordFields> held;
    for (auto& r : file_->All()) held.push_back(r.fields);
    MemoryRecordStore::Add(held, "", "");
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

}  // namespace corvane
