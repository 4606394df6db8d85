/*
 * Shows one call in a modal window and leaves the decisions about it to a ConnectionController.
 * The constructor builds labels and buttons first, then timers, message port and finally the
 * controller, which receives the dialog as its window. Clicks, Enter, Escape, close requests and
 * outside messages go to the controller; texts, visibility and the order to end come back through
 * the ConnectionWindow methods, with the wrapped labels sharing ShowText. The first show event
 * starts the call. The controller hears of the window's end in done() and again in the destructor,
 * so OnWindowDestroyed has to bear repeated calls.
 */
#include "ui/CConnectionStatusDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

#include "connection/ConnectionContext.h"
#include "connection/ConnectionController.h"
#include "mobile/MobilePlanBook.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/OutsideRequestListener.h"
#include "platform/qt/QtMessagePort.h"
#include "platform/qt/QtWindowTimers.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/system/TranslatedText.h"

namespace corvane {
namespace {

// The size is passed along because a string_view need not end in a null character.
QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Dynamic property on each wrapped label: the height in pixels it keeps even when its text is
// short. The constructor writes it and ShowText reads it.
constexpr const char* kKeptHeightProperty = "corvaneKeptHeight";

// A count and its unit stay on one line: "(12 seconds)", "2.5 KB/s"; and a
// counter's name with its count: "Rate: 1.1 KB/s" (and the French "Débit :").
QString KeepPhrasesTogether(QString text) {
  // The lookahead stops a match inside a longer word, so "5 Boxes" keeps its ordinary space while
  // "5 B" does not.
  static const QRegularExpression count(QStringLiteral("(\\d) ((?:[KMGT]?B(?:/s)?|seconds)(?!\\w))"));
  static const QRegularExpression named(QStringLiteral("(\\w) ?: (?=\\d)"));
  text.replace(count, QStringLiteral("\\1\u00A0\\2"));
  // A loop instead of one replace, because the replacement depends on whether this match had a
  // space before its colon. The digit is only looked at, not consumed: in "Rate: 1.1" the match is
  // "e: ".
  for (qsizetype at = 0; (at = text.indexOf(named, at)) >= 0;) {
    const QRegularExpressionMatch m = named.match(text, at);
    const bool spaced = m.captured(0).contains(QStringLiteral(" :"));
    const QString kept = m.captured(1) + (spaced ? QStringLiteral("\u00A0:\u00A0") : QStringLiteral(":\u00A0"));
    text.replace(m.capturedStart(), m.capturedLength(), kept);
    // Continuing behind the inserted text guarantees progress through the string.
    at = m.capturedStart() + kept.size();
  }
  return text;
}

}  // namespace

// A mobile line's signal as four bars of rising height, as many filled as
// the modem reports (none filled while it does not know).
class SignalBars final : public QWidget {
 public:
  static constexpr int kBars = 4;

  explicit SignalBars(QWidget* parent) : QWidget(parent) {
    // The size is taken from the font once, at construction: a height of 16 pixels gives a widget
    // of 20 by 16.
    const int line = fontMetrics().height();
    setFixedSize(line * 5 / 4, line);
    SetBars(-1);
  }
  // A negative count means not known, and paintEvent then fills nothing because no index lies
  // below it. The accessible name puts the drawing into words, as the widget has no text of its
  // own.
  void SetBars(int bars) {
    bars_ = bars;
    setAccessibleName(bars < 0 ? CConnectionStatusDlg::tr("Signal: not known")
                               : CConnectionStatusDlg::tr("Signal: %1 of %2 bars").arg(bars).arg(kBars));
    update();
  }
  int Bars() const { return bars_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor on = palette().color(QPalette::WindowText);
    QColor off = on;
    off.setAlphaF(0.25f);
    // At 20 by 16 pixels the gap is 1 and a bar is (20 - 3) / 4 = 4 wide; the lower bound of 1
    // keeps bars apart in a very narrow widget.
    const int gap = std::max(1, width() / 16);
    const int barWidth = (width() - gap * (kBars - 1)) / kBars;
    for (int i = 0; i < kBars; ++i) {
      // Multiplying before dividing gives the last bar the full height whatever the rounding: 4,
      // 8, 12, 16 for a height of 16. Since y grows downwards, height() - h stands each bar on the
      // bottom edge.
      const int h = height() * (i + 1) / kBars;
      painter.fillRect(QRect(i * (barWidth + gap), height() - h, barWidth, h), i < bars_ ? on : off);
    }
  }

