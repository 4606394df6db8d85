#pragma once

#include <QWidget>

#include "dialogs/VpnPageModel.h"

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

  // Shows the rows of the layout and copies the values in.
  void OnInitDialog();
  // The focus moves to the first empty credential once the activation is through.
  void OnSetActive();
  // Leaving the page with the sheet's OK; false keeps the page, the focus on
  // the failing control.
  bool OnKillActive();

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
