/*
 * Checks which pictures stand for the program and the call states, with and without a matching
 * icon theme, and which menu actions each call state enables. The theme tests share a fixture that
 * points Qt's process-wide icon lookup at a temporary directory, where MakeTheme can write a small
 * theme. The menu test needs no theme and works on the tray object's actions directly.
 */
#include "ui/ConnectionTrayIcon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>

#include "connection/ConnectionController.h"
#include "testing/TempDir.h"
#include "ui/ProgramIcons.h"

namespace corvane {
namespace {

// An icon theme of its own for a test; the process's theme comes back after.
class IconThemeTest : public ::testing::Test {
 protected:
  // The old settings are read before they are replaced, since TearDown has nothing else to restore
  // them from. With the temporary directory as the only search path, themes installed on the
  // machine do not decide the result.
  void SetUp() override {
    paths_ = QIcon::themeSearchPaths();
    theme_ = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(dir_.path().string())});
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(theme_);
  }
  // A theme "travel" with 16-pixel PNG icons of these names.
  void MakeTheme(std::initializer_list<const char*> names) {
    // The index lists the directory the icons are written to below; an icon outside the listed
    // directories would not be found. The theme is selected last, when its files are complete.
    dir_.Write("travel/index.theme",
               "[Icon Theme]\nName=travel\nDirectories=16x16/status\n\n[16x16/status]\nSize=16\nType=Fixed\n");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The size is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    for (const char* name : names)
      dir_.Write(std::string("travel/16x16/status/") + name + ".png", std::string_view(png.constData(), png.size()));
    QIcon::setThemeName(QStringLiteral("travel"));
  }

  testing::TempDir dir_;
  QStringList paths_;
  QString theme_;
};

TEST_F(IconThemeTest, WithoutAThemeTheShippedIconStandsInAndTheStatesDiffer) {
  // No directory of this name exists, so the lookup fails and the fallback pictures are used.
  QIcon::setThemeName(QStringLiteral("no-such-theme"));
  EXPECT_FALSE(ProgramIcon().isNull());
  const QImage off = TrayStateIcon(TrayState::Disconnected).pixmap(32, 32).toImage();
  const QImage dialing = TrayStateIcon(TrayState::Dialing).pixmap(32, 32).toImage();
  const QImage on = TrayStateIcon(TrayState::Connected).pixmap(32, 32).toImage();
  EXPECT_FALSE(off.isNull());
  // All three pairs are compared, because two states that each differ from a third could still
  // look alike.
  EXPECT_NE(off, dialing);
  EXPECT_NE(dialing, on);
  EXPECT_NE(off, on);
}

TEST_F(IconThemeTest, TheThemesIconsComeFirst) {
  MakeTheme({"corvane", "network-offline", "network-transmit-symbolic", "network-transmit-receive"});
  // name() gives the theme name an icon was loaded under, which tells a themed icon from a drawn
  // or shipped one. Dialing is offered only under a symbolic name here, so that form has to be
  // accepted too.
  EXPECT_EQ(ProgramIcon().name(), "corvane");
  EXPECT_EQ(TrayStateIcon(TrayState::Disconnected).name(), "network-offline");
  EXPECT_EQ(TrayStateIcon(TrayState::Dialing).name(), "network-transmit-symbolic");
  EXPECT_EQ(TrayStateIcon(TrayState::Connected).name(), "network-transmit-receive");
}

// Connect and Quit while no call is open, Disconnect during one; Show always.
TEST(ConnectionTrayIconMenu, OffersWhatTheCallAllows) {
  ConnectionTrayIcon tray;
  QStringList texts;
  for (QAction* a : tray.Icon()->contextMenu()->actions())
    if (!a->isSeparator()) texts << a->text();
  // Compares the order as well as the texts, with the ampersands that mark the shortcut keys.
  EXPECT_EQ(texts, (QStringList{"&Connect", "&Disconnect", "&Show", "&Quit"}));
  using C = ConnectionController;
  struct Case {
    int state;
    bool inCall;
  };
  // One object goes through the states in turn, so the last case shows that the end of a call
  // undoes what the connected state set.
  for (Case c : {Case{C::kNotStarted, false}, Case{C::kConnected, true}, Case{C::kTerminated, false}}) {
    tray.SetCallState(c.state);
    SCOPED_TRACE(c.state);
    EXPECT_EQ(tray.ConnectAction()->isEnabled(), !c.inCall);
    EXPECT_EQ(tray.DisconnectAction()->isEnabled(), c.inCall);
    EXPECT_EQ(tray.QuitAction()->isEnabled(), !c.inCall);
    EXPECT_TRUE(tray.ShowAction()->isEnabled());
    EXPECT_FALSE(tray.Icon()->icon().isNull());
  }
}

}  // namespace
}  // namespace corvane
