/*
 * Shows a modal form for a line configuration string and returns the edited string. Edit parses
 * the text, LineConfigDialog fills its controls from the result, and after OK Config writes the
 * controls' values over a copy of the starting settings for Compose to turn back into text.
 */
#include "platform/qt/QtLineConfigEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"

namespace corvane {
namespace {

constexpr const char* kSpeeds[] = {"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"};
constexpr const char* kFlows[] = {"hardware", "software", "none"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Selects `value`, adding it first when the list lacks it, so that a stored
// value the dialog does not offer survives an OK.
void SelectOrAdd(QComboBox* box, const QString& value) {
  // The match is exact, so a stored "Hardware" is added as an entry of its own and not taken for
  // "hardware".
  int i = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i < 0) {
    box->addItem(value);
    i = box->count() - 1;
  }
  box->setCurrentIndex(i);
}

}  // namespace

LineConfigDialog::LineConfigDialog(const QString& lineName, const SerialLineSettings::Text& current, QWidget* parent)
    : QDialog(parent), start_(current) {
  SetWindowClass(this, kWindowClass);
  AssignWindowHandle(this);
  setWindowTitle(lineName);
  setModal(true);
  DialogUnits units(font());

  speed_ = new QComboBox(this);
  for (const char* s : kSpeeds) speed_->addItem(QString::fromLatin1(s));
  SelectOrAdd(speed_, Q(current.speed));
  SetControlId(speed_, IDC_SPEED, tr("Baud rate:"));

  flow_ = new QComboBox(this);
  for (const char* f : kFlows) flow_->addItem(QString::fromLatin1(f));
  SelectOrAdd(flow_, Q(current.flowControl));
  SetControlId(flow_, IDC_FLOW, tr("Flow control:"));

  init_ = new QLineEdit(this);
  // The limit applies to the next line too: a longer stored string is cut to it on loading.
  init_->setMaxLength(SerialLineSettings::Text::kMaxInitChars);
  init_->setText(Q(current.init));
  SetControlId(init_, IDC_INIT, tr("Extra settings:"));

  auto* ok = new QPushButton(tr("OK"), this);
  // Automation addresses the buttons by these ids: 1 accepts, 2 cancels.
  SetControlId(ok, 1);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, 2);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  // Spacing, margins and minimum width are dialog units and so grow with the font. With a base
  // width of 8 pixels, X(4) is 8 and X(140) is 280.
  form->setHorizontalSpacing(units.X(4));
  form->setVerticalSpacing(units.Y(3));
  // addRow makes the field its label's buddy, so the letter after "&" moves the focus to that
  // field.
  form->addRow(tr("&Baud rate:"), speed_);
  form->addRow(tr("&Flow control:"), flow_);
  form->addRow(tr("&Extra settings:"), init_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(units.X(140));
  // The title is the line's name, often longer than the fields are wide.
  KeepWindowTitleWhole(*this);
}

SerialLineSettings::Text LineConfigDialog::Config() const {
  // Starting from start_ carries over what has no control here, such as the framing.
  SerialLineSettings::Text c = start_;
  c.speed = speed_->currentText().toStdString();
  c.flowControl = flow_->currentText().toStdString();
  c.init = init_->text().toStdString();
  return c;
}

std::optional<std::string> QtLineConfigEditor::Edit(std::uint32_t, std::string_view lineName,
                                                    std::string_view current) {
  // Over the window it was asked from (Device Selection), not the screen's middle.
  QWidget* over = QApplication::activeModalWidget();
  // With no active window either, over stays null and the dialog opens without a parent.
  if (!over) over = QApplication::activeWindow();
  LineConfigDialog dialog(QString::fromUtf8(lineName.data(), static_cast<qsizetype>(lineName.size())),
                          SerialLineSettings::Text::Parse(current), over);
  // Escape and closing the window also reject, so they give nullopt just as Cancel does.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // "115200,7E1,hardware" edited to 38400, none and "AT&F,X4" comes back as
  // "38400,7E1,none,AT&F,X4".
  return dialog.Config().Compose();
}

}  // namespace corvane
