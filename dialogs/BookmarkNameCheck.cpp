/*
 * Looks for the two kinds of separator in a proposed name and stops at the first kind found, so a
 * name holding both "|" and a line break gets only the message about "|". An empty name passes.
 */
#include "dialogs/BookmarkNameCheck.h"

namespace corvane {

std::optional<std::string> BookmarkNameProblem(std::string_view name) {
  if (name.find('|') != std::string_view::npos) return std::string("A bookmark name cannot contain the character |.");
  if (name.find_first_of("\r\n") != std::string_view::npos)
    return std::string("A bookmark name cannot contain a line break.");
  return std::nullopt;
}

}  // namespace corvane
