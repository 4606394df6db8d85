#include "ui/AnchoredLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

namespace corvane {

AnchoredLayout::AnchoredLayout(QSize baseSize, QWidget* parent) : QLayout(parent), base_(baseSize) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
  setSizeConstraint(QLayout::SetDefaultConstraint);
}

AnchoredLayout::~AnchoredLayout() {
  for (Entry& e : items_) delete e.item;
}

void AnchoredLayout::Add(QWidget* widget, QRect base, Anchor anchor) {
  addChildWidget(widget);
  items_.push_back({new QWidgetItem(widget), base, anchor});
  invalidate();
}

void AnchoredLayout::addItem(QLayoutItem* item) { items_.push_back({item, item->geometry(), {}}); }

QLayoutItem* AnchoredLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* AnchoredLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)].item;
  items_.erase(items_.begin() + index);
  return item;
}

QRect AnchoredLayout::Place(QRect base, Anchor anchor, QSize baseSize, QSize size) {
  const int dx = std::max(0, size.width() - baseSize.width());
  const int dy = std::max(0, size.height() - baseSize.height());
  auto share = [](double part, int extra) { return static_cast<int>(std::lround(part * extra)); };
  return QRect(base.x() + share(anchor.moveX, dx), base.y() + share(anchor.moveY, dy),
               base.width() + share(anchor.growX, dx), base.height() + share(anchor.growY, dy));
}

void AnchoredLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  // Straight to the widgets: a layout item would bound them to their size
  // policies' hints, and the rectangles are the form's own.
  for (Entry& e : items_) {
    const QRect placed = Place(e.base, e.anchor, base_, rect.size()).translated(rect.topLeft());
    if (QWidget* w = e.item->widget())
      w->setGeometry(placed);
    else
      e.item->setGeometry(placed);
  }
}

}  // namespace corvane
