#include "ui/CConnectionStatusDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "connection/ConnectionController.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/OutsideRequestListener.h"
#include "platform/qt/QtMessagePort.h"
#include "platform/qt/QtWindowTimers.h"
#include "platform/qt/WindowIdentity.h"

namespace corvane {
namespace {

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

CConnectionStatusDlg::CConnectionStatusDlg(ConnectionContext& context, std::string givenDialString,
                                           const std::vector<const PopRecord*>& pops, QWidget* parent)
    : QDialog(parent) {
  SetWindowClass(this, "CConnectionStatusDlg");
  setWindowTitle(tr("Connection Status"));
  setModal(true);

  const DialogUnits du(font());
  mainText_ = new QLabel(tr("Initializing..."), this);
  mainText_->setAlignment(Qt::AlignCenter);
  mainText_->setWordWrap(true);
  mainText_->setMinimumSize(du.Size(150, 30));
  statusText_ = new QLabel(this);
  statusText_->setAlignment(Qt::AlignCenter);
  statusText_->setMinimumSize(du.Size(150, 10));
  attemptText_ = new QLabel(this);
  attemptText_->setAlignment(Qt::AlignCenter);
  attemptText_->setWordWrap(true);
  attemptText_->hide();
  trafficText_ = new QLabel(this);
  trafficText_->setAlignment(Qt::AlignCenter);
  trafficText_->hide();
  endReasonText_ = new QLabel(this);
  endReasonText_->setAlignment(Qt::AlignCenter);
  endReasonText_->setWordWrap(true);
  endReasonText_->hide();
  errorAdviceText_ = new QLabel(this);
  errorAdviceText_->setAlignment(Qt::AlignCenter);
  errorAdviceText_->setWordWrap(true);
  errorAdviceText_->hide();
  cancel_ = new QPushButton(tr("Cancel"), this);
  dialAnother_ = new QPushButton(tr("Dial Another"), this);
  for (QPushButton* b : {cancel_, dialAnother_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  dialAnother_->hide();
  SetControlId(mainText_, kIdMainText);
  SetControlId(statusText_, kIdStatusText);
  SetControlId(attemptText_, kIdAttemptText);
  SetControlId(trafficText_, kIdTrafficText);
  SetControlId(endReasonText_, kIdEndReasonText);
  SetControlId(errorAdviceText_, kIdErrorAdviceText);
  SetControlId(cancel_, kIdCancel);
  SetControlId(dialAnother_, kIdDialAnother);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialAnother_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mainText_);
  layout->addWidget(statusText_);
  layout->addWidget(errorAdviceText_);
  layout->addWidget(attemptText_);
  layout->addWidget(trafficText_);
  layout->addWidget(endReasonText_);
  layout->addLayout(buttons);

  timers_ = new QtWindowTimers(this);
  port_ = new QtMessagePort(this);
  controller_ = std::make_unique<ConnectionController>(context, *this, *timers_, *port_,
                                                       std::move(givenDialString), pops);
  listener_ = new OutsideRequestListener(this, [this](const WindowMessage& m) {
    return controller_ ? controller_->HandleMessage(m) : 0;
  });

  connect(cancel_, &QPushButton::clicked, this, [this] { controller_->OnCancel(); });
  connect(dialAnother_, &QPushButton::clicked, this, [this] { controller_->OnDialAnother(); });
}

CConnectionStatusDlg::~CConnectionStatusDlg() {
  // The timers stop with the window; the call hangs up with the dialog.
  controller_->OnWindowDestroyed();
  controller_.reset();
}

bool CConnectionStatusDlg::RunModal(ConnectionContext& context, const std::string& givenDialString,
                                    const std::vector<const PopRecord*>& pops, QWidget* parent) {
  CConnectionStatusDlg dialog(context, givenDialString, pops, parent);
  dialog.exec();
  return dialog.UserEnded();
}

bool CConnectionStatusDlg::UserEnded() const { return controller_->UserEnded(); }
bool CConnectionStatusDlg::ListensForOutsideRequests() const { return listener_->Listening(); }
std::string CConnectionStatusDlg::ListenError() const { return listener_->Error(); }

std::uint32_t CConnectionStatusDlg::WindowHandle() { return WindowHandleOf(this); }
void CConnectionStatusDlg::SetMainText(std::string_view text) { mainText_->setText(ToQt(text)); }
void CConnectionStatusDlg::SetStatusText(std::string_view text) { statusText_->setText(ToQt(text)); }
void CConnectionStatusDlg::SetAttemptText(std::string_view text) {
  attemptText_->setText(ToQt(text));
  attemptText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetCancelCaption(std::string_view text) { cancel_->setText(ToQt(text)); }
std::string CConnectionStatusDlg::CancelCaption() { return cancel_->text().toStdString(); }
void CConnectionStatusDlg::ShowDialAnother(bool shown) { dialAnother_->setVisible(shown); }
void CConnectionStatusDlg::SetTrafficText(std::string_view text) {
  trafficText_->setText(ToQt(text));
  trafficText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetEndReasonText(std::string_view text) {
  endReasonText_->setText(ToQt(text));
  endReasonText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetErrorAdviceText(std::string_view text) {
  errorAdviceText_->setText(ToQt(text));
  errorAdviceText_->setVisible(!text.empty());
  // More lines at the dialog's width, never a wider dialog.
  if (layout()->hasHeightForWidth()) resize(width(), qMax(height(), layout()->totalHeightForWidth(width())));
}
void CConnectionStatusDlg::EndDialog(int result) {
  done(result == kDialogResultOk ? QDialog::Accepted : QDialog::Rejected);
}

void CConnectionStatusDlg::reject() { controller_->OnCancel(); }

void CConnectionStatusDlg::done(int result) {
  QDialog::done(result);
  controller_->OnWindowDestroyed();
}

void CConnectionStatusDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  controller_->OnInitDialog();
}

void CConnectionStatusDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  controller_->OnCloseRequest();
}

void CConnectionStatusDlg::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      controller_->OnOk();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

}  // namespace corvane
