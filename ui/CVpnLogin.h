#pragma once

#include <QWidget>

#include "dialogs/VpnPageModel.h"

class QEvent;
class QLabel;
class QLineEdit;

namespace corvane {

// The tunnel page of the User Info sheet: the VPN user name, password and,
// where the policy uses one, domain. All rules are the VpnPageModel's.
class CVpnLogin final : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kRuntimeClass = "CVpnLogin";

  CVpnLogin(const RasPreferences& policy, MessageBoxService& messages, QWidget* parent = nullptr);
  ~CVpnLogin() override;

  VpnPageModel& Model() { return model_; }
  const VpnCredentials& Values() const { return model_.values; }

  // Shows the rows of the layout and copies the values in. From here on, the
  // password box is emptied (its undo history with it) whenever the sheet
  // closes: the values have been taken by then.
  void OnInitDialog();
  // The focus moves to the first empty credential once the activation is through.
  void OnSetActive();
  // Leaving the page with the sheet's OK; false keeps the page, the focus on
  // the failing control.
  bool OnKillActive();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  VpnCredentials Shown() const;

  VpnPageModel model_;
  MessageBoxService& messages_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QLabel* domainLabel_;
  QLineEdit* domain_;
};

}  // namespace corvane
