/*
 * Checks the access point and the name, shortens the name to fit, then stores the bookmark, asking
 * before it replaces one.
 */
#include "dialogs/AddBookmarkModel.h"

#include <memory>

#include "dialogs/BookmarkNameCheck.h"
#include "platform/system/Utf8.h"
#include "platform/window/ResourceStrings.h"

namespace corvane {

bool AddBookmarkModel::Ok(BookmarkStore& store, MessageBoxService& messages) {
  if (auto problem = BookmarkProblem(popId_, dialString)) {
    messages.Show(*problem);
    return false;
  }
  if (auto problem = BookmarkNameProblem(name)) {
    messages.Show(*problem);
    return false;
  }
  // Changes the public member, so the shortened name remains if the user answers No.
  name = std::string(FirstChars(name, NameLimit()));
  auto bookmark = std::make_unique<Bookmark>(name, popId_, dialString);
  // Tried without replacing first; a nonzero result leads to the question.
  if (store.Add(bookmark, false) == 0) return true;
  if (messages.Show(LoadResourceString(addbookmark::kReplaceQuestionString), MessageButtons::YesNo) !=
      MessageAnswer::Yes)
    return false;
  return store.Add(bookmark, true) == 0;
}

}  // namespace corvane
