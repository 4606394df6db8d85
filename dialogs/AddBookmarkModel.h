#pragma once

#include <string>

#include "platform/window/MessageBoxService.h"
#include "settings/BookmarkStore.h"

namespace corvane {

// Dialog 152, "Add Bookmark".
namespace addbookmark {
inline constexpr int IDD = 152;
inline constexpr int IDC_NAME = 1024;
inline constexpr int IDC_DIAL_STRING = 1021;
inline constexpr int kReplaceQuestionString = 109;
}  // namespace addbookmark

// The behaviour of `CAddBookmarkDlg`: saves the access point shown on the
// main form under a name into the application's store.
class AddBookmarkModel {
 public:
  // The main form proposes the access point's city as the name.
  AddBookmarkModel(std::string name, std::string dialString, std::string popId)
      : name(std::move(name)), dialString(std::move(dialString)), popId_(std::move(popId)) {}

  // OK with the entered name: true when the bookmark was stored and the
  // dialog closes. An existing name asks whether to replace it (No keeps
  // the dialog open and the store unchanged); a name the bookmark file
  // cannot carry is refused with a message, and so is an access point whose
  // id and dial string leave no room for a name. A name longer than
  // `NameLimit` is cut to it, as the name edit cuts it; the dial string is
  // never cut.
  bool Ok(BookmarkStore& store, MessageBoxService& messages);

  // The most characters the name may have so that the bookmark's line fits
  // the file; 0 when no name fits.
  std::size_t NameLimit() const { return BookmarkStore::NameRoom(popId_, dialString); }

  const std::string& PopId() const { return popId_; }

  std::string name;
  std::string dialString;

 private:
  std::string popId_;
};

}  // namespace corvane
