#include "connection/TrayState.h"

#include "connection/ConnectionController.h"

namespace corvane {

TrayState TrayStateForCallState(int callState) {
  switch (callState) {
    case ConnectionController::kDialing:
    case ConnectionController::kVpn: return TrayState::Dialing;
    case ConnectionController::kConnected: return TrayState::Connected;
    default: return TrayState::Disconnected;
  }
}

std::string TrayToolTip(TrayState state) {
  switch (state) {
    case TrayState::Dialing: return "Corvane: dialing";
    case TrayState::Connected: return "Corvane: connected";
    case TrayState::Disconnected: break;
  }
  return "Corvane: disconnected";
}

bool WantsTrayIcon(std::string_view platformName, bool trayAvailable) {
  return trayAvailable && platformName != "offscreen" && platformName != "minimal";
}

}  // namespace corvane
