#include "ui/ConnectionTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include "connection/TrayState.h"
#include "ui/CConnectionStatusDlg.h"

namespace corvane {
namespace {

QIcon StateIcon(TrayState state) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = state == TrayState::Connected ? QColor(40, 160, 60)
                        : state == TrayState::Dialing ? QColor(230, 160, 20)
                                                      : QColor(140, 140, 140);
  p.setBrush(colour);
  p.setPen(QPen(Qt::black, 2));
  p.drawEllipse(3, 3, 26, 26);
  return QIcon(pixmap);
}

CConnectionStatusDlg* OpenStatusDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dlg = qobject_cast<CConnectionStatusDlg*>(w); dlg && dlg->isVisible()) return dlg;
  return nullptr;
}

}  // namespace

ConnectionTrayIcon::ConnectionTrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
  auto* menu = new QMenu;
  disconnect_ = menu->addAction(tr("Disconnect"));
  QAction* show = menu->addAction(tr("Show"));
  connect(disconnect_, &QAction::triggered, this, [] {
    if (CConnectionStatusDlg* dlg = OpenStatusDialog()) dlg->reject();
  });
  connect(show, &QAction::triggered, this, [] {
    QWidget* w = OpenStatusDialog();
    if (!w) w = QApplication::activeModalWidget();
    if (!w) {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !w) w = top;
    }
    if (!w) return;
    w->showNormal();
    w->raise();
    w->activateWindow();
  });
  icon_->setContextMenu(menu);
  SetCallState(-1);
  icon_->show();
}

ConnectionTrayIcon::~ConnectionTrayIcon() { delete icon_->contextMenu(); }

bool ConnectionTrayIcon::Wanted() {
  return WantsTrayIcon(QApplication::platformName().toStdString(), QSystemTrayIcon::isSystemTrayAvailable());
}

void ConnectionTrayIcon::SetCallState(int callState) {
  const TrayState state = TrayStateForCallState(callState);
  icon_->setIcon(StateIcon(state));
  icon_->setToolTip(QString::fromStdString(TrayToolTip(state)));
  disconnect_->setEnabled(state != TrayState::Disconnected);
}

}  // namespace corvane
