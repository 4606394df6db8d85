#pragma once

#include <QDialog>

#include "ui/CLogin.h"
#include "ui/CVpnLogin.h"

class QTabWidget;

namespace corvane {

class UserPreferences;

// The User Info sheet: a modal sheet with the login page and, when the
// tunnel is enabled and does not take the login's user information, the
// tunnel page for the VPN credentials; OK and Cancel, no Apply button. The
// caller copies the pages' values into the preferences after OK
// (StoreInto); Cancel changes nothing.
class CConnectOptDlg final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kUserInfoCaptionString = 118;

  // The caption from the string table; the pages get the validation flag
  // and the "Login" and "VPN" values of `prefs`. Start page 1 is the tunnel
  // page where the sheet has one; otherwise every start page shows the
  // login page. The login page has the SIM PIN's row when the user's line
  // ("Connect\Device") is a mobile one of `devices`; without `devices` it
  // has none.
  CConnectOptDlg(int captionStringId, QWidget* parent, int startPage, bool validate, const CustomerProfile& customer,
                 const RasPreferences& policy, const UserPreferences& prefs, MessageBoxService& messages,
                 const LineDeviceList* devices = nullptr);
  ~CConnectOptDlg() override;

  CLogin& Page() { return *page_; }
  // The tunnel page, or nullptr when the sheet has none.
  CVpnLogin* VpnPage() { return vpnPage_; }
  int StartPage() const { return startPage_; }
  // After OK: the pages' values into the preferences.
  void StoreInto(UserPreferences& prefs) const;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ActivateCurrentPage();

  CLogin* page_;
  CVpnLogin* vpnPage_ = nullptr;
  QTabWidget* tabs_;
  int startPage_;
};

}  // namespace corvane
