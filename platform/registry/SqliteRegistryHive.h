#pragma once

#include <filesystem>
#include <memory>

#include "platform/registry/RegistryHive.h"

namespace corvane {

// The hive as a SQLite database file (WAL journal, busy timeout, mode 0600).
// A file SQLite cannot open as a hive is moved aside (kept, never deleted)
// with a message on standard error, and a new hive begins.
// nullptr only when no hive can be created at all.
std::unique_ptr<RegistryHive> OpenSqliteRegistryHive(const std::filesystem::path& file);

}  // namespace corvane
