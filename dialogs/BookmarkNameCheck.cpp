/*
 * Decides whether a bookmark can be written to the store file, giving a translated message when it
 * cannot and nullopt when it can. The checks keep no state and split the fields between them: one
 * looks at the name, the other at the id and dial string around it.
 */
#include "dialogs/BookmarkNameCheck.h"

#include "platform/system/TranslatedText.h"
#include "settings/BookmarkStore.h"

namespace corvane {

std::optional<std::string> BookmarkNameProblem(std::string_view name) {
  // An empty name passes both searches, so it counts as acceptable.
  if (name.find('|') != std::string_view::npos)
    return Tr(CORVANE_TRANSLATE_NOOP("corvane", "A bookmark name cannot contain the character |."));
  if (name.find_first_of("\r\n") != std::string_view::npos)
    return Tr(CORVANE_TRANSLATE_NOOP("corvane", "A bookmark name cannot contain a line break."));
  return std::nullopt;
}

std::optional<std::string> BookmarkProblem(std::string_view popId, std::string_view dialString) {
  if (popId.find('|') != std::string_view::npos)
    return Tr(
        CORVANE_TRANSLATE_NOOP("corvane", "This access point cannot be bookmarked: its id contains the character |."));
  // A room of 0 means that not even a one-character name would fit.
  if (BookmarkStore::NameRoom(popId, dialString) == 0)
    return Tr(CORVANE_TRANSLATE_NOOP("corvane",
                                     "This access point cannot be bookmarked: its id and dial string are too long."));
  return std::nullopt;
}

}  // namespace corvane
