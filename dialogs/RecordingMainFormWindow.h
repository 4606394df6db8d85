/*
 * Keeps the controls' state in plain public fields that the model changes through the window
 * interface and a test reads or presets directly. Methods that play the user change a field first
 * and then call the model, so the model finds the new state when it reads back. These notices run
 * inside the call, and the model may change other controls before it returns. `model` is used
 * without a null check, so it has to be set before anything that raises a notice. A dialog run
 * records its arguments and returns a preset answer at once, in some cases after a hook in which
 * the test can act as the dialog.
 */
#pragma once

// Test support: the main form as a recorder of what its model shows, with
// the user's actions on its controls and its dialogs answering from preset
// results, so that the model's rules run without a toolkit.

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/MainFormModel.h"
#include "dialogs/MainFormWindow.h"
#include "phonebook/ListSortState.h"
#include "phonebook/PopRecord.h"
#include "settings/UserPreferences.h"

namespace corvane {

// What the fake User Info sheet stores on OK.
struct UserInfoValues {
  std::string userName;
  std::string domain;
  std::string password;
  bool savePassword = false;
  std::string ntDomain;
  // The tunnel page's values, stored when the sheet opens on that page.
  std::string vpnUserName;
  std::string vpnPassword;
  std::string vpnDomain;
};

// The sheet's OK on `startPage`, as the real sheet stores it.
inline void StoreUserInfo(UserPreferences& prefs, const UserInfoValues& values, int startPage) {
  // These five are overwritten on whichever page the sheet opened, so a value the test left at its
  // default replaces the stored preference with an empty string or false.
  prefs.userName = values.userName;
  prefs.domain = values.domain;
  prefs.password = values.password;
  prefs.savePassword = values.savePassword;
  prefs.ntDomain = values.ntDomain;
  if (startPage == 1) {
    prefs.vpnUserName = values.vpnUserName;
    prefs.vpnPassword = values.vpnPassword;
    prefs.vpnDomain = values.vpnDomain;
  }
}

class RecordingMainFormWindow final : public MainFormWindow {
 public:
  struct Picker {
    std::vector<std::string> items;
    int index = -1;
  };
  struct UserInfoCall {
    int startPage;
    bool validate;
  };
  struct ConnectionCall {
    std::string numberPart;
    std::vector<std::string> pops;  // POP values, in the order handed over
    bool formVisible;               // whether the form showed during the call
  };
  struct AddBookmarkCall {
    std::string name;
    std::string dialString;
    std::string pop;
  };

  // --- the user at the controls ------------------------------------------
  // Picks the item with exactly this text; false when there is none.
  bool Choose(int pickerId, const std::string& text) {
    // Indexing creates an empty picker for an id not filled yet, so such a choice ends as false
    // and sends no notice.
    Picker& picker = pickers[pickerId];
    auto it = std::find(picker.items.begin(), picker.items.end(), text);
    if (it == picker.items.end()) return false;
    // With duplicate texts the first one wins. The index is stored before the notices because the
    // model's handlers may refill pickers, this one included.
    picker.index = static_cast<int>(it - picker.items.begin());
    model->OnPickerIndexChanged(pickerId, picker.index);
    // The chosen notice follows the index notice, and only for these three pickers. Both are sent
    // even when the item was already the current one.
    if (pickerId == mainform::IDC_COUNTRY) model->OnCountryChosen();
    if (pickerId == mainform::IDC_STATE) model->OnStateChosen();
    if (pickerId == mainform::IDC_CITY) model->OnCityChosen();
    return true;
  }
  // Types into the area-code box, one change notice per character.
  void Type(const std::string& text) {
    for (char c : text) {
      // Appends to whatever the box holds at that moment, including text the model set during the
      // previous notice. Typing "212" into an empty box that the model leaves alone gives notices
      // at "2", "21" and "212".
      areaCode += c;
      model->OnAreaCodeChanged();
    }
  }
  // Selects exactly these rows, the first one focused.
  void SelectRows(const std::vector<int>& rowsToSelect) {
    selected = rowsToSelect;
    // ListSelectedCount takes the front element as the topmost row, so the order has to be
    // ascending. The focus still goes to the first row as passed: {4, 2} selects 2 and 4 and
    // focuses 4.
    std::sort(selected.begin(), selected.end());
    focusedRow = rowsToSelect.empty() ? focusedRow : rowsToSelect.front();
    model->RefreshSelection(false);
  }
  std::vector<std::string> Items(int pickerId) { return pickers[pickerId].items; }
  std::string Current(int pickerId) {
    const Picker& p = pickers[pickerId];
    return p.index < 0 ? std::string() : p.items[static_cast<std::size_t>(p.index)];
  }
  bool Enabled(int controlId) const {
    auto it = enabled.find(controlId);
    return it == enabled.end() || it->second;
  }
  std::vector<std::string> RowPops() const {
    std::vector<std::string> pops;
    for (const PopRecord* pop : rows) pops.emplace_back(pop->POP());
    return pops;
  }
  std::vector<std::string> SelectedPops() {
    std::vector<std::string> pops;
    for (const PopRecord* pop : ListSelectedRecords()) pops.emplace_back(pop->POP());
    return pops;
  }

