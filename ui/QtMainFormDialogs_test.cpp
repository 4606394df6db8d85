/*
 * Opens five of the dialogs for real, cancels each one and checks that the preferences and the
 * bookmark store are as before. A table pairs the expected window class with a call that blocks,
 * and a timer armed ahead of each call rejects the dialog from inside its own event loop.
 */
#include "ui/QtMainFormDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "connection/ConnectionTestWorld.h"
#include "phonebook/Phonebook.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/Beeper.h"
#include "settings/BookmarkStore.h"

namespace corvane {
namespace {

// Each dialog opens modally as its own window class, and its Cancel gives
// the form nothing to store.
TEST(QtMainFormDialogsTest, EachDialogRunsModallyAndCancelChangesNothing) {
  connection_testing::ConnectionWorld world;
  testing::TempDir dir;
  Phonebook phonebook;
  BookmarkStore bookmarks(dir / "bookmark.ini");
  CountingBeeper beeper;
  QtMainFormDialogs dialogs(world.context, world.user, world.devices, bookmarks, phonebook, world.root, beeper);
  const PopRecord& pop = world.ProviderPop();
  // Copied by value, because world.user is the very object the dialogs hold by reference and could
  // write to.
  const std::string userName = world.user.userName;
  const std::string device = world.user.device;
  const DialLocation location = world.user.location;

  struct Case {
    const char* windowClass;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"CConnectOptDlg", [&] { EXPECT_FALSE(dialogs.RunUserInfo(nullptr, 0, true)); }},
      {"CDeviceSelectDlg", [&] { EXPECT_EQ(dialogs.RunDeviceSelect(nullptr, "Old"), std::nullopt); }},
      {"CDialPropertiesDlg", [&] { dialogs.RunDialProperties(nullptr, &pop); }},
      {"CAddBookmarkDlg", [&] { dialogs.RunAddBookmark(nullptr, "San Jose", "5551234", pop); }},
      {"CBookmarksDlg",
       [&] {
         BookmarkStore copy(bookmarks);
         const BookmarksOutcome outcome = dialogs.RunBookmarks(nullptr, copy);
         EXPECT_FALSE(outcome.ok);
         EXPECT_TRUE(outcome.popId.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowClass);
    QString shown;
    // Must be armed before run(), which does not return until the dialog closes; the zero delay
    // fires once the modal event loop is running. If no modal widget is found, shown stays empty
    // and the comparison below fails.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      shown = WindowClass(modal);
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    c.run();
    EXPECT_EQ(shown, c.windowClass);
  }
  EXPECT_EQ(world.user.userName, userName);
  EXPECT_EQ(world.user.device, device);
  EXPECT_EQ(world.user.location, location);
  // RunAddBookmark works on this store directly, so a count of zero shows that its Cancel added
  // nothing.
  EXPECT_EQ(bookmarks.Count(), 0u);
}

}  // namespace
}  // namespace corvane
