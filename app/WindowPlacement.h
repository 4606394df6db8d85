#pragma once

#include <QRect>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace corvane {

class RegistryHive;

// The main window's size and position between starts, a preference of the
// dialer's own kept apart from the handheld's stores: value "Placement" of
// key kWindowPlacementKey, "X,Y,WIDTH,HEIGHT" (the frame's top-left corner
// and the window's own size, in pixels), with ",maximized" after it when the
// window was maximised (the four numbers are then its normal placement).
inline constexpr const char* kWindowPlacementKey = "software\\Corvane\\Window";
inline constexpr const char* kWindowPlacementValue = "Placement";

struct WindowPlacement {
  QRect rect;
  bool maximized = false;

  bool operator==(const WindowPlacement&) const = default;
  std::string Text() const;
  // nullopt for a text that is not a placement (or an empty size).
  static std::optional<WindowPlacement> Parse(std::string_view text);
};

// Stores where `window` (a top-level window) is.
void SaveWindowPlacement(RegistryHive& hive, const QWidget& window);
// Gives `window`, not yet shown, the stored placement: its size at most the
// available room of the screen it goes on, its position only when that lies
// on a screen, and maximised when it was. False (nothing changed) when none
// is stored or the stored one is not a placement.
bool RestoreWindowPlacement(RegistryHive& hive, QWidget& window);

}  // namespace corvane
