#pragma once

#include <QWidget>

#include "dialogs/LoginPageModel.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;

namespace corvane {

// The login page (dialog 135) of the User Info sheet: user name and domain
// joined by "@", password, "Save password", where the policy asks for it
// the NT domain, and on a mobile line the SIM's PIN. All rules are the LoginPageModel's; the page shows its
// layout and hands it the controls' values.
class CLogin final : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kRuntimeClass = "CLogin";

  CLogin(const CustomerProfile& customer, const RasPreferences& policy, MessageBoxService& messages,
         QWidget* parent = nullptr);
  ~CLogin() override;

  LoginPageModel& Model() { return model_; }
  const LoginCredentials& Values() const { return model_.values; }

  // The page's initialisation: shows and fills the controls of the layout
  // and copies the values in. From here on, the password box is emptied
  // (its undo history with it) whenever the sheet closes, whichever page is
  // shown then: the values have been taken by then, and the clear password
  // stays no longer than needed. The PIN box likewise.
  void OnInitDialog();
  // Activation: the focus moves to the first empty credential once the
  // activation is through (a queued call standing in for the private message).
  void OnSetActive();
  // Leaving the page with the sheet's OK; false keeps the page, the focus on
  // the failing control.
  bool OnKillActive();

  // The control that takes the domain in the current mode.
  QWidget* DomainControl() const;

  // The widest the page grows, in dialog units, to show a long domain whole
  // (one and a half times the main form's width).
  static constexpr int kFormWidthUnits = 200;
  static constexpr int kMinUserNameUnits = 55;
  static constexpr int kMinDomainUnits = 55;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitDomainCombo(QComboBox* combo);
  LoginCredentials Shown() const;
  void FocusFirstEmpty();

  LoginPageModel model_;
  MessageBoxService& messages_;
  QLineEdit* userName_;
  QLineEdit* domainEdit_;
  QComboBox* domainEditableCombo_;
  QComboBox* domainFixedCombo_;
  QLineEdit* password_;
  QCheckBox* savePassword_;
  QLabel* domainLabel_ = nullptr;
  QLabel* ntDomainLabel_;
  QLineEdit* ntDomain_;
  QLabel* simPinLabel_;
  QLineEdit* simPin_;
};

}  // namespace corvane
