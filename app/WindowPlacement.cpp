/*
 * Converts a window's placement to and from one line of text, and carries it between a live widget
 * and a registry value. Saving measures the widget, skips an empty rectangle and stores the text.
 * Restoring parses that text, fits the size to a screen, and sets the normal geometry before the
 * maximised state. Both directions depend on Text and Parse agreeing on the format.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <charconv>

#include "platform/registry/RegistryHive.h"

namespace corvane {
namespace {

constexpr std::string_view kMaximized = "maximized";

}  // namespace

std::string WindowPlacement::Text() const {
  std::string text = std::to_string(rect.x()) + "," + std::to_string(rect.y()) + "," + std::to_string(rect.width()) +
                     "," + std::to_string(rect.height());
  if (maximized) text += "," + std::string(kMaximized);
  return text;
}

std::optional<WindowPlacement> WindowPlacement::Parse(std::string_view text) {
  int numbers[4] = {};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    // A minus sign is read but a leading blank or plus is not, and a number too large for int
    // comes back as an error.
    auto [next, error] = std::from_chars(p, end, numbers[i]);
    if (error != std::errc() || next == p) return std::nullopt;
    p = next;
    if (i < 3) {
      if (p == end || *p != ',') return std::nullopt;
      ++p;
    }
  }
  WindowPlacement placement;
  if (p != end) {
    // The whole rest must match, so a lone trailing comma or blank is refused.
    if (std::string_view(p, static_cast<std::size_t>(end - p)) != "," + std::string(kMaximized)) return std::nullopt;
    placement.maximized = true;
  }
  if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
  placement.rect = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
  return placement;
}

void SaveWindowPlacement(RegistryHive& hive, const QWidget& window) {
  WindowPlacement placement;
  placement.maximized = window.isMaximized();
  if (placement.maximized) {
    // The normal geometry is the window's own area; the frame's offset from
    // it is the same as now.
    const QPoint frameOffset = window.geometry().topLeft() - window.pos();
    const QRect normal = window.normalGeometry();
    // With the frame at (40,30) and its inner area at (42,54) the offset is (2,24); a normal area
    // at (102,124) is stored as (100,100).
    placement.rect = QRect(normal.topLeft() - frameOffset, normal.size());
  } else {
    placement.rect = QRect(window.pos(), window.size());
  }
  // Parse would refuse an empty size, so the value stored earlier is kept instead.
  if (placement.rect.isEmpty()) return;
  hive.SetValue(kWindowPlacementKey, kWindowPlacementValue, RegValue::String(placement.Text()));
}

bool RestoreWindowPlacement(RegistryHive& hive, QWidget& window) {
  const std::optional<RegValue> value = hive.QueryValue(kWindowPlacementKey, kWindowPlacementValue);
  const std::optional<std::string> text = value ? value->AsString() : std::nullopt;
  const std::optional<WindowPlacement> placement = text ? WindowPlacement::Parse(*text) : std::nullopt;
  if (!placement) return false;

  QScreen* screen = QGuiApplication::screenAt(placement->rect.topLeft());
  const bool onScreen = screen != nullptr;
  if (!screen) screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  QSize size = placement->rect.size().expandedTo(window.minimumSize());
  // A stored 3000x300 in a room of 1920x1040 becomes 1920x300; the minimum size is applied last
  // and wins over the room.
  if (room.isValid()) size = size.boundedTo(room.size()).expandedTo(window.minimumSize());
  if (onScreen) window.move(placement->rect.topLeft());
  window.resize(size);
  // The window manager maximises it; the normal placement is what it
  // restores to.
  if (placement->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  return true;
}

}  // namespace corvane
