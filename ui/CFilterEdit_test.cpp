/*
 * Drives the filtering edit control with key events and direct inserts, and checks its text and
 * the number of beeps.
 */
#include "ui/CFilterEdit.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/window/Beeper.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

TEST(CFilterEditTest, TypedCharactersPassTheModesFilter) {
  struct Case {
    const char* name;
    int mode;
    QString start;
    QString typed;
    QString text;
    int beeps;
  };
  // In the second case "a", "-", the space and "b" are refused, which makes four beeps and leaves
  // "21". In mode 7 even the backspace is dropped, so "12" keeps its last digit.
  const Case cases[] = {
      {"digits pass", 0, "", "0129", "0129", 0},
      {"letters and signs are refused with a beep", 0, "", "2a-1 b", "21", 4},
      {"backspace passes", 0, "212", "\b", "21", 0},
      {"upper case", 1, "", "abC1-\xe9", "ABC1-\xc9", 0},
      {"other modes drop everything silently", 7, "12", "3a\b", "12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingBeeper beeper;
    CFilterEdit edit(beeper);
    edit.SetFilterMode(c.mode);
    edit.setText(c.start);
    testing::TypeText(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.text);
    EXPECT_EQ(beeper.count, c.beeps);
  }
}

TEST(CFilterEditTest, KeysThatTypeNothingWorkAndPastedLettersStayOut) {
  CountingBeeper beeper;
  CFilterEdit edit(beeper);
  edit.setText("123");
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&edit, &left);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
  // The cursor stands after "123", Left moves it before the 3, and Delete removes the 3. The event
  // carries the text "\x7f", so this also shows that Delete is told by its key and not by its
  // text.
  QApplication::sendEvent(&edit, &del);
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(beeper.count, 0);

  edit.insert(QStringLiteral("4x"));
  EXPECT_EQ(edit.text(), "12");
  edit.insert(QStringLiteral("45"));
  EXPECT_EQ(edit.text(), "1245");
}

}  // namespace
}  // namespace corvane
