/*
 * Pushes and pops Qt's application-wide override cursor, keeping a count so that End never pops an
 * override this object did not push.
 */
#include "platform/qt/QtWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace corvane {

// Overrides still open are undone, as Qt would otherwise keep showing the wait cursor.
QtWaitCursor::~QtWaitCursor() {
  while (count_ > 0) End();
}

void QtWaitCursor::Begin() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++count_;
}

void QtWaitCursor::End() {
  if (count_ == 0) return;
  QGuiApplication::restoreOverrideCursor();
  --count_;
}

}  // namespace corvane
