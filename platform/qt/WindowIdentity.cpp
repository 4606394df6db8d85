/*
 * Stores class names, handles and numeric ids as dynamic properties on Qt objects, so that windows
 * and controls can be found by them without a special widget class. Getters turn a missing
 * property into an empty string, 0 or -1.
 */
#include "platform/qt/WindowIdentity.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

#include "platform/window/WindowHandles.h"

namespace corvane {
namespace {
constexpr const char* kClassProperty = "corvaneWindowClass";
constexpr const char* kHandleProperty = "corvaneWindowHandle";
constexpr const char* kControlProperty = "corvaneControlId";
constexpr const char* kCommandProperty = "corvaneCommandId";
}  // namespace

void SetWindowClass(QWidget* window, const QString& className) { window->setProperty(kClassProperty, className); }

QString WindowClass(const QWidget* window) { return window->property(kClassProperty).toString(); }

std::uint32_t AssignWindowHandle(QWidget* window) {
  if (std::uint32_t existing = WindowHandleOf(window)) return existing;
  const std::uint32_t handle = AllocateWindowHandle();
  if (handle == 0) return 0;
  window->setProperty(kHandleProperty, QVariant::fromValue<quint32>(handle));
  // The handle is captured by value because the window is already being destroyed when this runs.
  // It is connected once, since a window that has a handle returns early above.
  QObject::connect(window, &QObject::destroyed, [handle] { ReleaseWindowHandle(handle); });
  return handle;
}

std::uint32_t WindowHandleOf(const QWidget* window) {
  QVariant v = window->property(kHandleProperty);
  return v.isValid() ? v.value<quint32>() : 0;
}

void SetControlId(QWidget* control, int id, const QString& label) {
  control->setProperty(kControlProperty, id);
  if (!label.isEmpty()) {
    // The mnemonic mark and a closing colon are dropped: "&Speed:" becomes "Speed".
    QString name = label;
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    control->setAccessibleName(name.trimmed());
  }
}

int ControlId(const QWidget* control) {
  if (control == nullptr) return -1;
  QVariant v = control->property(kControlProperty);
  return v.isValid() ? v.toInt() : -1;
}

// Several controls may share an id. The first one not hidden within the window wins, and a hidden
// one is returned when there is no other. Visibility is judged relative to `window`, so this also
// works before the window is shown. The result is null when nothing matches.
QWidget* FindControl(QWidget* window, int id) {
  if (ControlId(window) == id) return window;
  const auto children = window->findChildren<QWidget*>();
  QWidget* hidden = nullptr;
  for (QWidget* w : children) {
    if (ControlId(w) != id) continue;
    if (w->isVisibleTo(window)) return w;
    if (!hidden) hidden = w;
  }
  return hidden;
}

void SetCommandId(QAction* action, int id) { action->setProperty(kCommandProperty, id); }

int CommandId(const QAction* action) {
  QVariant v = action->property(kCommandProperty);
  return v.isValid() ? v.toInt() : -1;
}

}  // namespace corvane
