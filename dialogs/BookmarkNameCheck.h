#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The bookmark file keeps one bookmark per line with its fields between
// "|": a name holding either would come back split into the wrong fields.
// The message refusing such a name, or nullopt for a name the file can carry.
std::optional<std::string> BookmarkNameProblem(std::string_view name);

// The message refusing a bookmark of this access point and dial string, or
// nullopt when they leave room for a name in a line the file reads back as
// itself (`BookmarkStore::NameRoom`).
std::optional<std::string> BookmarkProblem(std::string_view popId, std::string_view dialString);

}  // namespace corvane
