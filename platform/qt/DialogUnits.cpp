/*
 * Measures the font once and scales by the two base sizes, rounding to the nearest pixel: with a
 * baseX_ of 7, X(5) is (35 + 2) / 4 = 9.
 */
#include "platform/qt/DialogUnits.h"

#include <QFontMetrics>

namespace corvane {

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  // The framework's average width: the 52 letters' width / 52, rounded.
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = qMax(1, (letters / 26 + 1) / 2);
  baseY_ = qMax(1, metrics.height());
}

int DialogUnits::X(int units) const { return (units * baseX_ + 2) / 4; }

int DialogUnits::Y(int units) const { return (units * baseY_ + 4) / 8; }

}  // namespace corvane
