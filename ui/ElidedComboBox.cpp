#include "ui/ElidedComboBox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace corvane {
namespace {

// The room the style gives the label inside the edit field (one pixel each
// side, as the common style draws it).
constexpr int kLabelInset = 2;

}  // namespace

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentTextChanged, this, [this] { ShowWholeTextAsTip(); });
}

QString ElidedComboBox::DrawnText() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  int room = field.width() - kLabelInset;
  if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
  return fontMetrics().elidedText(option.currentText, Qt::ElideRight, qMax(0, room));
}

int ElidedComboBox::ListWidthFor(const QString& text) const {
  QAbstractItemView* list = view();
  const int frame = 2 * list->frameWidth() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
  // Room for the item's own margins and, when the list scrolls, its bar.
  const int scroll = count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
  return list->fontMetrics().horizontalAdvance(text) + frame + scroll + 4 * kLabelInset;
}

void ElidedComboBox::showPopup() {
  int widest = width();
  for (int i = 0; i < count(); ++i) widest = qMax(widest, ListWidthFor(itemText(i)));
  view()->setMinimumWidth(widest);
  QComboBox::showPopup();
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
  if (isEditable()) {
    QComboBox::paintEvent(nullptr);
    return;
  }
  // QComboBox's own drawing, with the label's text shortened to its room.
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  option.currentText = DrawnText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidedComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  ShowWholeTextAsTip();
}

void ElidedComboBox::ShowWholeTextAsTip() {
  const QString drawn = DrawnText();
  setToolTip(drawn == currentText() ? QString() : currentText());
}

}  // namespace corvane
