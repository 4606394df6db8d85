/*
 * Gives the empty view its window class and a minimum size scaled from dialog units by its font.
 */
#include "app/CEmptyView.h"

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"

namespace corvane {

CEmptyView::CEmptyView(CCorvaneDoc& document, QWidget* parent) : QWidget(parent), document_(document) {
  SetWindowClass(this, "CCorvaneView");
  DialogUnits units(font());
  setMinimumSize(units.Size(kWidthUnits, kHeightUnits));
}

}  // namespace corvane
