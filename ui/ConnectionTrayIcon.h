#pragma once

#include <QObject>
#include <functional>

class QAction;
class QSystemTrayIcon;

namespace corvane {

// The tray icon of the connection's state (disconnected, dialing,
// connected) with Disconnect and Show. Create it only where WantsTrayIcon
// says so. Disconnect asks the open Connection Status dialog to end its call
// as its own button does; Show brings the program's window forward.
class ConnectionTrayIcon final : public QObject {
  Q_OBJECT
 public:
  explicit ConnectionTrayIcon(QObject* parent = nullptr);
  ~ConnectionTrayIcon() override;

  // Whether this desktop gets an icon (a tray, not the offscreen platform).
  static bool Wanted();

  // A call state of ConnectionController.
  void SetCallState(int callState);

 private:
  QSystemTrayIcon* icon_;
  QAction* disconnect_;
};

}  // namespace corvane
