/*
 * Checks the mapping from call states to icon states, one tooltip text, and the conditions for
 * showing an icon.
 */
#include "connection/TrayState.h"

#include <gtest/gtest.h>

#include "connection/ConnectionController.h"

namespace corvane {
namespace {

using C = ConnectionController;

// The 42 exercises the default branch, which has to turn an unknown number into Disconnected.
TEST(TrayState, EveryCallStateHasItsIcon) {
  const struct {
    int callState;
    TrayState tray;
  } cases[] = {{C::kNotStarted, TrayState::Disconnected},
               {C::kDialing, TrayState::Dialing},
               {C::kVpn, TrayState::Dialing},
               {C::kConnected, TrayState::Connected},
               {C::kFailed, TrayState::Disconnected},
               {C::kTerminated, TrayState::Disconnected},
               {C::kLimit, TrayState::Disconnected},
               {C::kIdle, TrayState::Disconnected},
               {42, TrayState::Disconnected}};
  for (const auto& c : cases) EXPECT_EQ(TrayStateForCallState(c.callState), c.tray) << c.callState;
  // Holds while Tr hands back the English source text.
  EXPECT_EQ(TrayToolTip(TrayState::Connected), "Corvane: connected");
}

TEST(TrayState, NoIconWithoutATrayOrOnTheOffscreenPlatform) {
  EXPECT_TRUE(WantsTrayIcon("xcb", true));
  EXPECT_TRUE(WantsTrayIcon("wayland", true));
  EXPECT_FALSE(WantsTrayIcon("xcb", false));
  // The platform name overrides an available tray.
  EXPECT_FALSE(WantsTrayIcon("offscreen", true));
}

}  // namespace
}  // namespace corvane
