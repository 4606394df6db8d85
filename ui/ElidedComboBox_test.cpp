#include "ui/ElidedComboBox.h"

#include <QAbstractItemView>
#include <QApplication>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A chosen name wider than its picker is drawn shortened, named whole in the
// tooltip and shown whole in the opened list; with room it is drawn whole.
TEST(ElidedComboBox, ANameTooWideIsShortenedAndShownWholeElsewhere) {
  const QString name = QStringLiteral("Massachusetts");
  ElidedComboBox box;
  box.addItems({QStringLiteral("Maine"), name});
  box.setCurrentIndex(1);
  box.resize(box.fontMetrics().horizontalAdvance(name), box.sizeHint().height());
  box.show();

  const QString drawn = box.DrawnText();
  ASSERT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
  EXPECT_TRUE(name.startsWith(drawn.chopped(1))) << drawn.toStdString();
  EXPECT_EQ(box.toolTip(), name);
  EXPECT_EQ(box.currentText(), name);

  box.showPopup();
  EXPECT_GE(box.view()->width(), box.ListWidthFor(name) - 2 * box.view()->frameWidth());
  box.hidePopup();

  box.resize(box.ListWidthFor(name) + 40, box.height());
  QApplication::sendPostedEvents();
  EXPECT_EQ(box.DrawnText(), name);
  EXPECT_EQ(box.toolTip(), QString());

  box.setCurrentIndex(0);  // a short name wants no tooltip
  box.resize(box.fontMetrics().horizontalAdvance(name), box.height());
  EXPECT_EQ(box.DrawnText(), QStringLiteral("Maine"));
  EXPECT_EQ(box.toolTip(), QString());
}

}  // namespace
}  // namespace corvane
