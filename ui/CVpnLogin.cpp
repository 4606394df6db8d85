#include "ui/CVpnLogin.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "ui/StarPasswordStyle.h"

namespace corvane {
namespace {

using namespace vpnpage;

QLabel* Static(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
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
  SetControlId(userName_, IDC_USERNAME, QStringLiteral("VPN user name:"));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  auto* stars = new StarPasswordStyle;
  stars->setParent(password_);
  password_->setStyle(stars);
  SetControlId(password_, IDC_PASSWORD, QStringLiteral("VPN password:"));
  domainLabel_ = Static("VPN domain:", IDC_DOMAIN_LABEL, this);
  domain_ = new QLineEdit(this);
  SetControlId(domain_, IDC_DOMAIN, QStringLiteral("VPN domain:"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(units.X(5), units.Y(5), units.X(5), units.Y(5));
  grid->setVerticalSpacing(units.Y(2));
  grid->addWidget(Static("VPN user name:", IDC_USERNAME_LABEL, this), 0, 0);
  grid->addWidget(userName_, 1, 0);
  grid->addWidget(Static("VPN password:", IDC_PASSWORD_LABEL, this), 2, 0);
  grid->addWidget(password_, 3, 0);
  grid->addWidget(domainLabel_, 4, 0);
  grid->addWidget(domain_, 5, 0);
  grid->setRowStretch(6, 1);
}

CVpnLogin::~CVpnLogin() = default;

void CVpnLogin::OnInitDialog() {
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
  return {userName_->text().toStdString(), password_->text().toStdString(), domain_->text().toStdString()};
}

void CVpnLogin::OnSetActive() {
  QTimer::singleShot(0, this, [this] {
    if (auto id = model_.FocusAfterActivation(Shown())) {
      if (QWidget* w = FindControl(this, *id)) w->setFocus(Qt::OtherFocusReason);
    }
  });
}

bool CVpnLogin::OnKillActive() {
  int focus = -1;
  if (model_.Leave(Shown(), messages_, &focus)) return true;
  if (QWidget* w = FindControl(this, focus)) w->setFocus(Qt::OtherFocusReason);
  return false;
}

}  // namespace corvane
