/*
 * Looks an icon up in the desktop's theme and falls back step by step when there is none.
 * TrayStateIcon tries the theme's names for a state, then has BadgedProgramIcon paint a picture
 * over whatever ProgramIcon finds. The steps report failure to one another by a null QIcon, so a
 * helper has to return null rather than an icon that draws nothing.
 */
#include "ui/ProgramIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <initializer_list>

namespace corvane {
namespace {

// The names stand in order of preference; the first one the theme has wins.
QIcon FirstThemeIcon(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString n = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(n)) return QIcon::fromTheme(n);
  }
  return {};
}

QIcon BadgedProgramIcon(TrayState state) {
  constexpr int kSize = 32;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QIcon program = ProgramIcon();
  if (!program.isNull()) program.paint(&p, 0, 0, kSize, kSize);
  const QColor colour = state == TrayState::Connected ? QColor(40, 160, 60)
                        : state == TrayState::Dialing ? QColor(230, 160, 20)
                                                      : QColor(140, 140, 140);
  p.setBrush(colour);
  // Half of the 2-wide pen lies outside the ellipse: the corner badge spans 17 to 31, so its
  // outline ends at 32, the pixmap's edge, and a larger one would be cut.
  p.setPen(QPen(Qt::black, 2));
  // A whole dot without a program icon to badge, a corner badge with one.
  if (program.isNull())
    p.drawEllipse(3, 3, 26, 26);
  else
    p.drawEllipse(17, 17, 14, 14);
  return QIcon(pixmap);
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon = QIcon::fromTheme(QStringLiteral("corvane"));
  if (icon.isNull()) icon = QIcon(QString::fromLatin1(kShippedIconPath));
  // An icon whose file cannot be read (no SVG support) draws nothing.
  if (icon.pixmap(32, 32).isNull()) return {};
  return icon;
}

QIcon TrayStateIcon(TrayState state) {
  QIcon icon;
  switch (state) {
    case TrayState::Connected:
      icon = FirstThemeIcon({"network-transmit-receive", "network-transmit-receive-symbolic", "network-idle"});
      break;
    case TrayState::Dialing:
      icon = FirstThemeIcon({"network-transmit", "network-transmit-symbolic", "network-wired-acquiring-symbolic"});
      break;
    case TrayState::Disconnected: icon = FirstThemeIcon({"network-offline", "network-offline-symbolic"}); break;
  }
  return icon.isNull() ? BadgedProgramIcon(state) : icon;
}

}  // namespace corvane
