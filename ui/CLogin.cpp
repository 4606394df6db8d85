#include "ui/CLogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/system/SecretText.h"
#include "platform/system/TextFormat.h"
#include "settings/UserPreferences.h"
#include "ui/PasswordText.h"
#include "ui/StarPasswordStyle.h"

namespace corvane {
namespace {

using namespace login;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A combo box with an edit field whose list is kept sorted.
QComboBox* SortedEditCombo(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  // Text typed into the field stays there and is not added to the list. Without a completer it is
  // not extended to a list entry either.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  return box;
}

QLabel* Static(const QString& text, int id, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  if (id >= 0) SetControlId(label, id);
  return label;
}

}  // namespace

CLogin::CLogin(const CustomerProfile& customer, const RasPreferences& policy, MessageBoxService& messages,
               QWidget* parent)
    : QWidget(parent), model_(customer, policy), messages_(messages) {
  setObjectName(QString::fromLatin1(kRuntimeClass));
  DialogUnits units(font());

  userName_ = new QLineEdit(this);
  SetControlId(userName_, IDC_USERNAME, tr("User name:"));
  domainEdit_ = new QLineEdit(this);
  SetControlId(domainEdit_, IDC_DOMAIN_EDIT, tr("Domain:"));
  domainEditableCombo_ = SortedEditCombo(this);
  SetControlId(domainEditableCombo_, IDC_DOMAIN_EDITABLE_COMBO, tr("Domain:"));
  domainFixedCombo_ = SortedEditCombo(this);
  SetControlId(domainFixedCombo_, IDC_DOMAIN_FIXED_COMBO, tr("Domain:"));
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(static_cast<int>(kMaxPasswordChars));
  auto* stars = new StarPasswordStyle;
  stars->setParent(password_);
  password_->setStyle(stars);
  SetControlId(password_, IDC_PASSWORD, tr("Password:"));
  savePassword_ = new QCheckBox(tr("Sa&ve password"), this);
  SetControlId(savePassword_, IDC_SAVE_PASSWORD);
  ntDomainLabel_ = Static(tr("n&T Domain"), IDC_NTDOMAIN_LABEL, this);
  ntDomainLabel_->setBuddy(ntDomain_ = new QLineEdit(this));
  SetControlId(ntDomain_, IDC_NTDOMAIN, tr("nT Domain"));
  // Shown as the password is, and taking digits only.
  simPin_ = new QLineEdit(this);
  simPin_->setEchoMode(QLineEdit::Password);
  simPin_->setMaxLength(static_cast<int>(kMaxSimPinDigits));
  simPin_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), simPin_));
  simPin_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  auto* pinStars = new StarPasswordStyle;
  pinStars->setParent(simPin_);
  simPin_->setStyle(pinStars);
  SetControlId(simPin_, IDC_SIM_PIN, tr("SIM PIN:"));
  simPinLabel_ = Static(tr("SIM P&IN:"), IDC_SIM_PIN_LABEL, this);
  simPinLabel_->setBuddy(simPin_);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(units.X(5), units.Y(5), units.X(5), units.Y(5));
  grid->setHorizontalSpacing(units.X(2));
  grid->setVerticalSpacing(units.Y(2));
  QLabel* userNameLabel = Static(tr("&User name:"), IDC_USERNAME_LABEL, this);
  userNameLabel->setBuddy(userName_);
  domainLabel_ = Static(tr("&Domain:"), IDC_DOMAIN_LABEL, this);
  domainLabel_->setBuddy(domainEdit_);
  QLabel* passwordLabel = Static(tr("&Password:"), IDC_PASSWORD_LABEL, this);
  passwordLabel->setBuddy(password_);
  grid->addWidget(userNameLabel, 0, 0);
  grid->addWidget(domainLabel_, 0, 2);
  grid->addWidget(userName_, 1, 0);
  grid->addWidget(Static("@", -1, this), 1, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{domainEdit_, domainEditableCombo_, domainFixedCombo_})
    grid->addWidget(w, 1, 2);
  grid->addWidget(passwordLabel, 2, 0, 1, 3);
  grid->addWidget(password_, 3, 0, 1, 3);
  grid->addWidget(savePassword_, 4, 0, 1, 3);
  grid->addWidget(ntDomainLabel_, 5, 0, 1, 3);
  grid->addWidget(ntDomain_, 6, 0, 1, 3);
  grid->addWidget(simPinLabel_, 7, 0, 1, 3);
  grid->addWidget(simPin_, 8, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(9, 1);
  // A long domain widens the page up to the form's width, no further.
  setMaximumWidth(units.X(kFormWidthUnits));
  userName_->setMinimumWidth(units.X(kMinUserNameUnits));
  for (QWidget* w : std::initializer_list<QWidget*>{domainEdit_, domainEditableCombo_, domainFixedCombo_})
    w->setMinimumWidth(units.X(kMinDomainUnits));
}

