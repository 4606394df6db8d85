/*
 * Passes typed characters through FilterEditChar before the line edit sees them. keyPressEvent
 * sends keys without a character straight to QLineEdit; the others are filtered one code point at
 * a time, and the event goes on as it came, rewritten, or not at all. Other ways into the text,
 * such as pasting, meet only the validator that SetFilterMode installs for DigitsOnly.
 */
#include "ui/CFilterEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "platform/window/Beeper.h"

namespace corvane {
namespace {

// Keys the handheld's edit control handles as keys, never as typed characters.
bool IsKeyWithoutCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return true;
    default:
      // Backspace may come with empty text and still has to reach the filter, which decides on it
      // like a character.
      return event.text().isEmpty() && event.key() != Qt::Key_Backspace;
  }
}

}  // namespace

CFilterEdit::CFilterEdit(Beeper& beeper, QWidget* parent) : QLineEdit(parent), beeper_(beeper) {
  SetFilterMode(mode_);
}

CFilterEdit::~CFilterEdit() = default;

void CFilterEdit::SetFilterMode(int mode) {
  mode_ = mode;
  if (mode_ == static_cast<int>(FilterEditMode::DigitsOnly)) {
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  } else {
    setValidator(nullptr);
  }
}

void CFilterEdit::keyPressEvent(QKeyEvent* event) {
  if (IsKeyWithoutCharacter(*event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QList<uint> typed = event->key() == Qt::Key_Backspace ? QList<uint>{kBackspace} : event->text().toUcs4();
  QString passed;
  bool beep = false;
  bool changed = false;
  for (uint c : typed) {
    const FilterEditOutcome outcome = FilterEditChar(mode_, static_cast<char32_t>(c));
    beep = beep || outcome.beep;
    if (!outcome.accept) {
      changed = true;
      continue;
    }
    if (outcome.character != c) changed = true;
    passed += QString::fromUcs4(&outcome.character, 1);
  }
  // One key event beeps at most once, however many of its characters are refused.
  if (beep) beeper_.Exclamation();
  if (!changed) {
    QLineEdit::keyPressEvent(event);
  } else if (!passed.isEmpty()) {
    // QLineEdit inserts the event's text, so a changed character needs a new event: "b" typed in
    // mode 1 goes on as "B".
    QKeyEvent filtered(event->type(), event->key(), event->modifiers(), passed, event->isAutoRepeat(),
                       static_cast<ushort>(passed.size()));
    QLineEdit::keyPressEvent(&filtered);
  }
  // Accepted even when nothing passed, so that a refused key does not travel on to the parent
  // widget.
  event->accept();
}

}  // namespace corvane
