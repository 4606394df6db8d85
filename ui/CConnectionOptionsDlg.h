#pragma once

#include <QDialog>

#include "dialogs/ConnectionOptionsModel.h"

class QCheckBox;
class QSpinBox;

namespace corvane {

// Options > Connection...: SmartRedial, its attempts, the pause between
// them, the dial timeout and the reconnect after a drop; idle hang-up and
// its minutes; whether a mobile line may roam. Controls the profile forbids, or whose switch is off, are
// greyed (ConnectionOptionsModel::Enabled). OK stores through the model;
// Cancel changes nothing.
class CConnectionOptionsDlg final : public QDialog {
  Q_OBJECT
 public:
  CConnectionOptionsDlg(ConnectionOptionsModel& model, QWidget* parent);

  // What the controls show now.
  ConnectionOptions Shown() const;

 public slots:
  void accept() override;

 private:
  void UpdateEnabled();

  ConnectionOptionsModel& model_;
  QCheckBox* smartRedial_;
  QSpinBox* redialAttempts_;
  QSpinBox* pause_;
  QSpinBox* dialTimeout_;
  QCheckBox* reconnect_;
  QCheckBox* idleHangUp_;
  QSpinBox* idleMinutes_;
  QCheckBox* allowRoaming_;
};

}  // namespace corvane
