#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collector/QualityRecordFields.h"
#include "collector/RecordStore.h"

namespace corvane {

// How both record stores lay a quality record out in a table: one column per
// named field (QualityRecordColumns), in record order. The fields the agent
// always leaves empty are not kept.

// The field index of each kept column, in column order.
const std::vector<std::size_t>& StoredFieldIndexes();
// Whether the field is kept as an integer (its leading decimal number, NULL
// without one) rather than as text.
bool IsIntegerField(std::size_t field);
// The integer a field is kept as; nullopt keeps NULL.
std::optional<long long> StoredInteger(const std::string& text);

// The record as the store keeps it: integer fields reduced to their number
// (an integer field read back is its number in decimal, "" for NULL), the
// never-kept fields empty.
QualityRecordFields StoredForm(const QualityRecordFields& fields);

// The natural key of a record: a 32-byte hash (BLAKE2b) of its stored form,
// every field with its kind and length, so no two different stored records
// share a key. Stores keep it: how it is computed never changes.
std::string RecordKey(const QualityRecordFields& fields);

// The column of `name` (a QualityRecordColumns name); the index of a field.
std::size_t FieldIndex(std::string_view name);

// Bucket edges a histogram query accepts: ascending, at most this many.
inline constexpr std::size_t kMaxHistogramEdges = 64;
bool ValidHistogramEdges(const std::vector<long long>& edges);

}  // namespace corvane
