/*
 * Builds the page for the VPN credentials and carries text between its boxes and the page model,
 * which decides the layout, the focus and whether the page may be left. OnInitDialog fills the
 * boxes from the model and starts watching the window that holds the page. Activation and leaving
 * both read the boxes through Shown(), hand that copy to the model and wipe the password in it
 * afterwards.
 */
#include "ui/CVpnLogin.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/system/SecretText.h"
#include "ui/PasswordText.h"
#include "ui/StarPasswordStyle.h"

namespace corvane {
namespace {

using namespace vpnpage;

QLabel* Static(const QString& text, int id, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  SetControlId(label, id);
  return label;
}

}  // namespace

CVpnLogin::CVpnLogin(const RasPreferences& policy, MessageBoxService& messages, QWidget* parent)
    : QWidget(parent), model_(policy), messages_(messages) {
  setObjectName(QString::fromLatin1(kRuntimeClass));
  DialogUnits units(font());

  userName_ = new QLineEdit(this);
  SetControlId(userName_, IDC_USERNAME, tr("VPN user name:"));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  auto* stars = new StarPasswordStyle;
  // QWidget::setStyle takes no ownership, so the box is made the style's parent and deletes it.
  stars->setParent(password_);
  password_->setStyle(stars);
  SetControlId(password_, IDC_PASSWORD, tr("VPN password:"));
  domainLabel_ = Static(tr("VPN &domain:"), IDC_DOMAIN_LABEL, this);
  domain_ = new QLineEdit(this);
  domainLabel_->setBuddy(domain_);
  SetControlId(domain_, IDC_DOMAIN, tr("VPN domain:"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(units.X(5), units.Y(5), units.X(5), units.Y(5));
  grid->setVerticalSpacing(units.Y(2));
  QLabel* userNameLabel = Static(tr("VPN &user name:"), IDC_USERNAME_LABEL, this);
  userNameLabel->setBuddy(userName_);
  QLabel* passwordLabel = Static(tr("VPN &password:"), IDC_PASSWORD_LABEL, this);
  passwordLabel->setBuddy(password_);
  grid->addWidget(userNameLabel, 0, 0);
  grid->addWidget(userName_, 1, 0);
  grid->addWidget(passwordLabel, 2, 0);
  grid->addWidget(password_, 3, 0);
  grid->addWidget(domainLabel_, 4, 0);
  grid->addWidget(domain_, 5, 0);
  // The empty row below the boxes takes the spare height, which keeps the fields together at the
  // top.
  grid->setRowStretch(6, 1);
}

CVpnLogin::~CVpnLogin() = default;

// Call this once the page sits in its sheet: window() is looked up here, and a page moved to
// another window later would go on watching the old one.
void CVpnLogin::OnInitDialog() {
  if (window() != this) window()->installEventFilter(this);
  const VpnPageLayout layout = model_.Layout();
  domainLabel_->setVisible(layout.domainShown);
  domain_->setVisible(layout.domainShown);
  domain_->setEnabled(layout.domainEnabled);
  const VpnCredentials& v = model_.values;
  userName_->setText(QString::fromStdString(v.userName));
  password_->setText(QString::fromStdString(v.password));
  domain_->setText(QString::fromStdString(v.domain));
}

VpnCredentials CVpnLogin::Shown() const {
  return {userName_->text().toStdString(), PasswordText(*password_), domain_->text().toStdString()};
}

void CVpnLogin::OnSetActive() {
  // The zero timer waits until control is back in the event loop, so focus changes made during the
  // activation do not override this one. With the page as its context, the call is dropped if the
  // page is destroyed first.
  QTimer::singleShot(0, this, [this] {
    VpnCredentials shown = Shown();
    const std::optional<int> id = model_.FocusAfterActivation(shown);
    WipeString(shown.password);
    if (id) {
      if (QWidget* w = FindControl(this, *id)) w->setFocus(Qt::OtherFocusReason);
    }
  });
}

bool CVpnLogin::OnKillActive() {
  // Stays -1 unless Leave names the control that should get the focus.
  int focus = -1;
  VpnCredentials shown = Shown();
  const bool left = model_.Leave(shown, messages_, &focus);
  WipeString(shown.password);
  if (left) return true;
  if (QWidget* w = FindControl(this, focus)) w->setFocus(Qt::OtherFocusReason);
  return false;
}

// A spontaneous hide comes from the window system, for example on minimizing, and leaves the
// password in place because the sheet is still open. The event is passed on, not consumed.
bool CVpnLogin::eventFilter(QObject* watched, QEvent* event) {
  // As on the login page: the sheet hidden by the program is the sheet
  // closing, and setText also forgets the typed characters' undo steps.
  if (watched == window() && event->type() == QEvent::Hide && !event->spontaneous()) password_->setText(QString());
  return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
