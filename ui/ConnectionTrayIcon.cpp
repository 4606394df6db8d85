/*
 * Drives the program from a tray menu without keeping pointers to its windows: the actions look
 * through the application's top-level widgets each time they are triggered, so windows may come
 * and go. SetCallState derives the icon, the tooltip and the enabled actions from one tray state,
 * so the three agree.
 */
#include "ui/ConnectionTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>

#include "ui/CConnectionStatusDlg.h"
#include "ui/CCorvaneView.h"
#include "ui/ProgramIcons.h"

namespace corvane {
namespace {

CConnectionStatusDlg* OpenStatusDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dlg = qobject_cast<CConnectionStatusDlg*>(w); dlg && dlg->isVisible()) return dlg;
  return nullptr;
}

// findChild looks only below each top-level widget, so the form is found as a descendant of its
// window, shown or hidden.
CCorvaneView* MainForm() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* view = top->findChild<CCorvaneView*>()) return view;
  return nullptr;
}

// Prefers the call's dialog, then the active modal dialog, because a modal dialog blocks input to
// the windows behind it. Next comes the first visible window, and last the main form's window even
// if hidden.
void ShowProgram() {
  QWidget* w = OpenStatusDialog();
  if (!w) w = QApplication::activeModalWidget();
  if (!w) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && !w) w = top;
  }
  if (!w) {
    if (CCorvaneView* view = MainForm()) w = view->window();
  }
  if (!w) return;
  w->showNormal();
  w->raise();
  w->activateWindow();
}

}  // namespace

ConnectionTrayIcon::ConnectionTrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
  auto* menu = new QMenu;
  connect_ = menu->addAction(tr("&Connect"));
  disconnect_ = menu->addAction(tr("&Disconnect"));
  show_ = menu->addAction(tr("&Show"));
  menu->addSeparator();
  quit_ = menu->addAction(tr("&Quit"));
  connect(connect_, &QAction::triggered, this, [] {
    CCorvaneView* view = MainForm();
    // Checked here because a modal dialog keeps the user's input from the form but would not stop
    // a click() made by code.
    if (!view || OpenStatusDialog() || QApplication::activeModalWidget()) return;
    ShowProgram();
    if (view->ConnectButton()->isEnabled()) view->ConnectButton()->click();
  });
  connect(disconnect_, &QAction::triggered, this, [] {
    if (CConnectionStatusDlg* dlg = OpenStatusDialog()) dlg->reject();
  });
  connect(show_, &QAction::triggered, this, [] { ShowProgram(); });
  connect(quit_, &QAction::triggered, this, [] {
    if (OpenStatusDialog()) return;
    if (CCorvaneView* view = MainForm()) view->window()->close();
  });
  connect(icon_, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) ShowProgram();
  });
  icon_->setContextMenu(menu);
  // Has to follow the creation of the actions, which it enables or disables, and gives the icon a
  // picture before it is shown.
  SetCallState(-1);
  icon_->show();
}

// setContextMenu takes no ownership and the menu has no parent, so it is deleted here, while
// icon_, a child of this object, still exists.
ConnectionTrayIcon::~ConnectionTrayIcon() { delete icon_->contextMenu(); }

bool ConnectionTrayIcon::Wanted() {
  return WantsTrayIcon(QApplication::platformName().toStdString(), QSystemTrayIcon::isSystemTrayAvailable());
}

void ConnectionTrayIcon::SetCallState(int callState) {
  const TrayState state = TrayStateForCallState(callState);
  icon_->setIcon(TrayStateIcon(state));
  icon_->setToolTip(QString::fromStdString(TrayToolTip(state)));
  // Dialing counts as in a call, so an attempt can be ended from the menu before it connects.
  const bool inCall = state != TrayState::Disconnected;
  disconnect_->setEnabled(inCall);
  connect_->setEnabled(!inCall);
  quit_->setEnabled(!inCall);
}

}  // namespace corvane
