#pragma once

#include <QLayout>
#include <QRect>
#include <vector>

namespace corvane {

// How a control follows the room its form has beyond the form's base size:
// each field is the share (0 to 1) of the extra width or height that moves
// the control (moveX, moveY) or widens it (growX, growY).
struct Anchor {
  double moveX = 0;
  double growX = 0;
  double moveY = 0;
  double growY = 0;
};

// A layout of controls placed at the rectangles of a form designed for one
// size (a handheld's dialog template): at that size (or smaller) every control
// sits exactly at its rectangle; with more room each one moves and widens by
// its anchor's share of the extra width and height. Its size hint and
// minimum size are the base size.
class AnchoredLayout final : public QLayout {
 public:
  AnchoredLayout(QSize baseSize, QWidget* parent);
  ~AnchoredLayout() override;

  // Places `widget` (a child of the layout's widget) at `base`, in pixels of
  // the base size.
  void Add(QWidget* widget, QRect base, Anchor anchor = {});

  QSize sizeHint() const override { return base_; }
  QSize minimumSize() const override { return base_; }
  void setGeometry(const QRect& rect) override;
  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }

  // The rectangle an item placed at `base` with `anchor` gets in a form of
  // `size` whose base size is `baseSize`.
  static QRect Place(QRect base, Anchor anchor, QSize baseSize, QSize size);

 private:
  struct Entry {
    QLayoutItem* item;
    QRect base;
    Anchor anchor;
  };
  QSize base_;
  std::vector<Entry> items_;
};

}  // namespace corvane
