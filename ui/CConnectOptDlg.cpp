#include "ui/CConnectOptDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/qt/DialerTranslations.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"
#include "settings/UserPreferences.h"

namespace corvane {

CConnectOptDlg::CConnectOptDlg(int captionStringId, QWidget* parent, int startPage, bool validate,
                               const CustomerProfile& customer, const RasPreferences& policy,
                               const UserPreferences& prefs, MessageBoxService& messages, const LineDeviceList* devices)
    : QDialog(parent), startPage_(startPage) {
  SetWindowClass(this, "CConnectOptDlg");
  AssignWindowHandle(this);
  setWindowTitle(QString::fromStdString(LoadResourceString(static_cast<std::uint32_t>(captionStringId))));
  setModal(true);
  DialogUnits units(font());

  page_ = new CLogin(customer, policy, messages);
  page_->Model().validate = validate;
  page_->Model().mobileLine = devices && LoginPageModel::IsMobileLine(*devices, prefs.device);
  page_->Model().LoadFrom(prefs);

  tabs_ = new QTabWidget(this);
  tabs_->addTab(page_, QString::fromStdString(LoadResourceString(login::kCaptionString)));
  if (VpnPageModel::SheetHasPage(policy)) {
    vpnPage_ = new CVpnLogin(policy, messages);
    vpnPage_->Model().validate = validate;
    vpnPage_->Model().LoadFrom(prefs);
    tabs_->addTab(vpnPage_, TrText(vpnpage::kCaption));
  }

  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, IDOK);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CConnectOptDlg::accept);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, IDCANCEL);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
  layout->addWidget(tabs_);
  layout->addLayout(buttons);

  page_->OnInitDialog();
  if (vpnPage_) {
    vpnPage_->OnInitDialog();
    if (startPage_ == 1) tabs_->setCurrentWidget(vpnPage_);
    // Each page's activation, as a property sheet activates its pages.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { ActivateCurrentPage(); });
  }
  KeepWindowTitleWhole(*this);
}

CConnectOptDlg::~CConnectOptDlg() = default;

void CConnectOptDlg::ActivateCurrentPage() {
  if (vpnPage_ && tabs_->currentWidget() == vpnPage_) vpnPage_->OnSetActive();
  else page_->OnSetActive();
}

void CConnectOptDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ActivateCurrentPage();
}

// OK leaves the shown page with its checks, as a property sheet does, and
// then the other page: with the validation flag a call needs both pages'
// credentials, whichever page the user ended on. A refusal on the other page
// brings that page to the front.
void CConnectOptDlg::accept() {
  if (!vpnPage_) {
    if (page_->OnKillActive()) QDialog::accept();
    return;
  }
  const bool onVpnPage = tabs_->currentWidget() == vpnPage_;
  auto leave = [this](QWidget* page) {
    return page == vpnPage_ ? vpnPage_->OnKillActive() : page_->OnKillActive();
  };
  QWidget* shown = onVpnPage ? static_cast<QWidget*>(vpnPage_) : page_;
  QWidget* other = onVpnPage ? static_cast<QWidget*>(page_) : vpnPage_;
  if (!leave(shown)) return;
  if (!leave(other)) {
    tabs_->setCurrentWidget(other);
    return;
  }
  QDialog::accept();
}

void CConnectOptDlg::StoreInto(UserPreferences& prefs) const {
  page_->Model().StoreInto(prefs);
  if (vpnPage_) vpnPage_->Model().StoreInto(prefs);
}

}  // namespace corvane
