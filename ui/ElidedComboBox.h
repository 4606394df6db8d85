#pragma once

#include <QComboBox>

namespace corvane {

// A picker whose chosen text, when it is wider than the box, is drawn
// shortened with an ellipsis rather than clipped, and then shown whole in
// the box's tooltip; its list opens at least as wide as its widest item.
// The box's text (currentText, the accessible value) is always the whole one.
class ElidedComboBox final : public QComboBox {
  Q_OBJECT
 public:
  explicit ElidedComboBox(QWidget* parent = nullptr);

  // The text as the box draws it in its present width.
  QString DrawnText() const;
  // The width the list needs to show `text` whole.
  int ListWidthFor(const QString& text) const;

  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowWholeTextAsTip();
};

}  // namespace corvane
