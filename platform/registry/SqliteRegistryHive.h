#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry/RegistryHive.h"

namespace corvane {

// The hive as a SQLite database file (WAL journal, busy timeout, mode 0600).
// A file SQLite cannot open as a hive is moved aside (kept, never deleted)
// with a message on standard error, and a new hive begins.
// nullptr only when no hive can be created at all.
std::unique_ptr<RegistryHive> OpenSqliteRegistryHive(const std::filesystem::path& file);

// The hive `file` as it stands, for a reader that must leave the device as it
// is and must not be led out of it (root reading a user's device). Every
// folder on the path, the file and its write-ahead log are opened read-only
// without following a symbolic link, and the file and log are copied into a
// private temporary folder that goes with the returned hive: nothing beside
// `file` is created, locked, moved or written, and writes reach the copy only.
// A hive that changes while it is copied is copied again. nullptr with an
// empty `error` when `file` or a folder on its path does not exist; nullptr
// with `error` saying why when a name on the path is a symbolic link, the
// file is not a regular file or not a hive, or it cannot be read.
std::unique_ptr<RegistryHive> OpenSqliteRegistryHiveCopy(const std::filesystem::path& file, std::string& error);

}  // namespace corvane
