#pragma once

#include <string>
#include <string_view>

namespace corvane {

// What the tray icon shows of the connection.
enum class TrayState { Disconnected, Dialing, Connected };

// The icon's state for a call state of ConnectionController (kNotStarted
// when no call is open).
TrayState TrayStateForCallState(int callState);

// The icon's tooltip.
std::string TrayToolTip(TrayState state);

// Whether the program shows a tray icon: only where the desktop has a tray,
// and never on the offscreen platform (tests, automation without a desktop).
bool WantsTrayIcon(std::string_view platformName, bool trayAvailable);

}  // namespace corvane
