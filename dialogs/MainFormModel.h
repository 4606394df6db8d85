#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/LineDevice.h"
#include "dialing/DialRules.h"
#include "mobile/MobileProviders.h"
#include "phonebook/ListSortState.h"
#include "phonebook/PickerContents.h"
#include "phonebook/PopFilter.h"

namespace corvane {

class BookmarkStore;
class Clock;
class DeviceRoot;
class MainFormWindow;
class MessageBoxService;
class MobilePlanBook;
class Phonebook;
class PopRecord;
class RasPreferences;
class UserPreferences;
class WaitCursor;
class WindowTimers;

// Dialog template 101, the main form (134 x 148 dialog units).
namespace mainform {
inline constexpr int IDD = 101;
inline constexpr int kWidthUnits = 134;
inline constexpr int kHeightUnits = 148;

inline constexpr int IDC_COUNTRY = 1019;
inline constexpr int IDC_STATE = 1011;
inline constexpr int IDC_CITY = 1014;
inline constexpr int IDC_AREA_CODE = 1015;
inline constexpr int IDC_CLEAR = 1017;
inline constexpr int IDC_PICTURE = 1016;
inline constexpr int IDC_POP_LIST = 1018;
inline constexpr int IDC_DIAL_PROPERTIES = 1020;
inline constexpr int IDC_DIAL_STRING = 1021;
inline constexpr int IDC_CONNECT = 1022;
inline constexpr int IDC_EXIT = 1038;

inline constexpr int kCityColumnString = 101;    // "City"
inline constexpr int kNumberColumnString = 105;  // "Number"

inline constexpr std::uint32_t kAreaCodeTimerId = 1124;
inline constexpr std::uint32_t kAreaCodeDelayMs = 1000;
inline constexpr std::uint32_t kExitDelayMs = 2000;
}  // namespace mainform

// What the main form works with: the application's records and services,
// none of them owned. Everything must outlive the model.
struct MainFormContext {
  Phonebook& phonebook;
  UserPreferences& preferences;
  BookmarkStore& bookmarks;
  const RasPreferences& policy;
  const DeviceRoot& root;
  MessageBoxService& messages;
  WaitCursor& waitCursor;
  // Keeps the wait cursor up for the two seconds before the exit that
  // follows a disconnect.
  Clock& clock;
  // The form's window timers (the area-code timer); the model takes over
  // their handler.
  WindowTimers& timers;
  // The exit path: writes the user preferences (the application's
  // SavePreferences; null: the preferences' own writer), then ends the
  // process with a status (its EndProcess; null: nothing ends).
  std::function<void()> savePreferences;
  std::function<void(int status)> endProcess;
  // The country rules of the model's DialRules; null: the process's table.
  CountryRuleTable* countryRules = nullptr;
  // The pickers' order and the restore's prefix match; null: letter case
  // ignored, other characters by their codes.
  PickerTextCompare pickerOrder;
  // The application's line devices: while the user's device (the first of
  // them named as UserPreferences::device) is a mobile line, the form offers
  // the mobile operators' plans. Null: every device is a modem line.
  const LineDeviceList* devices = nullptr;
  // The book of the plans the form offers on a mobile line, the
  // application's (the call's context names the same); emptied while a
  // modem line is chosen. Null: every device is a modem line.
  MobilePlanBook* mobilePlans = nullptr;
  // The distribution's database of mobile operators; the bundle's file of
  // the same format (MobileProviders::BundlePath of `root`) is merged over
  // it when present. Both are read once, the first time a mobile line is
  // chosen.
  std::filesystem::path mobileDatabase = MobileProviders::kDatabasePath;
};

// The behaviour of the main form `CCorvaneView`, without a toolkit: the
// location pickers' contents and current items, the rebuilding of the
// access-point list, the area-code trigger, the selected access point and
// its dial string, the checks before a call, the User Info and Device
// commands, the bookmarks, and saving the choices on the way out. The form
// forwards its controls' notices and its commands here and shows what the
// model sets through MainFormWindow; everything runs on the GUI thread.
//
// On a mobile line (MainFormContext::devices) the form offers the mobile
// operators instead of the phonebook: the Country picker as on a modem line;
// the State and City pickers become Operator and Plan: the operators of the
// chosen country that have plans, and the chosen operator's plans by name
// (the APN's name, else the APN). The list shows the country's plans, then
// the chosen operator's, in the database's order; choosing a plan selects
// its row, and the Plan picker follows the list's selection. The rows are
// the records of the MobilePlanBook. The dial string is the plan's own
// number (kMobileDialNumber): no dialing rule, dial prefix or call-waiting
// code applies and the dialing location is left alone. The area-code box
// and Dial Properties are disabled, and so is Bookmarks > Add; a bookmark
// selected to connect dials nothing. The choice is
// kept in the "Mobile" keys of the preferences (Country, Operator, Plan:
// the APN), the location's keys kept as they were. A change of the device
// between a modem and a mobile line (Options > Device, or Connect's device
// check, which then dials nothing) turns the form over and restores the
// other kind's choice.
//
// The area-code trigger starts armed, so that the first edit the user makes
// rebuilds the list. A silent set of the box disarms it, so that its own
// expiry rebuilds nothing; any other change of the box arms it again, so
// that an edit made within the second after a silent set is not lost.
class MainFormModel {
 public:
  // Constructs the dial rules (which load the area-code rules). `window`
  // must outlive the model; it is not used before OnInitialUpdate or a
  // notice.
  MainFormModel(MainFormContext context, MainFormWindow& window);
  // Stops the area-code timer and lets go of the timers' handler.
  ~MainFormModel();
  MainFormModel(const MainFormModel&) = delete;
  MainFormModel& operator=(const MainFormModel&) = delete;

