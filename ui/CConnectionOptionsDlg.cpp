#include "ui/CConnectionOptionsDlg.h"

#include <tuple>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"

namespace corvane {

using namespace connectionoptions;

namespace {

QSpinBox* Spin(int id, int minimum, int maximum, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(minimum, maximum);
  box->setValue(value);
  SetControlId(box, id);
  return box;
}

}  // namespace

CConnectionOptionsDlg::CConnectionOptionsDlg(ConnectionOptionsModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  SetWindowClass(this, "CConnectionOptionsDlg");
  AssignWindowHandle(this);
  setWindowTitle(tr("Connection"));
  setModal(true);
  const DialogUnits units(font());
  const ConnectionOptions shown = model_.Initial();

  smartRedial_ = new QCheckBox(tr("&SmartRedial: dial again when a call fails"), this);
  smartRedial_->setChecked(shown.smartRedial);
  SetControlId(smartRedial_, IDC_SMART_REDIAL);
  redialAttempts_ = Spin(IDC_REDIAL_ATTEMPTS, 0, kMaxRedialAttempts, shown.redialAttempts, this);
  pause_ = Spin(IDC_PAUSE, 0, kMaxPauseSeconds, shown.pauseBetweenDial, this);
  pause_->setSuffix(tr(" s"));
  dialTimeout_ = Spin(IDC_DIAL_TIMEOUT, 0, kMaxDialTimeoutSeconds, shown.dialTimeout, this);
  dialTimeout_->setSuffix(tr(" s"));
  dialTimeout_->setSpecialValueText(tr("none"));
  reconnect_ = new QCheckBox(tr("&Reconnect when the line drops"), this);
  reconnect_->setChecked(shown.reconnectAfterDrop);
  SetControlId(reconnect_, IDC_RECONNECT);
  idleHangUp_ = new QCheckBox(tr("&Hang up when the line is idle"), this);
  idleHangUp_->setChecked(shown.useIdleTimeout);
  SetControlId(idleHangUp_, IDC_IDLE_HANG_UP);
  idleMinutes_ = Spin(IDC_IDLE_MINUTES, kMinIdleMinutes, kMaxIdleMinutes, shown.idleTimeout, this);
  idleMinutes_->setSuffix(tr(" min"));
  allowRoaming_ = new QCheckBox(tr("Allow r&oaming"), this);
  allowRoaming_->setChecked(shown.allowRoaming);
  allowRoaming_->setToolTip(tr("A mobile line may dial while registered on another operator's network."));
  SetControlId(allowRoaming_, IDC_ALLOW_ROAMING);

  auto* redial = new QGroupBox(tr("Redial"), this);
  auto* redialForm = new QFormLayout(redial);
  redialForm->addRow(smartRedial_);
  // Each label with its mnemonic, and the field's name without it.
  const std::tuple<QString, QString, QSpinBox*> redialRows[] = {
      {tr("Redial &attempts:"), tr("Redial attempts:"), redialAttempts_},
      {tr("&Pause between attempts:"), tr("Pause between attempts:"), pause_},
      {tr("Dial &timeout:"), tr("Dial timeout:"), dialTimeout_},
  };
  for (const auto& [text, name, box] : redialRows) {
    auto* label = new QLabel(text, redial);
    label->setBuddy(box);
    box->setAccessibleName(name);
    redialForm->addRow(label, box);
  }
  redialForm->addRow(reconnect_);

  auto* idle = new QGroupBox(tr("Idle line"), this);
  auto* idleForm = new QFormLayout(idle);
  idleForm->addRow(idleHangUp_);
  auto* minutesLabel = new QLabel(tr("Idle ti&me:"), idle);
  minutesLabel->setBuddy(idleMinutes_);
  idleMinutes_->setAccessibleName(tr("Idle time:"));
  idleForm->addRow(minutesLabel, idleMinutes_);
  auto* mobile = new QGroupBox(tr("Mobile line"), this);
  auto* mobileForm = new QFormLayout(mobile);
  mobileForm->addRow(allowRoaming_);
  for (QFormLayout* form : {redialForm, idleForm, mobileForm}) {
    form->setContentsMargins(units.X(4), units.Y(3), units.X(4), units.Y(3));
    form->setVerticalSpacing(units.Y(2));
  }

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  SetControlId(ok, IDOK);
  SetControlId(cancel, IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CConnectionOptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
  layout->addWidget(redial);
  layout->addWidget(idle);
  layout->addWidget(mobile);
  layout->addWidget(buttons);

  for (QCheckBox* box : {smartRedial_, idleHangUp_})
    connect(box, &QCheckBox::toggled, this, &CConnectionOptionsDlg::UpdateEnabled);
  UpdateEnabled();
  KeepWindowTitleWhole(*this);
}

ConnectionOptions CConnectionOptionsDlg::Shown() const {
  ConnectionOptions o;
  o.smartRedial = smartRedial_->isChecked();
  o.redialAttempts = redialAttempts_->value();
  o.pauseBetweenDial = pause_->value();
  o.dialTimeout = dialTimeout_->value();
  o.reconnectAfterDrop = reconnect_->isChecked();
  o.useIdleTimeout = idleHangUp_->isChecked();
  o.idleTimeout = idleMinutes_->value();
  o.allowRoaming = allowRoaming_->isChecked();
  return o;
}

void CConnectionOptionsDlg::UpdateEnabled() {
  const ConnectionOptionsEnabled e = model_.Enabled(Shown());
  smartRedial_->setEnabled(e.smartRedial);
  redialAttempts_->setEnabled(e.redialAttempts);
  pause_->setEnabled(e.pauseBetweenDial);
  dialTimeout_->setEnabled(e.dialTimeout);
  reconnect_->setEnabled(e.reconnectAfterDrop);
  idleMinutes_->setEnabled(e.idleTimeout);
  allowRoaming_->setEnabled(e.allowRoaming);
}

void CConnectionOptionsDlg::accept() {
  model_.Store(Shown());
  QDialog::accept();
}

}  // namespace corvane
