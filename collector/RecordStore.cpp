#include "collector/RecordStore.h"

#include "collector/PostgresRecordStore.h"
#include "collector/SqliteRecordStore.h"

namespace corvane {

bool IsDatabaseUri(std::string_view spec) {
  return spec.starts_with("postgresql://") || spec.starts_with("postgres://");
}

std::string StoreSpecForDisplay(std::string_view spec) {
  if (!IsDatabaseUri(spec)) return std::string(spec);
  // scheme://[user[:password]@]host...: the password ends at the last "@"
  // before the path.
  const std::size_t authority = spec.find("://") + 3;
  const std::size_t end = std::min(spec.find_first_of("/?#", authority), spec.size());
  const std::size_t at = spec.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < authority) return std::string(spec);
  const std::size_t colon = spec.substr(0, at).find(':', authority);
  if (colon == std::string_view::npos) return std::string(spec);
  return std::string(spec.substr(0, colon + 1)) + "***" + std::string(spec.substr(at));
}

std::unique_ptr<RecordStore> OpenRecordStore(std::string_view spec, std::string& error) {
  if (IsDatabaseUri(spec)) return PostgresRecordStore::Open(std::string(spec), error);
  if (spec.empty()) {
    error = "no database given";
    return nullptr;
  }
  return SqliteRecordStore::Open(std::filesystem::path(spec), error);
}

}  // namespace corvane
