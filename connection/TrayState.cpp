/*
 * Turns a call state into the tray icon's state and tooltip text, and decides from the platform
 * name and the desktop's tray whether an icon is shown.
 */
#include "connection/TrayState.h"

#include "connection/ConnectionController.h"
#include "platform/system/TranslatedText.h"

namespace corvane {

TrayState TrayStateForCallState(int callState) {
  switch (callState) {
    case ConnectionController::kDialing:
    case ConnectionController::kVpn: return TrayState::Dialing;
    case ConnectionController::kConnected: return TrayState::Connected;
    // Failed, ended and idle calls land here, as does a number that is no call state.
    default: return TrayState::Disconnected;
  }
}

std::string TrayToolTip(TrayState state) {
  switch (state) {
    case TrayState::Dialing: return Tr(CORVANE_TRANSLATE_NOOP("corvane", "Corvane: dialing"));
    case TrayState::Connected: return Tr(CORVANE_TRANSLATE_NOOP("corvane", "Corvane: connected"));
    case TrayState::Disconnected: break;
  }
  return Tr(CORVANE_TRANSLATE_NOOP("corvane", "Corvane: disconnected"));
}

bool WantsTrayIcon(std::string_view platformName, bool trayAvailable) {
  return trayAvailable && platformName != "offscreen" && platformName != "minimal";
}

}  // namespace corvane
