#pragma once

#include <string_view>

#include "platform/registry/RegistryHive.h"
#include "settings/EventActionTable.h"
#include "settings/SettingsStore.h"

namespace corvane {

// Value names are "Action0" to "Action9" in the "Actions" section of the
// store; each value is at most this many bytes as the registry holds it.
inline constexpr int kMaxEventActions = 10;
inline constexpr std::size_t kMaxActionValueBytes = 2048;
inline constexpr std::size_t kMaxActionLineChars = 1000;

// Appends the stored actions of `storeName` (the customer profile's store)
// to `table`, each to the list of its event number, in ascending order of
// value names. Values that are missing, empty, too long, malformed (fewer
// than five fields) or of an event outside 0 to 10 are skipped silently.
// Makes `storeName` the current store of `profile` first.
void LoadEventActions(EventActionTable& table, RegistryHive& hive, SettingsProfile& profile,
                      std::string_view storeName);

// The keys LoadEventActions reads, of the customer profile's store.
const SettingsSchema& EventActionsSchema();

}  // namespace corvane
