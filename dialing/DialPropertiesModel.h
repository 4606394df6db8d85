#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dialing/DialRules.h"
#include "phonebook/PickerContents.h"
#include "platform/system/TranslatedText.h"
#include "settings/DialLocation.h"

namespace corvane {

struct CountryEntry;
class DeviceRoot;
class MessageBoxService;
class Phonebook;
class PopRecord;

// The behaviour of the Dial Properties dialog (dialog 151), apart from any
// toolkit: the working copy, the state of every control, and what each control
// event does to them. The Qt dialog shows Controls() and forwards the user's
// actions; it owns nothing of its own.
//
// Controls hold what the user sees; the working copy holds what the dialog
// works with. ReadControls moves the former into the latter, as the
// framework's data exchange does, and only the events that say so do it.
class DialPropertiesModel {
 public:
  // Dialog 151 and its controls, for the dialog that shows this model.
  struct Labels {
    static constexpr const char* kCaption = CORVANE_TRANSLATE_NOOP("corvane", "Dial Properties");
    static constexpr const char* kGeneralGroup = CORVANE_TRANSLATE_NOOP("corvane", "General");
    static constexpr const char* kLocationGroup = CORVANE_TRANSLATE_NOOP("corvane", "Dialing from location");
    static constexpr const char* kDialPrefix = CORVANE_TRANSLATE_NOOP("corvane", "Dial prefix:");            // 1029
    static constexpr const char* kCallWaiting = CORVANE_TRANSLATE_NOOP("corvane", "Disable call waiting:");  // 1005
    static constexpr const char* kDialUsing = CORVANE_TRANSLATE_NOOP("corvane", "Dial using:");              // 1006
    static constexpr const char* kSameLocation = CORVANE_TRANSLATE_NOOP("corvane", "Same location");         // 1031
    static constexpr const char* kCountry = CORVANE_TRANSLATE_NOOP("corvane", "Country:");                   // 1002
    static constexpr const char* kAreaCode = CORVANE_TRANSLATE_NOOP("corvane", "Area code:");                // 1034
    static constexpr const char* kAreaRule = CORVANE_TRANSLATE_NOOP("corvane", "Area rule:");                // 1003
  };
  static constexpr int kDialogId = 151;
  static constexpr int kPreviewId = 1021;

  inline static const std::vector<std::string> kToneItems{CORVANE_TRANSLATE_NOOP("corvane", "Tone"),
                                                          CORVANE_TRANSLATE_NOOP("corvane", "Pulse")};
  inline static const std::vector<std::string> kCallWaitingItems{"", "*70,", "1170,", "70#,"};
  inline static const std::vector<std::string> kAreaRuleItems{CORVANE_TRANSLATE_NOOP("corvane", "Normal"),
                                                              CORVANE_TRANSLATE_NOOP("corvane", "Dial area code"),
                                                              CORVANE_TRANSLATE_NOOP("corvane", "Dial 1 + area code")};

  struct WorkingCopy {
    int areaRule = 0;
    std::string dialPrefix;
    std::string callWaiting;
    std::string countryName;
    std::string countryCode;
    std::string areaCode;
    bool sameLocation = false;
    int tonePulse = 0;
  };

  // Control states; an index of -1 means no selection.
  struct Controls {
    std::string dialPrefix;                     // 1029 "Dial prefix:"
    std::vector<std::string> callWaitingItems;  // 1005 "Disable call waiting:"
    int callWaitingSelection = -1;
    std::string callWaitingText;
    std::vector<std::string> dialUsingItems;  // 1006 "Dial using:"
    int dialUsingSelection = -1;
    bool sameLocation = false;                    // 1031 "Same location"
    std::vector<const CountryEntry*> countryItems;  // 1002 "Country:", sorted by name in the model's order
    int countrySelection = -1;
    std::string countryText;
    bool countryEnabled = true;
    std::string areaCode;  // 1034 "Area code:" (digits only)
    bool areaCodeEnabled = true;
    std::vector<std::string> areaRuleItems;  // 1003 "Area rule:"
    int areaRuleSelection = -1;
    bool areaRuleEnabled = true;
    std::string preview;  // 1021

    std::vector<std::string> CountryNames() const;
  };

  // Fills the working copy from `location`. Opened with an access point while
  // the location has no country code, the location itself takes the access
  // point's COUNTRY (kept also when the dialog is cancelled). `location`,
  // `phonebook` and `pop` must outlive the object; `pop` may be null.
  // `order` sorts the country box and finds a name in it, as the main form's
  // pickers do (the dialog gives the order of every sorted control).
  DialPropertiesModel(DialLocation& location, const Phonebook& phonebook, const PopRecord* pop, const DeviceRoot& root,
                      MessageBoxService& messages, CountryRuleTable& countryRules = CountryRuleTable::Process(),
                      PickerTextCompare order = CompareNoCasePickerTexts);

  // Fills and selects the lists, selects the country, applies the "Same
  // location" state and shows the preview (the dialog's initialisation).
  void InitDialog();

  // Control events; each ends with a preview refresh.
  void EditDialPrefix(std::string_view text);
  void SelectCallWaiting(int index);
  // Typing into the box's edit field clears its list selection.
  void TypeCallWaiting(std::string_view text);
  void SelectDialUsing(int index);
  void SelectAreaRule(int index);
  void EditAreaCode(std::string_view text);
  // -1 clears the selection.
  void SelectCountry(int index);
  // Typing into the box's edit field clears its list selection; it is no
  // country change (the typed name counts at OK).
  void TypeCountry(std::string_view text);
  void ClickSameLocation(bool checked);

  // Stores the working copy into the location; the country by display name,
  // a name that matches no country leaving the country code as it was.
  void Ok();
  // Stores nothing.
  void Cancel() {}

  const Controls& View() const { return controls_; }
  const WorkingCopy& Working() const { return working_; }
  const PopRecord* Pop() const { return pop_; }
  DialRules& Rules() { return rules_; }

 private:
  void ReadControls();
  void RefreshPreview();
  void ApplySameLocation();
  void CountryChanged();
  // Selects the first item whose text starts with `name` by the order's
  // comparison (letter case not significant); nothing changes when none does
  // or `name` is empty.
  void SelectCountryByName(std::string_view name);

  DialLocation& location_;
  const Phonebook& phonebook_;
  const PopRecord* pop_;
  CountryRuleTable& countryRules_;
  PickerTextCompare order_;
  DialRules rules_;
  WorkingCopy working_;
  Controls controls_;
};

}  // namespace corvane
