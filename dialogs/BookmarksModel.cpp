/*
 * Holds the rules of the bookmark list: selection, button states, rename, delete and connect. All
 * of them work on the referenced store by row number, so the selection has to be set again after
 * rows move. Renames and deletes raise the changed flag, while connecting only copies out the
 * chosen values.
 */
#include "dialogs/BookmarksModel.h"

#include <algorithm>

#include "dialogs/BookmarkNameCheck.h"
#include "platform/system/Utf8.h"
#include "platform/window/ResourceStrings.h"

namespace corvane {

// With three bookmarks {2, 0, 2, 7} becomes {0, 2}. Sorting comes before `unique`, which drops
// only adjacent duplicates, and the ascending order is what `FocusedSelection` and
// `DeleteSelected` build on.
void BookmarksModel::SetSelection(std::vector<int> rows) {
  std::erase_if(rows, [this](int r) { return r < 0 || static_cast<std::size_t>(r) >= store_.Count(); });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  selection_ = std::move(rows);
}

BookmarksModel::Buttons BookmarksModel::ButtonStates() const {
  Buttons b;
  b.remove = !selection_.empty();
  b.modify = b.connect = selection_.size() == 1;
  return b;
}

std::size_t BookmarksModel::NameLimit(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= store_.Count()) return 0;
  const Bookmark& b = store_.At(row);
  return BookmarkStore::NameRoom(b.popId, b.dialString);
}

bool BookmarksModel::EndLabelEdit(int row, const std::string& entered, MessageBoxService& messages) {
  if (row < 0 || static_cast<std::size_t>(row) >= store_.Count()) return false;
  const Bookmark& b = store_.At(row);
  if (auto problem = BookmarkProblem(b.popId, b.dialString)) {
    messages.Show(*problem);
    return false;
  }
  if (auto problem = BookmarkNameProblem(entered)) {
    messages.Show(*problem);
    return false;
  }
  // The cut comes before the duplicate search, so a long name that matches another one only after
  // cutting is refused too.
  const std::string text(FirstChars(entered, NameLimit(row)));
  for (std::size_t i = 0; i < store_.Count(); ++i) {
    if (i != static_cast<std::size_t>(row) && store_.At(i).name == text) {
      messages.Show(LoadResourceString(bookmarks::kDuplicateString));
      return false;
    }
  }
  store_.At(row).name = text;
  store_.SetModified();
  changed_ = true;
  return true;
}

std::vector<int> BookmarksModel::DeleteSelected() {
  std::vector<int> deleted(selection_.rbegin(), selection_.rend());
  // Going from the highest row down keeps the remaining indexes valid: for {0, 2}, removing 0
  // first would shift bookmark 2 to row 1.
  for (int row : deleted) store_.RemoveAt(static_cast<std::size_t>(row));
  selection_.clear();
  changed_ = true;
  return deleted;
}

bool BookmarksModel::Connect() {
  const int row = FocusedSelection();
  if (row < 0) return false;
  // The strings are copies, so the result outlasts later changes to the row.
  popId_ = store_.At(row).popId;
  dialString_ = store_.At(row).dialString;
  return true;
}

}  // namespace corvane
