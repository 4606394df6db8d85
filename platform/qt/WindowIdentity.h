#pragma once

#include <QString>
#include <cstdint>

class QAction;
class QObject;
class QWidget;

namespace corvane {

// What automation and outside programs know of a window and its controls:
// the window's class name from the dialer's documents ("CMainFrame",
// "CAboutDlg", ...), its 32-bit handle, each control's numeric id and each
// menu command's id. Stored as properties of the Qt objects.

inline constexpr const char* kMessageBoxClass = "MessageBox";
// A label whose shown text differs from its text as given (no-break spaces
// that keep a phrase on one line) carries the given text in this property;
// the automation reports that one.
inline constexpr const char* kExactTextProperty = "corvaneExactText";

// The English word ("Yes", "No", "OK") by which automation answers a message
// box's button, whatever language the button shows.
inline constexpr const char* kAnswerProperty = "corvaneAnswer";

void SetWindowClass(QWidget* window, const QString& className);
// The class set for the window; empty when none was set.
QString WindowClass(const QWidget* window);

// Gives the window a handle unique on the device (once; later calls keep
// it), released when the window is destroyed. 0 when none is left.
std::uint32_t AssignWindowHandle(QWidget* window);
// The window's handle, 0 when it has none.
std::uint32_t WindowHandleOf(const QWidget* window);

// Binds a control to its id. A non-empty `label` becomes its accessible name
// (for controls whose label is a separate static text).
void SetControlId(QWidget* control, int id, const QString& label = {});
// The control's id, -1 when it has none.
int ControlId(const QWidget* control);
// The first control of `window` (or the window's descendants) with the id.
QWidget* FindControl(QWidget* window, int id);

void SetCommandId(QAction* action, int id);
// The action's command id, -1 when it has none.
int CommandId(const QAction* action);

}  // namespace corvane
