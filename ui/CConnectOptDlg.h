#pragma once

#include <QDialog>

#include "ui/CLogin.h"

class QTabWidget;

namespace corvane {

class UserPreferences;

// The User Info sheet: a modal sheet of one page, the login page, with OK
// and Cancel and no Apply button. The caller copies the page's values into
// the preferences after OK (StoreInto); Cancel changes nothing.
class CConnectOptDlg final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kUserInfoCaptionString = 118;

  // The caption from the string table; the page gets the validation flag
  // and the "Login" values of `prefs`. The sheet has one page only: every
  // start page, 1 included, shows the login page.
  CConnectOptDlg(int captionStringId, QWidget* parent, int startPage, bool validate,
                 const CustomerProfile& customer, const RasPreferences& policy, const UserPreferences& prefs,
                 MessageBoxService& messages);
  ~CConnectOptDlg() override;

  CLogin& Page() { return *page_; }
  int StartPage() const { return startPage_; }
  // After OK: the page's values into the preferences.
  void StoreInto(UserPreferences& prefs) const { page_->Model().StoreInto(prefs); }

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CLogin* page_;
  QTabWidget* tabs_;
  int startPage_;
};

}  // namespace corvane
