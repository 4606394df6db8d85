#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The bookmark file keeps one bookmark per line with its fields between
// "|": a name holding either would come back split into the wrong fields.
// The message refusing such a name, or nullopt for a name the file can carry.
std::optional<std::string> BookmarkNameProblem(std::string_view name);

}  // namespace corvane
