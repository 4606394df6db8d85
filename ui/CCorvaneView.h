#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/MainFormModel.h"
#include "dialogs/MainFormWindow.h"
#include "phonebook/QualityFigures.h"
#include "platform/window/CommandTarget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class Beeper;
class BookmarkStore;
class CFilterEdit;
class Clock;
class CPopListCtrl;
class DeviceRoot;
class MainFormDialogs;
class MessageBoxService;
class MobilePlanBook;
class Phonebook;
class PopRecord;
class RasPreferences;
class UserPreferences;
class WaitCursor;
class WindowTimers;

// What the main form works with: the application's records and services,
// none of them owned. Everything must outlive the view.
struct CorvaneViewContext {
  Phonebook& phonebook;
  UserPreferences& preferences;
  BookmarkStore& bookmarks;
  const RasPreferences& policy;
  const DeviceRoot& root;
  MessageBoxService& messages;
  WaitCursor& waitCursor;
  Beeper& beeper;
  // Keeps the wait cursor up for the two seconds before the exit that
  // follows a disconnect.
  Clock& clock;
  MainFormDialogs& dialogs;
  // The exit path: writes the user preferences (the application's
  // SavePreferences), then ends the process with a status (its EndProcess).
  std::function<void()> savePreferences;
  std::function<void(int status)> endProcess;
  // The view's window timers; null gives it its own Qt timers.
  WindowTimers* timers = nullptr;
  // The country rules of the model's DialRules; null: the process's table.
  CountryRuleTable* countryRules = nullptr;
  // The pickers' order and the restore's prefix match; null: the order of
  // every sorted control (SortedControlOrder, the user's language).
  PickerTextCompare pickerOrder;
  // The line devices, the plans' book and the operators' database of a
  // mobile line (MainFormContext); null devices or book: modem lines only.
  const LineDeviceList* devices = nullptr;
  MobilePlanBook* mobilePlans = nullptr;
  std::filesystem::path mobileDatabase = MobileProviders::kDatabasePath;
};

// The main form (dialog template 101, 134 x 148 dialog units): the location
// pickers, the area-code box, the access-point list, the dial string of the
// selected access point, and the Connect and Exit buttons; it also takes the
// Options and Bookmarks menu commands. At the template's size every control
// sits at its template rectangle; with more room the pickers, the area code
// and the dial string widen and the list takes the height (AnchoredLayout).
// Its labels are tied to their fields and carry mnemonics; Tab follows the
// reading order. It holds the widgets only: its rules
// and state are those of its MainFormModel, to which it forwards every
// notice and command, and whose MainFormWindow it is. Its list rows point
// into the Phonebook, its choices live in the user's preferences, and a
// call runs in the Connection Status dialog.
class CCorvaneView : public QWidget, public CommandTarget, private MainFormWindow {
  Q_OBJECT
 public:
  static constexpr int kDialogId = mainform::IDD;
  static constexpr int kWidthUnits = mainform::kWidthUnits;
  static constexpr int kHeightUnits = mainform::kHeightUnits;

  static constexpr int IDC_COUNTRY = mainform::IDC_COUNTRY;
  static constexpr int IDC_STATE = mainform::IDC_STATE;
  static constexpr int IDC_CITY = mainform::IDC_CITY;
  static constexpr int IDC_AREA_CODE = mainform::IDC_AREA_CODE;
  static constexpr int IDC_CLEAR = mainform::IDC_CLEAR;
  static constexpr int IDC_PICTURE = mainform::IDC_PICTURE;
  static constexpr int IDC_POP_LIST = mainform::IDC_POP_LIST;
  static constexpr int IDC_DIAL_PROPERTIES = mainform::IDC_DIAL_PROPERTIES;
  static constexpr int IDC_DIAL_STRING = mainform::IDC_DIAL_STRING;
  static constexpr int IDC_CONNECT = mainform::IDC_CONNECT;
  static constexpr int IDC_EXIT = mainform::IDC_EXIT;

  static constexpr std::uint32_t kAreaCodeTimerId = mainform::kAreaCodeTimerId;
  static constexpr std::uint32_t kAreaCodeDelayMs = mainform::kAreaCodeDelayMs;
  static constexpr std::uint32_t kExitDelayMs = mainform::kExitDelayMs;

