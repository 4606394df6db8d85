#pragma once

#include <QString>

class QWidget;

namespace corvane {

// The width a window needs for the window manager to show `title` whole
// beside the caption's icon and buttons. The caption's font is the window
// manager's; the application's bold font is a fair measure of it.
int WindowTitleRoom(const QString& title);

// Makes `window` at least as wide as its title needs; call once its title
// is set. A window narrower than its title would have it cut ("Hayes Co...").
void KeepWindowTitleWhole(QWidget& window);

}  // namespace corvane
