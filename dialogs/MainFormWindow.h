#pragma once

#include <optional>
#include <string>
#include <vector>

#include "phonebook/ListSortState.h"

namespace corvane {

class BookmarkStore;
class Phonebook;
class PopRecord;

// What the Device Selection dialog hands back on OK.
struct DeviceChoice {
  std::string name;
  std::string type;

  bool operator==(const DeviceChoice&) const = default;
};

// How the Bookmarks dialog ended.
struct BookmarksOutcome {
  bool ok = false;       // closed with OK
  bool changed = false;  // the working copy was edited
  std::string popId;     // the bookmark to connect; empty for none
  std::string dialString;
};

// What the main form's model needs of the form: its controls (named by their
// ids, mainform::IDC_*) and the modal dialogs it opens, each run to its end.
// The form reports back to the model, on whoever's initiative they happen:
// every change of a picker's current item (OnPickerIndexChanged), of the
// area-code box's text (OnAreaCodeChanged), and of the list's selection or
// focused row (RefreshSelection without focusing).
class MainFormWindow {
 public:
  virtual ~MainFormWindow() = default;

  // Suspends (false) or resumes (true) the redrawing of a control; returns
  // whether it was on.
  virtual bool SetRedraw(int controlId, bool on) = 0;
  virtual void EnableControl(int controlId, bool enabled) = 0;
  // Hides or shows the whole form.
  virtual void SetFormVisible(bool visible) = 0;
  // Shows the form for a mobile line (the Operator and Plan pickers, the
  // plans' columns) or for a modem line, as it starts.
  virtual void ShowMobileLine(bool mobile) { (void)mobile; }

  // The pickers: `texts` replace the items, in this order, none current.
  virtual void SetPickerItems(int pickerId, const std::vector<std::string>& texts) = 0;
  // -1: no current item.
  virtual void SetPickerIndex(int pickerId, int index) = 0;

  virtual std::string AreaCodeText() = 0;
  // A change notice follows only when the text changes.
  virtual void SetAreaCodeText(const std::string& text) = 0;

  // The dial string box: its text as the user may have edited it, and a new
  // text shown from its start.
  virtual std::string DialStringText() = 0;
  virtual void ShowDialString(const std::string& text) = 0;

  // The access-point list.
  virtual void AddListColumn(const std::string& title, int width) = 0;
  virtual int ListColumnWidth(int column) = 0;
  // Replaces every row; the selection goes with the old rows.
  virtual void SetListRows(std::vector<const PopRecord*> rows) = 0;
  // Replaces every row with `rows` in the state's order (SortPops; `phonebook`
  // holds the records). A list may show its first rows as soon as they are
  // known and complete the order later, as long as nothing reads or shows a
  // row past them before it is complete.
  virtual void SetListRowsOrdered(std::vector<const PopRecord*> rows, const ListSortState& state,
                                  const Phonebook& phonebook) {
    (void)phonebook;
    SortPops(rows, state);
    SetListRows(std::move(rows));
  }
  // Orders the rows by the state; selected and focused rows stay with their
  // records. No selection notice need follow: the model looks again itself.
  virtual void SortListRows(const ListSortState& state) = 0;
  virtual int ListRowCount() = 0;
  // Null outside the list.
  virtual const PopRecord* ListRecordAt(int row) = 0;
  // The number of selected rows; `first` (when given) gets the topmost one
  // and is left untouched when none is selected.
  virtual int ListSelectedCount(int* first) = 0;
  // The records of the selected rows, top row first.
  virtual std::vector<const PopRecord*> ListSelectedRecords() = 0;
  // Selects only `row`, focuses it and scrolls it into view.
  virtual void SelectListRow(int row) = 0;
  // Focuses `row` without selecting it.
  virtual void FocusListRow(int row) = 0;
  virtual void EnsureListRowVisible(int row) = 0;
  // Gives the list the keyboard focus.
  virtual void FocusList() = 0;

  // The User Info sheet (caption string 118) on `startPage` (1: the tunnel
  // page, where the sheet has one), filled from the user's preferences. True
  // on OK, after the sheet's user name, domain, password, save-password flag
  // and NT domain, and its tunnel page's VPN user name, password and domain,
  // went into the preferences; false on Cancel, with nothing changed.
  virtual bool RunUserInfo(int startPage, bool validate) = 0;
  // The Device Selection dialog on the stored device name; the choice on OK.
  virtual std::optional<DeviceChoice> RunDeviceSelect(const std::string& deviceName) = 0;
  // The Dial Properties dialog for `pop` (may be null); it stores into the
  // dialing location itself on OK.
  virtual void RunDialProperties(const PopRecord* pop) = 0;
  // The Connection Status dialog for one call to `pops` (first to last) with
  // `numberPart` as the number. True when it ended asking that the program
  // end (the user disconnected a live connection).
  virtual bool RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) = 0;
  // The Add Bookmark dialog; it adds to the application's store itself.
  virtual void RunAddBookmark(const std::string& name, const std::string& dialString, const PopRecord& pop) = 0;
  // The Bookmarks dialog over `workingCopy`.
  virtual BookmarksOutcome RunBookmarks(BookmarkStore& workingCopy) = 0;
};

}  // namespace corvane
