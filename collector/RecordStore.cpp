#include "collector/RecordStore.h"

#include "collector/PostgresRecordStore.h"
#include "collector/SqliteRecordStore.h"

namespace corvane {

bool IsDatabaseUri(std::string_view database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::string DatabaseForDisplay(std::string_view database) {
  if (!IsDatabaseUri(database)) return std::string(database);
  std::string out(database);
  // scheme://[user[:password]@]host...: the password ends at the last "@"
  // before the path.
  const std::size_t authority = out.find("://") + 3;
  const std::size_t end = std::min(out.find_first_of("/?#", authority), out.size());
  const std::size_t at = out.rfind('@', end);
  if (at != std::string::npos && at >= authority) {
    const std::size_t colon = out.find(':', authority);
    if (colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  // ...?password=secret&...
  for (std::size_t p = out.find('?'); p != std::string::npos; p = out.find('&', p + 1)) {
    if (out.compare(p + 1, 9, "password=") != 0) continue;
    const std::size_t value = p + 10;
    out.replace(value, std::min(out.find('&', value), out.size()) - value, "***");
  }
  return out;
}

std::unique_ptr<RecordStore> OpenRecordStore(std::string_view database, std::string& error) {
  if (IsDatabaseUri(database)) return PostgresRecordStore::Open(std::string(database), error);
  if (database.empty()) {
    error = "no database given";
    return nullptr;
  }
  return SqliteRecordStore::Open(std::filesystem::path(database), error);
}

}  // namespace corvane
