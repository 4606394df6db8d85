#pragma once

#include <QWidget>

#include "platform/window/CommandTarget.h"

namespace corvane {

class CCorvaneDoc;

// The form view the frame shows until the main form takes its place
// (CCorvaneApp::SetViewFactory): empty, 134 x 148 dialog units (about a
// handheld screen), window class "CCorvaneView"; it takes no commands.
class CEmptyView : public QWidget, public CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kWidthUnits = 134;
  static constexpr int kHeightUnits = 148;

  CEmptyView(CCorvaneDoc& document, QWidget* parent);
  bool OnCommand(int commandId) override { return false; }
  CCorvaneDoc& GetDocument() { return document_; }

 private:
  CCorvaneDoc& document_;
};

}  // namespace corvane