  // Fills the pickers and the list and restores the saved choice; runs once.
  void OnInitialUpdate();
  bool Initialized() const { return initialized_; }

  // Notices of the form.
  void OnPickerIndexChanged(int pickerId, int index);
  void OnCountryChosen();
  void OnStateChosen();
  void OnCityChosen();
  void OnAreaCodeChanged();
  void OnTimer(std::uint32_t id);
  void OnColumnClick(int column);
  // Buttons.
  void OnClear();
  void OnDialProperties();
  void OnConnect();
  void OnExit();
  // The Options and Bookmarks menu commands; false for any other command.
  bool OnCommand(int commandId);
  // Bookmarks > Add is enabled only while exactly one row is selected;
  // nullopt for the commands the form leaves to others.
  std::optional<bool> CommandEnabled(int commandId);

  // Rebuilds the list from the current choice, in phonebook order, then
  // sorted.
  void RebuildList();
  // Follows the list's selection: buttons, the selected access point, the
  // dialing location (with "Same location"), the dial string, the State
  // picker; with `focus`, a list with rows and no selection focuses its
  // first row.
  void RefreshSelection(bool focus);
  // Copies the current choice into the user's preferences (in memory).
  void SaveChoices();

  // Whether the form offers the mobile operators (the user's device is a
  // mobile line).
  bool MobileLine() const { return mobile_; }

  const std::string& DialString() const { return dialString_; }
  const std::string& NumberPart() const { return numberPart_; }
  const PopRecord* SelectedPop() const { return selectedPop_; }
  bool AreaCodeTriggerArmed() const { return areaCodeArmed_; }
  const ListSortState& SortState() const { return sortState_; }
  DialRules& Rules() { return rules_; }
  // A picker's current item (-1 for none) and its text (empty for none).
  int PickerIndex(int pickerId) const;
  std::string PickerText(int pickerId) const;

 private:
  int& IndexOf(int pickerId);
  void SetPickerIndex(int pickerId, int index);
  void ClearPicker(int pickerId);
  template <class Entry>
  void ShowPickerItems(int pickerId, std::vector<PickerItem<Entry>>& items);
  PopFilter CaptureFilter();
  void FillStatePicker(const CountryEntry& country);
  void FillCityPicker(const CountryEntry& country, const RegionEntry* region);
  std::vector<const PopRecord*> MatchingPops(const PopFilter& filter) const;
  void ShowRows(std::vector<const PopRecord*> rows);
  void ComputeDialString();
  // The box's text; a change notice follows even when the text stays the
  // same, as the handheld's edit control sends one for every set.
  void SetAreaCodeText(const std::string& text);
  void SetAreaCodeSilently(const std::string& text);
  void SelectSavedRow();
  void RebuildWithWaitCursor();
  // The data exchange from the controls (the dial string box).
  void UpdateData();
  // The sheet's OK stored the login values; the tunnel's follow them when
  // the policy says so.
  void AfterUserInfoStored();
  // Connect's checks, in order; false when a dialog was cancelled.
  bool PassPreConnectChecks();
  // Runs the Connection Status dialog with the form hidden; ends the
  // program two seconds after a call that the user disconnected.
  void RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops);
  void SetLocationOfRules();
  void OnAddBookmark();
  void OnSelectBookmark();
  void OnUserInfo();
  void OnDevice();
  // Fills the pickers and the list of the line's kind and restores its
  // saved choice.
  void FillAndRestore();
  void FillAndRestoreMobile();
  // The form of the line's kind: the window's labels and the controls a
  // mobile line has no use for.
  void ShowLineKind();
  // Whether the stored device is a mobile line.
  bool UserDeviceIsMobile() const;
  // After the device was chosen: turns the form over when the line's kind
  // changed; true when it did.
  bool FollowLineKind();
  // The operators, read on first use; null when neither file could be read
  // (shown once).
  const MobileProviders* Providers();
  void FillOperatorPicker(const CountryEntry& country);
  void FillPlanPicker(const MobileOperator& op);
  // The book's records of the chosen operator (all of them without one).
  std::vector<const PopRecord*> MobileRows() const;

  MainFormContext context_;
  MainFormWindow& window_;
  DialRules rules_;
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
  bool mobile_ = false;
  bool providersRead_ = false;
  std::optional<MobileProviders> providers_;
  std::vector<PickerItem<MobileOperator>> operatorItems_;
  std::vector<PickerItem<PopRecord>> planItems_;
  int countryIndex_ = -1;
  int stateIndex_ = -1;
  int cityIndex_ = -1;
};

}  // namespace corvane
