#include "collector/RecordStoreColumns.h"

#include <sodium.h>

#include <cstdlib>

namespace corvane {

const std::vector<std::size_t>& StoredFieldIndexes() {
  static const std::vector<std::size_t> indexes = [] {
    std::vector<std::size_t> out;
    const auto& columns = QualityRecordColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i][0] != '\0') out.push_back(i);
    }
    return out;
  }();
  return indexes;
}

bool IsIntegerField(std::size_t field) {
  const std::string_view name = QualityRecordColumns()[field];
  return name == "sw_compression" || name == "lcp_extensions" || name == "connection_time" || name == "error_code";
}

std::optional<long long> StoredInteger(const std::string& text) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str()) return std::nullopt;
  return v;
}

QualityRecordFields StoredForm(const QualityRecordFields& fields) {
  QualityRecordFields out;
  for (std::size_t i : StoredFieldIndexes()) {
    if (!IsIntegerField(i)) {
      out[i] = fields[i];
    } else if (auto v = StoredInteger(fields[i])) {
      out[i] = std::to_string(*v);
    }
  }
  return out;
}

std::string RecordKey(const QualityRecordFields& fields) {
  // Picks the hash's implementation once, before any thread hashes.
  [[maybe_unused]] static const int sodium = sodium_init();
  const QualityRecordFields stored = StoredForm(fields);
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  for (std::size_t i : StoredFieldIndexes()) {
    // An integer field's NULL and "0" differ, as do text fields that only
    // split the same bytes differently: each value goes in with its kind
    // and length.
    unsigned char head[9];
    const bool null = IsIntegerField(i) && stored[i].empty();
    head[0] = null ? 0 : IsIntegerField(i) ? 1 : 2;
    unsigned long long n = stored[i].size();
    for (int b = 0; b < 8; ++b) head[1 + b] = static_cast<unsigned char>(n >> (8 * b));
    crypto_generichash_update(&state, head, sizeof head);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(stored[i].data()), stored[i].size());
  }
  std::string key(crypto_generichash_BYTES, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(key.data()), key.size());
  return key;
}

std::size_t FieldIndex(std::string_view name) {
  const auto& columns = QualityRecordColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == name) return i;
  }
  std::abort();  // a column name of this program, never outside text
}

bool ValidHistogramEdges(const std::vector<long long>& edges) {
  if (edges.empty() || edges.size() > kMaxHistogramEdges) return false;
  for (std::size_t i = 1; i < edges.size(); ++i) {
    if (edges[i] <= edges[i - 1]) return false;
  }
  return true;
}

}  // namespace corvane
