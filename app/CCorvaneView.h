#pragma once

#include <QWidget>

#include "platform/window/CommandTarget.h"

namespace corvane {

class CCorvaneDoc;

// The frame's form view: 134 x 148 dialog units, about a handheld screen.
// Empty until the main form fills it; it takes no commands yet.
class CCorvaneView : public QWidget, public CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kWidthUnits = 134;
  static constexpr int kHeightUnits = 148;

  CCorvaneView(CCorvaneDoc& document, QWidget* parent);
  bool OnCommand(int commandId) override { return false; }
  CCorvaneDoc& GetDocument() { return document_; }

 private:
  CCorvaneDoc& document_;
};

}  // namespace corvane
