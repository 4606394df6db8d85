#pragma once

#include <string>
#include <vector>

#include "platform/window/MessageBoxService.h"
#include "settings/BookmarkStore.h"

namespace corvane {

// Dialog 153, "Bookmarks".
namespace bookmarks {
inline constexpr int IDD = 153;
inline constexpr int IDC_LIST = 1000;
inline constexpr int IDC_MODIFY = 1001;
inline constexpr int IDC_DELETE = 1007;
inline constexpr int IDC_CONNECT = 1022;
inline constexpr int kNameColumnString = 106;
inline constexpr int kDialStringColumnString = 107;
inline constexpr int kDuplicateString = 108;
inline constexpr int kNameColumnWidth = 150;  // pixels
}  // namespace bookmarks

// The behaviour of `CBookmarksDlg` over a working copy of the store. Row i
// of the list is bookmark i of the copy, so that rows and bookmarks leave
// together.
class BookmarksModel {
 public:
  struct Buttons {
    bool modify = false;
    bool remove = false;  // "Delete"
    bool connect = false;
    bool operator==(const Buttons&) const = default;
  };

  // `copy` is the dialog's working copy; it must outlive the model.
  explicit BookmarksModel(BookmarkStore& copy) : store_(copy) {}

  std::size_t RowCount() const { return store_.Count(); }
  const Bookmark& Row(std::size_t row) const { return store_.At(row); }

  // The rows now selected (any order, out-of-range rows ignored); the
  // focused selection becomes the first of them.
  void SetSelection(std::vector<int> rows);
  const std::vector<int>& Selection() const { return selection_; }
  // The first selected row, -1 for none.
  int FocusedSelection() const { return selection_.empty() ? -1 : selection_.front(); }
  // "Delete" with any selection; "Modify" and "Connect" with exactly one row.
  Buttons ButtonStates() const;

  // The in-place edit of `row` ended with `text`: true when the label is
  // accepted (the bookmark renamed, the changed flag set). A name another
  // bookmark bears is refused with "Duplicate bookmark."; the row's own name
  // is accepted silently. A text longer than `NameLimit` is cut to it first,
  // as the in-place editor cuts it; a bookmark with no room for a name at
  // all cannot be renamed.
  bool EndLabelEdit(int row, const std::string& text, MessageBoxService& messages);

  // The most characters `row`'s name may have so that its line fits the
  // file; 0 when no name fits (or no such row).
  std::size_t NameLimit(int row) const;

  // Deletes every selected row, from the last to the first, without asking;
  // gives the deleted rows in that order. Sets the changed flag and clears
  // the selection.
  std::vector<int> DeleteSelected();

  // "Connect": with a row selected its bookmark's values become the result
  // and the dialog closes with OK (true).
  bool Connect();

  bool Changed() const { return changed_; }
  const std::string& PopId() const { return popId_; }
  const std::string& DialString() const { return dialString_; }

 private:
  BookmarkStore& store_;
  std::vector<int> selection_;  // ascending
  bool changed_ = false;
  std::string popId_;
  std::string dialString_;
};

}  // namespace corvane
