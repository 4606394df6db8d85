#pragma once

#include <QIcon>

#include "connection/TrayState.h"

namespace corvane {

// The shipped program icon (packaging/corvane.svg, built into the program).
inline constexpr const char* kShippedIconPath = ":/corvane/corvane.svg";

// The program's icon: "corvane" of the installed icon theme, else the
// shipped one.
QIcon ProgramIcon();

// The tray's icon of a connection state: the theme's network icon of that
// state, else the program icon with a badge of the state's colour (grey,
// amber, green).
QIcon TrayStateIcon(TrayState state);

}  // namespace corvane
