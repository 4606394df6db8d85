/*
 * Wraps the login page in a modal dialog with one tab and passes the dialog's events on to it. The
 * constructor fills the page's model before the page sets up its controls, each show activates the
 * page, and OK closes the dialog only if the page agrees to be left. The entered values stay in
 * the page's model until the caller fetches them.
 */
#include "ui/CConnectOptDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"

namespace corvane {

CConnectOptDlg::CConnectOptDlg(int captionStringId, QWidget* parent, int startPage, bool validate,
                               const CustomerProfile& customer, const RasPreferences& policy,
                               const UserPreferences& prefs, MessageBoxService& messages)
    : QDialog(parent), startPage_(startPage) {
  SetWindowClass(this, "CConnectOptDlg");
  AssignWindowHandle(this);
  setWindowTitle(QString::fromStdString(LoadResourceString(static_cast<std::uint32_t>(captionStringId))));
  setModal(true);
  DialogUnits units(font());

  page_ = new CLogin(customer, policy, messages);
  page_->Model().validate = validate;
  page_->Model().LoadFrom(prefs);

  tabs_ = new QTabWidget(this);
  tabs_->addTab(page_, QString::fromStdString(LoadResourceString(login::kCaptionString)));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  SetControlId(ok, IDOK);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CConnectOptDlg::accept);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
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

  // Runs last: by now the model holds the validation flag and the saved values, and the page sits
  // in the tab widget that owns it.
  page_->OnInitDialog();
}

CConnectOptDlg::~CConnectOptDlg() = default;

void CConnectOptDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  page_->OnSetActive();
}

void CConnectOptDlg::accept() {
  if (!page_->OnKillActive()) return;
  QDialog::accept();
}

}  // namespace corvane
