#pragma once

#include <QObject>
#include <functional>

class QAction;
class QSystemTrayIcon;

namespace corvane {

// The tray icon of the connection's state (disconnected, dialing,
// connected): the icon theme's network icon of the state, else the program
// icon with a badge of its colour. Its menu: Connect presses the main form's
// Connect; Disconnect asks the open Connection Status dialog to end its call
// as its own button does; Show (also a left click on the icon) brings the
// program's window forward; Quit closes the main window as its close box does
// (not during a call). Create it only where Wanted says so.
class ConnectionTrayIcon final : public QObject {
  Q_OBJECT
 public:
  explicit ConnectionTrayIcon(QObject* parent = nullptr);
  ~ConnectionTrayIcon() override;

  // Whether this desktop gets an icon (a tray, not the offscreen platform).
  static bool Wanted();

  // A call state of ConnectionController.
  void SetCallState(int callState);

  QSystemTrayIcon* Icon() const { return icon_; }
  QAction* ConnectAction() const { return connect_; }
  QAction* DisconnectAction() const { return disconnect_; }
  QAction* ShowAction() const { return show_; }
  QAction* QuitAction() const { return quit_; }

 private:
  QSystemTrayIcon* icon_;
  QAction* connect_;
  QAction* disconnect_;
  QAction* show_;
  QAction* quit_;
};

}  // namespace corvane
