#include "platform/qt/WindowTitleRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace corvane {

int WindowTitleRoom(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  constexpr int kCaptionAdornments = 120;
  return QFontMetrics(font).horizontalAdvance(title) + kCaptionAdornments;
}

void KeepWindowTitleWhole(QWidget& window) {
  // Never below what its layout needs: an explicit minimum width replaces the layout's.
  window.setMinimumWidth(
      qMax(qMax(window.minimumWidth(), window.minimumSizeHint().width()), WindowTitleRoom(window.windowTitle())));
}

}  // namespace corvane