  // --- MainFormWindow -----------------------------------------------------
  bool SetRedraw(int controlId, bool on) override {
    auto it = redraw.find(controlId);
    // A control without an entry counts as redrawing. A first call with false therefore returns
    // true, and a second one returns false, which lets nested suspensions restore the earlier
    // state.
    const bool was = it == redraw.end() || it->second;
    redraw[controlId] = on;
    return was;
  }
  void EnableControl(int controlId, bool on) override { enabled[controlId] = on; }
  void SetFormVisible(bool shown) override { visible = shown; }
  void ShowMobileLine(bool mobile) override { mobileLine = mobile; }
  void SetPickerItems(int pickerId, const std::vector<std::string>& texts) override {
    // Replacing the whole picker drops the old index along with the items, so Current cannot read
    // past a shorter new list.
    pickers[pickerId] = Picker{texts, -1};
  }
  void SetPickerIndex(int pickerId, int index) override { pickers[pickerId].index = index; }
  std::string AreaCodeText() override { return areaCode; }
  void SetAreaCodeText(const std::string& text) override {
    // Stops the recursion when the model sets the same text again from within its own change
    // handler.
    if (text == areaCode) return;
    areaCode = text;
    model->OnAreaCodeChanged();
  }
  std::string DialStringText() override { return dialStringBox; }
  void ShowDialString(const std::string& text) override { dialStringBox = text; }
  void AddListColumn(const std::string& title, int width) override { columns.push_back({title, width}); }
  // A column never added, or a negative one, throws std::out_of_range here.
  int ListColumnWidth(int column) override { return columns.at(static_cast<std::size_t>(column)).second; }
  // SetListRowsOrdered also ends here through its base version, which sorts completely first.
  void SetListRows(std::vector<const PopRecord*> newRows) override {
    rows = std::move(newRows);
    selected.clear();
    focusedRow = -1;
  }
  void SortListRows(const ListSortState& state) override {
    // Row numbers lose their meaning once the rows move, so selection and focus are held as record
    // pointers across the sort. With rows A, B, C and A selected and focused, an order of C, B, A
    // gives selection {2} and focus 2.
    std::vector<const PopRecord*> selectedRecords = ListSelectedRecords();
    const PopRecord* focused = ListRecordAt(focusedRow);
    SortPops(rows, state);
    selected.clear();
    // Walking the rows from the top rebuilds `selected` in ascending order. Without a focused
    // record nothing matches and focusedRow stays as it was.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const PopRecord* pop = rows[static_cast<std::size_t>(r)];
      if (std::find(selectedRecords.begin(), selectedRecords.end(), pop) != selectedRecords.end())
        selected.push_back(r);
      if (pop == focused) focusedRow = r;
    }
  }
  int ListRowCount() override { return static_cast<int>(rows.size()); }
  const PopRecord* ListRecordAt(int row) override {
    if (row < 0 || row >= ListRowCount()) return nullptr;
    return rows[static_cast<std::size_t>(row)];
  }
  int ListSelectedCount(int* first) override {
    // `selected` is ascending, so its front is the topmost row.
    if (!selected.empty() && first) *first = selected.front();
    return static_cast<int>(selected.size());
  }
  std::vector<const PopRecord*> ListSelectedRecords() override {
    std::vector<const PopRecord*> records;
    for (int r : selected) records.push_back(ListRecordAt(r));
    return records;
  }
  void SelectListRow(int row) override {
    if (row < 0 || row >= ListRowCount()) return;
    selected = {row};
    focusedRow = row;
    visibleRow = row;
    // Sent even if the row was already the only one selected, unlike FocusListRow, which stays
    // silent when the focus does not move.
    model->RefreshSelection(false);
  }
  void FocusListRow(int row) override {
    if (row < 0 || row >= ListRowCount() || row == focusedRow) return;
    focusedRow = row;
    model->RefreshSelection(false);
  }
  void EnsureListRowVisible(int row) override { visibleRow = row; }
  void FocusList() override { ++listFocusGiven; }

