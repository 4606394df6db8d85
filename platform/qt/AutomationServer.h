#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/AutomationProtocol.h"

class QSocketNotifier;
class QTimer;
class QWidget;

namespace corvane {

// Serves `corvane-ctl ui` for this process on <runtime folder>/automation-<pid>
// (same user only). Every verb acts through the paths of a user's input: a
// click is a button click, typed text arrives as key events through the
// control's event filters, a choice emits the combo box's activation, and so
// on. A verb answers once its action is done, so that what the client reads
// next sees the action's effects; an action that opens a modal window is
// answered as soon as that window's loop runs, so that the client never
// waits on a modal loop (it is served from inside that loop meanwhile).
// CLASS names a shown window, or a child window with a class of its own
// (the frame's form view).
class AutomationServer final : public QObject {
  Q_OBJECT
 public:
  explicit AutomationServer(QObject* parent = nullptr);
  ~AutomationServer() override;

  // Starts listening; false with a reason when it cannot.
  bool Start(std::string* error);
  // Starts a server owned by the application when CORVANE_AUTOMATION=1;
  // nullptr otherwise or when it cannot start (a line on stderr).
  static AutomationServer* StartIfRequested();

  // One request, as the socket would run it. `after` receives the action
  // that the answer waits for (empty when there is none). Waits come back
  // with exit code -1 and are finished by the server.
  AutomationReply Handle(const std::vector<std::string>& words, std::function<void()>& after);

  // The shown windows, top first, as the tree verb prints them.
  static std::vector<QWidget*> ShownWindows();
  static QString WindowClassOf(QWidget* window);

 private:
  struct PendingWait {
    int fd;
    QString className;
    qint64 deadlineMs;
  };
  // An answer held back until its action is done.
  struct PendingAnswer {
    int fd;
    AutomationReply reply;
  };
  static void SendAnswer(PendingAnswer& answer);
  void Accept();
  void CheckWaits();
  bool eventFilter(QObject* watched, QEvent* event) override;

  int fd_ = -1;
  std::string path_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* waitTimer_ = nullptr;
  std::list<PendingWait> waits_;
  // Sent when the server goes (an action that ends the program is done too).
  std::vector<std::shared_ptr<PendingAnswer>> answers_;
};

}  // namespace corvane