CLogin::~CLogin() = default;

// Filling and reading both go through this choice, so the page reads back the same control it
// filled. A mode other than 0 or 1 gets the fixed combo.
QWidget* CLogin::DomainControl() const {
  switch (model_.DomainMode()) {
    case 0:
      return domainEdit_;
    case 1:
      return domainEditableCombo_;
    default:
      return domainFixedCombo_;
  }
}

void CLogin::OnInitDialog() {
  if (window() != this) window()->installEventFilter(this);
  const LoginPageLayout layout = model_.Layout();
  domainEdit_->setVisible(layout.domainMode == 0);
  domainEditableCombo_->setVisible(layout.domainMode == 1);
  domainFixedCombo_->setVisible(layout.domainMode == 2);
  domainLabel_->setBuddy(DomainControl());
  domainEdit_->setEnabled(layout.domainEditEnabled);
  if (auto* combo = qobject_cast<QComboBox*>(DomainControl())) {
    std::vector<std::string> names = layout.domainItems;
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    combo->clear();
    for (const std::string& name : names) combo->addItem(Q(name));
    FitDomainCombo(combo);
  }
  savePassword_->setEnabled(layout.savePasswordEnabled);
  ntDomainLabel_->setVisible(layout.ntDomainShown);
  ntDomain_->setVisible(layout.ntDomainShown);
  ntDomain_->setEnabled(layout.ntDomainEnabled);
  simPinLabel_->setVisible(layout.simPinShown);
  simPin_->setVisible(layout.simPinShown);

  const LoginCredentials& v = model_.values;
  userName_->setText(Q(v.userName));
  if (auto* combo = qobject_cast<QComboBox*>(DomainControl())) {
    combo->setCurrentIndex(combo->findText(Q(v.domain), Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setEditText(Q(v.domain));
  } else {
    domainEdit_->setText(Q(v.domain));
  }
  password_->setText(Q(v.password));
  savePassword_->setChecked(v.savePassword);
  ntDomain_->setText(Q(v.ntDomain));
  simPin_->setText(Q(v.simPin));
}

void CLogin::FitDomainCombo(QComboBox* combo) {
  // As wide as its longest domain, so that "roam.example.net" shows whole,
  // but never wider than the form leaves beside the user name and the "@";
  // a longer domain scrolls in its field.
  DialogUnits units(font());
  const QMargins margins = layout()->contentsMargins();
  const int spacing = std::max(0, static_cast<QGridLayout*>(layout())->horizontalSpacing());
  const int room = units.X(kFormWidthUnits) - margins.left() - margins.right() - 2 * spacing -
                   units.X(kMinUserNameUnits) - fontMetrics().horizontalAdvance(QStringLiteral("@"));
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The combo's own hint leaves out its edit field's margins (2 pixels each
  // side) and the cursor after the text.
  const int wanted = combo->sizeHint().width() + 2 * 2 + 2;
  combo->setMinimumWidth(std::clamp(wanted, units.X(kMinDomainUnits), std::max(room, units.X(kMinDomainUnits))));
}

LoginCredentials CLogin::Shown() const {
  LoginCredentials c;
  c.userName = S(userName_->text());
  if (auto* combo = qobject_cast<QComboBox*>(DomainControl()))
    c.domain = S(combo->currentText());
  else
    c.domain = S(domainEdit_->text());
  c.password = PasswordText(*password_);
  c.savePassword = savePassword_->isChecked();
  c.ntDomain = S(ntDomain_->text());
  c.simPin = PasswordText(*simPin_);
  return c;
}

void CLogin::OnSetActive() {
  // The zero timer runs once control is back in the event loop. With the page as its context
  // object, the call is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { FocusFirstEmpty(); });
}

void CLogin::FocusFirstEmpty() {
  LoginCredentials shown = Shown();
  const std::optional<int> id = model_.FocusAfterActivation(shown);
  WipeString(shown.password);
  WipeString(shown.simPin);
  if (id) {
    if (QWidget* w = FindControl(this, *id)) w->setFocus(Qt::OtherFocusReason);
  }
}

bool CLogin::OnKillActive() {
  int focus = -1;
  LoginCredentials shown = Shown();
  const bool left = model_.Leave(shown, messages_, &focus);
  WipeString(shown.password);
  WipeString(shown.simPin);
  if (left) return true;
  if (QWidget* w = FindControl(this, focus)) w->setFocus(Qt::OtherFocusReason);
  return false;
}

bool CLogin::eventFilter(QObject* watched, QEvent* event) {
  // The sheet hidden by the program is the sheet closing (a minimised one is
  // hidden by the window system). setText, unlike clear, also forgets the
  // edit's undo steps, which hold the typed characters.
  if (watched == window() && event->type() == QEvent::Hide && !event->spontaneous()) {
    password_->setText(QString());
    simPin_->setText(QString());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace corvane