  bool RunUserInfo(int startPage, bool validate) override {
    // Recorded before the answer is looked at, so cancelled runs are listed too.
    userInfoCalls.push_back({startPage, validate});
    if (!userInfoResult) return false;
    // Without `preferences` the sheet still reports OK but stores nothing.
    if (preferences) StoreUserInfo(*preferences, *userInfoResult, startPage);
    return true;
  }
  std::optional<DeviceChoice> RunDeviceSelect(const std::string& deviceName) override {
    deviceCalls.push_back(deviceName);
    return deviceResult;
  }
  void RunDialProperties(const PopRecord* pop) override {
    dialPropertiesCalls.push_back(pop);
    if (onDialProperties) onDialProperties();
  }
  bool RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) override {
    // Visibility is captured before the hook runs, so a later change by the model does not alter
    // the record.
    ConnectionCall call{numberPart, {}, visible};
    for (const PopRecord* pop : pops) call.pops.emplace_back(pop->POP());
    connectionCalls.push_back(call);
    // The call is already listed when the hook runs, and the answer is read afterwards, so the
    // hook can inspect the one and set the other.
    if (onConnection) onConnection();
    return connectionEndsProgram;
  }
  void RunAddBookmark(const std::string& name, const std::string& dialString, const PopRecord& pop) override {
    // Only records the request; no bookmark store is changed.
    addBookmarkCalls.push_back({name, dialString, std::string(pop.POP())});
  }
  BookmarksOutcome RunBookmarks(BookmarkStore& workingCopy) override {
    ++bookmarksCalls;
    // The hook may edit the working copy, but `changed` is not derived from that: the test sets it
    // in bookmarksResult, at the latest inside the hook.
    if (onBookmarks) onBookmarks(workingCopy);
    return bookmarksResult;
  }

  // The model that gets the notices; set once it is made.
  MainFormModel* model = nullptr;
  // Where the sheet's OK stores.
  UserPreferences* preferences = nullptr;

  // The controls.
  std::map<int, Picker> pickers;
  std::string areaCode;
  std::string dialStringBox;
  std::map<int, bool> enabled;  // controls never set are enabled
  std::map<int, bool> redraw;   // controls never set redraw
  bool visible = true;
  bool mobileLine = false;
  std::vector<std::pair<std::string, int>> columns;  // title, width
  // Not owned: the records must outlive their stay in the list, since sorting and RowPops
  // dereference them.
  std::vector<const PopRecord*> rows;
  std::vector<int> selected;  // ascending
  int focusedRow = -1;
  int visibleRow = -1;  // the last row scrolled into view
  int listFocusGiven = 0;

  // The dialogs' answers.
  std::optional<UserInfoValues> userInfoResult;  // nullopt: Cancel
  std::optional<DeviceChoice> deviceResult;
  bool connectionEndsProgram = false;
  BookmarksOutcome bookmarksResult;
  std::function<void()> onDialProperties;
  std::function<void()> onConnection;
  std::function<void(BookmarkStore&)> onBookmarks;

  // What the dialogs were asked.
  std::vector<UserInfoCall> userInfoCalls;
  std::vector<std::string> deviceCalls;
  std::vector<const PopRecord*> dialPropertiesCalls;
  std::vector<ConnectionCall> connectionCalls;
  std::vector<AddBookmarkCall> addBookmarkCalls;
  int bookmarksCalls = 0;
};

}  // namespace corvane
