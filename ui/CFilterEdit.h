#pragma once

#include <QLineEdit>

#include "dialing/FilterEditRule.h"

namespace corvane {

class Beeper;

// The dialer's filtering edit control (every area-code box). Each typed
// character passes FilterEditChar for the control's mode: refused ones never
// reach the text (mode 0 beeps), mode 1 turns lower-case letters into
// upper-case ones. Keys that type no character (cursor keys, Delete, Enter,
// Escape, Tab) work as in any edit control. In mode 0 pasted or dropped text
// that is not all digits is refused too, so that the box never holds anything
// else; text the program sets is not filtered.
class CFilterEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CFilterEdit(Beeper& beeper, QWidget* parent = nullptr);
  ~CFilterEdit() override;

  // The owner sets the mode when it creates the control (0 until then).
  void SetFilterMode(int mode);
  int FilterMode() const { return mode_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Beeper& beeper_;
  int mode_ = static_cast<int>(FilterEditMode::DigitsOnly);
};

}  // namespace corvane