  CCorvaneView(CorvaneViewContext context, QWidget* parent = nullptr);
  ~CCorvaneView() override;

  // Fills the pickers and the list and restores the saved choice. Runs once;
  // the first show runs it when nobody did before.
  void OnInitialUpdate() { model_.OnInitialUpdate(); }

  bool OnCommand(int commandId) override { return model_.OnCommand(commandId); }
  std::optional<bool> CommandEnabled(int commandId) override { return model_.CommandEnabled(commandId); }

  MainFormModel& Model() { return model_; }
  const std::string& DialString() const { return model_.DialString(); }
  const std::string& NumberPart() const { return model_.NumberPart(); }
  const PopRecord* SelectedPop() const { return model_.SelectedPop(); }
  bool AreaCodeTriggerArmed() const { return model_.AreaCodeTriggerArmed(); }
  const ListSortState& SortState() const { return model_.SortState(); }
  DialRules& Rules() { return model_.Rules(); }

  QComboBox* CountryPicker() const { return country_; }
  QComboBox* StatePicker() const { return state_; }
  QComboBox* CityPicker() const { return city_; }
  CFilterEdit* AreaCodeBox() const { return areaCode_; }
  CPopListCtrl* List() const { return list_; }
  QLineEdit* DialStringBox() const { return dialStringBox_; }
  QPushButton* ConnectButton() const { return connect_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  QWidget* Control(int controlId);
  QComboBox* Picker(int pickerId) const;

  // MainFormWindow.
  bool SetRedraw(int controlId, bool on) override;
  void EnableControl(int controlId, bool enabled) override;
  void SetFormVisible(bool visible) override;
  void SetPickerItems(int pickerId, const std::vector<std::string>& texts) override;
  void SetPickerIndex(int pickerId, int index) override;
  std::string AreaCodeText() override;
  void SetAreaCodeText(const std::string& text) override;
  std::string DialStringText() override;
  void ShowDialString(const std::string& text) override;
  void AddListColumn(const std::string& title, int width) override;
  int ListColumnWidth(int column) override;
  void SetListRows(std::vector<const PopRecord*> rows) override;
  void SetListRowsOrdered(std::vector<const PopRecord*> rows, const ListSortState& state,
                          const Phonebook& phonebook) override;
  void SortListRows(const ListSortState& state) override;
  int ListRowCount() override;
  const PopRecord* ListRecordAt(int row) override;
  int ListSelectedCount(int* first) override;
  std::vector<const PopRecord*> ListSelectedRecords() override;
  void SelectListRow(int row) override;
  void FocusListRow(int row) override;
  void EnsureListRowVisible(int row) override;
  void FocusList() override;
  void ShowMobileLine(bool mobile) override;
  bool RunUserInfo(int startPage, bool validate) override;
  std::optional<DeviceChoice> RunDeviceSelect(const std::string& deviceName) override;
  void RunDialProperties(const PopRecord* pop) override;
  bool RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) override;
  void RunAddBookmark(const std::string& name, const std::string& dialString, const PopRecord& pop) override;
  BookmarksOutcome RunBookmarks(BookmarkStore& workingCopy) override;

  MainFormDialogs& dialogs_;
  Beeper& beeper_;
  std::unique_ptr<WindowTimers> ownTimers_;
  const MobilePlanBook* mobilePlans_;
  MainFormModel model_;
  // The provider's quality figures, read once at start like the phonebook:
  // the access points' tooltips show them.
  QualityFigures figures_;

  QGroupBox* locationGroup_ = nullptr;
  QLabel* stateLabel_ = nullptr;
  QLabel* cityLabel_ = nullptr;
  QComboBox* country_ = nullptr;
  QComboBox* state_ = nullptr;
  QComboBox* city_ = nullptr;
  CFilterEdit* areaCode_ = nullptr;
  QPushButton* clear_ = nullptr;
  QLabel* picture_ = nullptr;
  CPopListCtrl* list_ = nullptr;
  QPushButton* dialProperties_ = nullptr;
  QLineEdit* dialStringBox_ = nullptr;
  QPushButton* connect_ = nullptr;
  QPushButton* exit_ = nullptr;
};

}  // namespace corvane
