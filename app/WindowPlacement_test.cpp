/*
 * Checks the placement text by itself, then whole application runs against a test device. The
 * start-to-start test ends one application in several ways, reads the registry value it left, and
 * starts a second application on the same device. The last test plants an unreachable placement
 * before the start and checks where the window lands.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "app/AppTestSupport.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/ResourceIds.h"

namespace corvane {
namespace {

using testing::TestDevice;
using testing::WritePhonebookFiles;

TEST(WindowPlacementText, ReadsWhatItWritesAndNothingElse) {
  const WindowPlacement normal{QRect(10, -20, 640, 480), false};
  const WindowPlacement maximized{QRect(0, 0, 300, 200), true};
  EXPECT_EQ(normal.Text(), "10,-20,640,480");
  EXPECT_EQ(maximized.Text(), "0,0,300,200,maximized");
  EXPECT_EQ(WindowPlacement::Parse(normal.Text()), normal);
  EXPECT_EQ(WindowPlacement::Parse(maximized.Text()), maximized);
  // Each text breaks one rule: too few numbers, something other than the exact suffix after the
  // fourth, a size that is not positive, or a first field that is no number.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,", "1,2,3,4,max", "1,2,0,4", "1,2,3,-4", "a,2,3,4", "1,2,3,4 "})
    EXPECT_EQ(WindowPlacement::Parse(bad), std::nullopt) << bad;
}

// A start gets the size and place the last run's window had, whichever way
// that run ended; a maximised window comes back maximised.
TEST(WindowPlacementOfTheMainWindow, IsKeptBetweenStarts) {
  enum class End { MenuExit, CloseBox, FormExit };
  struct Case {
    const char* name;
    End end;
    bool maximize;
  };
  const Case cases[] = {
      {"Options > Exit", End::MenuExit, false},
      {"the close box", End::CloseBox, false},
      {"the main form's exit path", End::FormExit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevice device;
    WritePhonebookFiles(device.dir);
    const QRect wanted(40, 30, 500, 400);
    {
      CCorvaneApp app;
      app.SetViewFactory(testing::MakeBlankView);
      app.Attach(device.Services());
      ASSERT_TRUE(app.InitInstance());
      CMainFrame* frame = app.GetMainWnd();
      frame->move(wanted.topLeft());
      frame->resize(wanted.size());
      // Maximising comes after the move and resize, so `wanted` becomes the normal placement and
      // the same rectangle is expected in every case.
      if (c.maximize) frame->showMaximized();
      QApplication::processEvents();
      switch (c.end) {
        case End::MenuExit: frame->CommandAction(ID_APP_EXIT)->trigger(); break;
        case End::CloseBox:
          qobject_cast<QAbstractButton*>(FindControl(frame, ID_CLOSE_BOX))->click();
          // A deletion asked for with deleteLater waits for an event loop, and none runs here;
          // this carries it out before ExitInstance.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          break;
        case End::FormExit: app.EndProcess(0); break;
      }
      app.ExitInstance();
    }
    const auto stored = device.hive->QueryValue(kWindowPlacementKey, kWindowPlacementValue);
    ASSERT_TRUE(stored.has_value());
    // A value that is not a string becomes an empty text, which Parse refuses, so the assertion
    // below reports it.
    const auto placement = WindowPlacement::Parse(stored->AsString().value_or(""));
    ASSERT_TRUE(placement.has_value()) << stored->AsString().value_or("");
    EXPECT_EQ(placement->rect, wanted);
    EXPECT_EQ(placement->maximized, c.maximize);

    // The first application is destroyed by now; the second gets the same device, so its placement
    // comes from the hive.
    CCorvaneApp again;
    again.SetViewFactory(testing::MakeBlankView);
    again.Attach(device.Services());
    ASSERT_TRUE(again.InitInstance());
    CMainFrame* frame = again.GetMainWnd();
    EXPECT_EQ(frame->isMaximized(), c.maximize);
    const QRect normal = c.maximize ? frame->normalGeometry() : frame->geometry();
    EXPECT_EQ(normal.size(), wanted.size());
    // The position is compared just for a normal window, since a maximised one sits where the
    // window manager puts it.
    if (!c.maximize) {
      EXPECT_EQ(frame->pos(), wanted.topLeft());
    }
    again.ExitInstance();
  }
}

// A stored placement larger than the screen, or off every screen, still
// gives a window the user can reach.
TEST(WindowPlacementOfTheMainWindow, StaysOnTheScreen) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // In a room 800 pixels wide starting at 0, right() is 799, so the stored window starts at x 1299
  // and is 1600 wide.
  device.hive->SetValue(kWindowPlacementKey, kWindowPlacementValue,
                        RegValue::String(WindowPlacement{QRect(room.right() + 500, 10, room.width() * 2, 300)}.Text()));
  CCorvaneApp app;
  app.SetViewFactory(testing::MakeBlankView);
  app.Attach(device.Services());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.GetMainWnd();
  EXPECT_LE(frame->width(), room.width());
  EXPECT_TRUE(room.contains(frame->pos())) << frame->pos().x();
  app.ExitInstance();
}

}  // namespace
}  // namespace corvane
