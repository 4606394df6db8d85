#pragma once

#include <QDialog>
#include <memory>

#include "dialing/DialPropertiesModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace corvane {

class Beeper;
class CFilterEdit;

// Dialog 151 "Dial Properties": the user's dialing location with a preview of
// the dial string for the access point it was opened for (or none). All
// behaviour is the DialPropertiesModel's; the dialog shows the model's
// control states and hands it the user's actions. OK stores the working copy
// into the location; Cancel stores nothing (though opening with an access
// point may already have given a location without country that point's
// country, as the model does).
class CDialPropertiesDlg final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IDC_DIAL_PREFIX = 1029;
  static constexpr int IDC_CALL_WAITING = 1005;
  static constexpr int IDC_DIAL_USING = 1006;
  static constexpr int IDC_SAME_LOCATION = 1031;
  static constexpr int IDC_COUNTRY = 1002;
  static constexpr int IDC_AREA_CODE = 1034;
  static constexpr int IDC_AREA_RULE = 1003;
  static constexpr int IDC_PREVIEW = 1021;

  // `order` sorts the country box; null: SortedControlOrder, as every
  // sorted control of the dialer.
  CDialPropertiesDlg(DialLocation& location, const Phonebook& phonebook, const PopRecord* pop, const DeviceRoot& root,
                     MessageBoxService& messages, Beeper& beeper, QWidget* parent = nullptr,
                     CountryRuleTable& countryRules = CountryRuleTable::Process(), PickerTextCompare order = {});
  ~CDialPropertiesDlg() override;

  DialPropertiesModel& Model() { return model_; }

 public slots:
  void accept() override;

 private:
  void OnInitDialog();
  // Puts the model's control states into the widgets, without their signals.
  void ShowControls();

  DialPropertiesModel model_;
  QLineEdit* dialPrefix_;
  QComboBox* callWaiting_;
  QComboBox* dialUsing_;
  QCheckBox* sameLocation_;
  QComboBox* country_;
  CFilterEdit* areaCode_;
  QComboBox* areaRule_;
  QLabel* preview_;
};

}  // namespace corvane
