#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialing/DialRules.h"
#include "phonebook/ListSortState.h"
#include "phonebook/PickerContents.h"
#include "phonebook/PopFilter.h"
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
  // The country rules of the view's DialRules; null: the process's table.
  CountryRuleTable* countryRules = nullptr;
  // The pickers' order and the restore's prefix match; null: the
  // alphabetical order of the user's language (the system locale).
  PickerTextCompare pickerOrder;
};

// The main form (dialog template 101, 134 x 148 dialog units): the location
// pickers, the area-code box, the access-point list, the dial string of the
// selected access point, and the Connect and Exit buttons; it also takes the
// Options and Bookmarks menu commands. It holds no phonebook data of its own:
// its list rows point into the Phonebook, its choices live in the user's
// preferences, and a call runs in the Connection Status dialog.
//
// The area-code trigger starts armed, so that the first edit the user makes
// rebuilds the list. A silent set of the box disarms it, so that its own
// expiry rebuilds nothing; any other change of the box arms it again, so
// that an edit made within the second after a silent set is not lost.
class CCorvaneView : public QWidget, public CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 101;
  static constexpr int kWidthUnits = 134;
  static constexpr int kHeightUnits = 148;

  static constexpr int IDC_COUNTRY = 1019;
  static constexpr int IDC_STATE = 1011;
  static constexpr int IDC_CITY = 1014;
  static constexpr int IDC_AREA_CODE = 1015;
  static constexpr int IDC_CLEAR = 1017;
  static constexpr int IDC_PICTURE = 1016;
  static constexpr int IDC_POP_LIST = 1018;
  static constexpr int IDC_DIAL_PROPERTIES = 1020;
  static constexpr int IDC_DIAL_STRING = 1021;
  static constexpr int IDC_CONNECT = 1022;
  static constexpr int IDC_EXIT = 1038;

  static constexpr std::uint32_t kAreaCodeTimerId = 1124;
  static constexpr std::uint32_t kAreaCodeDelayMs = 1000;
  static constexpr std::uint32_t kExitDelayMs = 2000;

  CCorvaneView(CorvaneViewContext context, QWidget* parent = nullptr);
  ~CCorvaneView() override;

  // Fills the pickers and the list and restores the saved choice. Runs once;
  // the first show runs it when nobody did before.
  void OnInitialUpdate();

  bool OnCommand(int commandId) override;
  std::optional<bool> CommandEnabled(int commandId) override;

  // Rebuilds the list from the choice in the controls, in phonebook order,
  // then sorted.
  void RebuildList();
  // Follows the list's selection: buttons, the selected access point, the
  // dialing location (with "Same location"), the dial string, the State
  // picker; with `focus`, a list with rows and no selection focuses its
  // first row.
  void RefreshSelection(bool focus);
  // Copies the current choice into the user's preferences (in memory).
  void SaveChoices();

  const std::string& DialString() const { return dialString_; }
  const std::string& NumberPart() const { return numberPart_; }
  const PopRecord* SelectedPop() const { return selectedPop_; }
  bool AreaCodeTriggerArmed() const { return areaCodeArmed_; }
  const ListSortState& SortState() const { return sortState_; }
  DialRules& Rules() { return rules_; }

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

  // Message handlers.
  void OnCountryChosen();
  void OnStateChosen();
  void OnCityChosen();
  void OnAreaCodeChanged();
  void OnTimer(std::uint32_t id);
  void OnClear();
  void OnColumnClick(int column);
  void OnDialProperties();
  void OnConnect();
  void OnExit();
  void OnAddBookmark();
  void OnSelectBookmark();
  void OnUserInfo();
  void OnDevice();

  // The data exchange from the controls (the dial string box).
  void UpdateData();
  PopFilter CaptureFilter() const;
  std::vector<const PopRecord*> MatchingPops(const PopFilter& filter) const;
  void ShowRows(std::vector<const PopRecord*> rows);
  void FillStatePicker(const CountryEntry& country);
  void FillCityPicker(const CountryEntry& country, const RegionEntry* region);
  void ClearPicker(QComboBox* picker);
  void ComputeDialString();
  // The box's text; a change notice follows even when the text stays the
  // same, as the handheld's edit control sends one for every set.
  void SetAreaCodeText(const std::string& text);
  void SetAreaCodeSilently(const std::string& text);
  void SelectSavedRow();
  void RebuildWithWaitCursor();
  // The sheet's OK stored the login values; the tunnel's follow them when
  // the policy says so.
  void AfterUserInfoStored();
  bool PassPreConnectChecks();
  // Runs the Connection Status dialog with the view hidden; ends the
  // program two seconds after a call that the user disconnected.
  void RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops);
  void SetLocationOfRules();

  CorvaneViewContext context_;
  std::unique_ptr<WindowTimers> ownTimers_;
  WindowTimers& timers_;
  DialRules rules_;
  PickerTextCompare pickerOrder_;
  ListSortState sortState_;

  std::string dialString_;
  std::string numberPart_;
  const PopRecord* selectedPop_ = nullptr;
  bool areaCodeArmed_ = true;
  bool settingSilently_ = false;
  bool initialized_ = false;

  std::vector<PickerItem<CountryEntry>> countryItems_;
  std::vector<PickerItem<RegionEntry>> stateItems_;
  std::vector<PickerItem<CityEntry>> cityItems_;

  QGroupBox* locationGroup_ = nullptr;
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
