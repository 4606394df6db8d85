#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace corvane {

// Dialog units of a dialog font converted to pixels, so that forms laid out
// in the handheld's dialog units keep their proportions: a horizontal unit is
// a quarter of the font's average character width, a vertical unit an eighth
// of its height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QSize Size(int width, int height) const { return {X(width), Y(height)}; }
  QRect Rect(int x, int y, int width, int height) const { return {X(x), Y(y), X(width), Y(height)}; }

  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

 private:
  int baseX_;
  int baseY_;
};

}  // namespace corvane