 private:
  int bars_ = -1;
};

CConnectionStatusDlg::CConnectionStatusDlg(ConnectionContext& context, std::string givenDialString,
                                           const std::vector<const PopRecord*>& pops, QWidget* parent)
    : QDialog(parent) {
  SetWindowClass(this, "CConnectionStatusDlg");
  setWindowTitle(tr("Connection Status"));
  setModal(true);

  const DialogUnits du(font());
  textWidth_ = du.X(kTextWidthUnits);
  // Every text wraps within one width, centred. The lines that come and go
  // during a call keep their room while hidden or short, so that the
  // buttons stay where they are: three lines for the main text, two for
  // the attempt of a redialling call and for the traffic counters, one for
  // each other line.
  const int line = fontMetrics().lineSpacing();
  auto text = [&](int id, const QString& initial, int keptLines, bool keepWhenHidden) {
    auto* l = new QLabel(initial, this);
    SetControlId(l, id);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(textWidth_);
    l->setProperty(kKeptHeightProperty, keptLines * line);
    l->setMinimumHeight(keptLines * line);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    policy.setRetainSizeWhenHidden(keepWhenHidden);
    l->setSizePolicy(policy);
    return l;
  };
  mainText_ = text(kIdMainText, tr("Initializing..."), 3, false);
  // The main text keeps the larger of three lines and 30 vertical dialog units; the property is
  // rewritten so that it agrees with the raised minimum.
  mainText_->setMinimumHeight(std::max(mainText_->minimumHeight(), du.Y(30)));
  mainText_->setProperty(kKeptHeightProperty, mainText_->minimumHeight());
  statusText_ = text(kIdStatusText, QString(), 1, false);
  attemptText_ = text(kIdAttemptText, QString(), 2, true);
  attemptText_->hide();
  trafficText_ = text(kIdTrafficText, QString(), 2, true);
  trafficText_->hide();
  endReasonText_ = text(kIdEndReasonText, QString(), 1, true);
  endReasonText_->hide();
  mainText_->setAccessibleDescription(tr("The call's progress"));
  statusText_->setAccessibleDescription(tr("The call's status"));
  attemptText_->setAccessibleDescription(tr("The attempt of a redialling call"));
  trafficText_->setAccessibleDescription(tr("The connection's traffic"));
  endReasonText_->setAccessibleDescription(tr("Why the connection ended"));
  // With any other remote access the cast gives null, emulatedText_ stays null and the layout
  // below leaves the line out.
  if (dynamic_cast<EmulatedRemoteAccess*>(&context.remote)) {
    const QString emulated = tr(kEmulatedText);
    emulatedText_ = text(kIdEmulatedText, emulated, 1, false);
    // The text never changes later, but passing it through ShowText reserves the height it needs
    // if it wraps.
    ShowText(emulatedText_, emulated.toStdString());
  }
  // Unlike the attempt and traffic lines, this one keeps no room while hidden; SetErrorAdviceText
  // enlarges the dialog instead.
  errorAdviceText_ = text(kIdErrorAdviceText, QString(), 1, false);
  errorAdviceText_->hide();
  // The first entry alone decides whether the mobile rows exist, and the emptiness test must
  // precede front(). Without a plan the pointers stay null, which SetMobileStatus checks.
  if (context.mobilePlans && !pops.empty() && context.mobilePlans->PlanOf(pops.front())) {
    mobileNetworkText_ = text(kIdMobileNetworkText, QString(), 1, true);
    mobileNetworkText_->hide();
    mobileNetworkText_->setAccessibleDescription(tr("The mobile network"));
    signalRow_ = new QWidget(this);
    QSizePolicy kept = signalRow_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    signalRow_->setSizePolicy(kept);
    signalBars_ = new SignalBars(signalRow_);
    SetControlId(signalBars_, kIdSignalBars);
    signalText_ = new QLabel(signalRow_);
    signalText_->setTextFormat(Qt::PlainText);
    SetControlId(signalText_, kIdSignalText);
    signalText_->setAccessibleDescription(tr("The mobile signal"));
    auto* row = new QHBoxLayout(signalRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(du.X(3));
    row->addStretch();
    row->addWidget(signalBars_, 0, Qt::AlignVCenter);
    row->addWidget(signalText_, 0, Qt::AlignVCenter);
    row->addStretch();
    signalRow_->setFixedWidth(textWidth_);
    signalRow_->hide();
  }
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancelCaption_ = cancel_->text().toStdString();
  dialAnother_ = new QPushButton(tr("Dial &Another"), this);
  for (QPushButton* b : {cancel_, dialAnother_}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take Enter as a click. Switched off, Enter reaches keyPressEvent and becomes OnOk.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // Cancel (then Disconnect) keeps its place when Dial Another comes.
  QSizePolicy dialAnotherPolicy = dialAnother_->sizePolicy();
  dialAnotherPolicy.setRetainSizeWhenHidden(true);
  dialAnother_->setSizePolicy(dialAnotherPolicy);
  dialAnother_->hide();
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
  if (mobileNetworkText_) {
    layout->addWidget(mobileNetworkText_);
    layout->addWidget(signalRow_);
  }
  if (emulatedText_) layout->addWidget(emulatedText_);
  layout->addWidget(errorAdviceText_);
  layout->addWidget(attemptText_);
  layout->addWidget(trafficText_);
  layout->addWidget(endReasonText_);
  layout->addLayout(buttons);
  // The dialog grows when a text needs more room than it keeps, and never
  // shrinks: what has been shown keeps its place.
  layout->setSizeConstraint(QLayout::SetMinimumSize);

  timers_ = new QtWindowTimers(this);
  port_ = new QtMessagePort(this);
  // Built after the controls, because it is handed this window along with the timers and the port
  // by reference.
  controller_ = std::make_unique<ConnectionController>(context, *this, *timers_, *port_,
                                                       std::move(givenDialString), pops);
  // The check for null covers a message arriving once the destructor has reset the controller; it
  // is answered with 0.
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
  // The dialog lives on the stack: its outcome is read before the return destroys it. The value of
  // exec() is ignored, since Accepted or Rejected does not tell whether the program is to end.
  CConnectionStatusDlg dialog(context, givenDialString, pops, parent);
  dialog.exec();
  return dialog.UserEnded() || dialog.Controller().EndsProgram();
}

bool CConnectionStatusDlg::EndCallsForProgramEnd() {
  bool found = false;
  // Dialogs are found by type among Qt's top-level widgets; one with a parent is included, because
  // a dialog is a window of its own.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<CConnectionStatusDlg*>(w)) {
      found = true;
      dialog->Controller().OnProgramEnd();
    }
  }
  return found;
}

bool CConnectionStatusDlg::UserEnded() const { return controller_->UserEnded(); }
bool CConnectionStatusDlg::ListensForOutsideRequests() const { return listener_->Listening(); }
std::string CConnectionStatusDlg::ListenError() const { return listener_->Error(); }

std::uint32_t CConnectionStatusDlg::WindowHandle() { return WindowHandleOf(this); }
// The old minimum takes part in the maximum, so a label grows and never shrinks: one that kept one
// line and once needed three stays at three when a short text follows. The text must be set before
// heightForWidth is asked.
void CConnectionStatusDlg::ShowText(QLabel* label, std::string_view text) {
  const QString exact = ToQt(text);
  const QString shown = KeepPhrasesTogether(exact);
  label->setText(shown);
  // The automation reads the text as given, not the shown one's no-break spaces.
  label->setProperty(kExactTextProperty, shown == exact ? QVariant() : QVariant(exact));
  const int kept = label->property(kKeptHeightProperty).toInt();
  const int needed = label->heightForWidth(textWidth_);
  label->setMinimumHeight(std::max({kept, needed, label->minimumHeight()}));
}

void CConnectionStatusDlg::SetMainText(std::string_view text) { ShowText(mainText_, text); }
void CConnectionStatusDlg::SetStatusText(std::string_view text) { ShowText(statusText_, text); }
void CConnectionStatusDlg::SetAttemptText(std::string_view text) {
  ShowText(attemptText_, text);
  attemptText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetCancelCaption(std::string_view text) {
  // Disconnect gets its mnemonic, in every language; Cancel is Escape's.
  cancelCaption_ = std::string(text);
  const QString shown = ToQt(text);
  cancel_->setText(text == Tr("Disconnect") ? tr("&Disconnect") : shown);
}
// Answered from the stored copy, as the button's own text may carry an ampersand.
std::string CConnectionStatusDlg::CancelCaption() { return cancelCaption_; }
void CConnectionStatusDlg::ShowDialAnother(bool shown) { dialAnother_->setVisible(shown); }
void CConnectionStatusDlg::SetTrafficText(std::string_view text) {
  ShowText(trafficText_, text);
  trafficText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetEndReasonText(std::string_view text) {
  ShowText(endReasonText_, text);
  endReasonText_->setVisible(!text.empty());
}
void CConnectionStatusDlg::SetErrorAdviceText(std::string_view text) {
  ShowText(errorAdviceText_, text);
  // Showing the label adds a row, so the height is raised to what the layout needs at the present
  // width; a dialog already tall enough keeps its size.
  errorAdviceText_->setVisible(!text.empty());
  // More lines at the dialog's width, never a wider dialog.
  if (layout()->hasHeightForWidth()) resize(width(), qMax(height(), layout()->totalHeightForWidth(width())));
}
// The signal's text decides whether its whole row shows: with an empty one the bars are hidden
// too, whatever their count.
void CConnectionStatusDlg::SetMobileStatus(const MobileStatusLines& lines) {
  if (!mobileNetworkText_) return;
  ShowText(mobileNetworkText_, lines.network);
  mobileNetworkText_->setVisible(!lines.network.empty());
  signalBars_->SetBars(lines.signalBars);
  signalText_->setText(ToQt(lines.signal));
  signalRow_->setVisible(!lines.signal.empty());
}
// Goes through the done() below, so the controller is told of the window's end on this path as
// well.
void CConnectionStatusDlg::EndDialog(int result) {
  done(result == kDialogResultOk ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog calls this for Escape. It only asks the controller and does not close the window itself.
void CConnectionStatusDlg::reject() { controller_->OnCancel(); }

void CConnectionStatusDlg::done(int result) {
  // The base call hides the dialog and stores the result first; the controller is told afterwards.
  QDialog::done(result);
  controller_->OnWindowDestroyed();
}

void CConnectionStatusDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  // Set before the controller starts, so that a further show event, even one arriving during
  // OnInitDialog, cannot start a second call.
  started_ = true;
  controller_->OnInitDialog();
}

void CConnectionStatusDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt does not close the window on its own; the controller decides
  // and ends the dialog through EndDialog.
  event->ignore();
  controller_->OnCloseRequest();
}

void CConnectionStatusDlg::keyPressEvent(QKeyEvent* event) {
  // Enter on the numeric keypad arrives with KeypadModifier, hence the second case. Other
  // combinations, and Escape, go to QDialog.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      controller_->OnOk();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

}  // namespace corvane
