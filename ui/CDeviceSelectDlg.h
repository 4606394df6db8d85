#pragma once

#include <QDialog>

#include "devices/DeviceSelectModel.h"

class QComboBox;
class QLabel;

namespace corvane {

// Dialog 137 "Device Selection": the usable line devices in a sorted combo
// box with an edit field, the chosen device's kind on a line under it
// ("Mobile data line", "Telephone line"), OK, Cancel and "Configure...". All behaviour is
// the DeviceSelectModel's; after OK the caller stores ChosenName and
// ChosenType into the preferences. The box's order is `order`; null:
// SortedControlOrder, as every sorted control of the dialer.
class CDeviceSelectDlg final : public QDialog {
  Q_OBJECT
 public:
  CDeviceSelectDlg(const std::string& currentName, LineDeviceList& devices, TelephonyService& telephony,
                   RemoteAccessService& remote, MessageBoxService& messages, const RasEntry& networkTemplate,
                   QWidget* parent = nullptr, std::uintptr_t moduleInstance = 0,
                   DeviceSelectModel::NameOrder order = {});
  ~CDeviceSelectDlg() override;

  DeviceSelectModel& Model() { return model_; }
  const std::string& ChosenName() const { return model_.ChosenName(); }
  const std::string& ChosenType() const { return model_.ChosenType(); }

 public slots:
  void accept() override;

 private:
  // Re-enumerates the devices and fills the box, the stored name preselected.
  void OnInitDialog();
  void OnConfigure();
  // The chosen device's kind, on the line under the box.
  void ShowKind();

  DeviceSelectModel model_;
  std::string currentName_;
  QComboBox* device_;
  QLabel* kind_;
};

}  // namespace corvane
