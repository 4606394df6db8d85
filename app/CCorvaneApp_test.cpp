// Start-up, the ways the program ends, and command routing, offscreen.
#include "app/CCorvaneApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include "app/AppTestSupport.h"
#include "app/CAboutDlg.h"
#include "app/CCorvaneDoc.h"
#include "app/ProvisioningAdvice.h"
#include "platform/qt/DialerTranslations.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/ResourceIds.h"

namespace corvane {
namespace {

using testing::TestDevice;
using testing::WritePhonebookFiles;

// Registry key under which the exit test looks for the value City, as evidence that the
// preferences reached the store.
constexpr const char* kMainKey = "software\\Nomra\\NomraDialer\\userpref.ini\\Main";

// Qt's list of top-level widgets also holds hidden ones, so they are filtered out; an empty result
// means that nothing at all is on screen, not merely that the application has no frame.
std::vector<QWidget*> ShownTopLevels() {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown.push_back(w);
  return shown;
}

TEST(CCorvaneAppStartUp, WithNoSettingsStoresShowsTheFrameAndCaptionsLaterMessages) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  CCorvaneApp app;
  // Needed before InitInstance: without a factory OnCreate has no view to install and returns -1,
  // and start-up fails.
  app.SetViewFactory(testing::MakeBlankView);
  EXPECT_EQ(AfxGetCorvaneApp(), &app);
  // Attach must precede InitInstance, because it constructs the settings and bookmark records that
  // start-up and the accessors dereference.
  app.Attach(device.Services());
  ASSERT_TRUE(app.InitInstance());

  CMainFrame* frame = app.GetMainWnd();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "NomraConnect PDA");
  EXPECT_NE(WindowHandleOf(frame), 0u);
  EXPECT_NE(dynamic_cast<testing::BlankView*>(frame->View()), nullptr);
  EXPECT_NE(app.GetDocument(), nullptr);
  EXPECT_TRUE(device.messages.shown.empty());
  EXPECT_EQ(device.waitCursor.begun, 1);
  EXPECT_EQ(device.waitCursor.Count(), 0);
  // The records are loaded: defaults, the one access point, the macros.
  EXPECT_EQ(app.GetUserPreferences().location.fromCountryCode, "US");
  EXPECT_EQ(app.GetPhonebook().Pops().size(), 1u);
  EXPECT_GT(app.GetMacroTable().Count(), 0u);
  EXPECT_TRUE(app.GetLineDevices().empty());

  // Sent after start-up, so it carries the display name that InitInstance set. The next test
  // covers a message sent before that step.
  device.messages.Show("later");
  EXPECT_EQ(device.messages.shown.back().caption, "NomraConnect PDA");
  EXPECT_EQ(app.ExitInstance(), 0);
  // ExitInstance deletes the frame, and the application's QPointer to it turns null by itself.
  EXPECT_EQ(app.GetMainWnd(), nullptr);
}

TEST(CCorvaneAppStartUp, AMessageOfTheDeviceEnumerationCarriesTheDefaultCaption) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  // InitInstance enumerates the devices before it calls SetDisplayName, so the failure is reported
  // under the default caption "corvane". Moving the enumeration after that call would change the
  // caption expected below.
  device.telephony.lines = {{.name = "Hayes Compatible on COM1:", .failCaps = true}};  // its caps cannot be read
  CCorvaneApp app;
  app.SetViewFactory(testing::MakeBlankView);
  app.Attach(device.Services());
  ASSERT_TRUE(app.InitInstance());  // start-up goes on
  ASSERT_EQ(device.messages.shown.size(), 1u);
  EXPECT_EQ(device.messages.shown[0].caption, "corvane");
  EXPECT_EQ(device.messages.shown[0].text, "ERROR: Could not get device properties");
  EXPECT_NE(app.GetMainWnd(), nullptr);
  app.ExitInstance();
}

// The request to sync stands only when the profile names an address to sync
// from; without one the message says how to provision the device instead.
TEST(CCorvaneAppStartUp, AMissingFileEndsItWithOneMessageAndNoWindow) {
  struct Case {
    const char* name;
    bool pops, countries, address;
    const char* message;  // null: NoPhonebookAddressMessage of the device
  };
  // The first two cases differ in the address alone, which is what selects the message for a
  // missing cepbook.txt. The third has no address either, yet expects the country file's own
  // message.
  const Case cases[] = {
      {"no cepbook.txt", false, true, true, "POP database is empty; Please sync the phonebook."},
      {"no cepbook.txt, no phonebook address", false, true, false, nullptr},
      {"no cecountry.txt", true, false, false, "Unable to open country file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevice device;
    WritePhonebookFiles(device.dir, c.pops, c.countries);
    // The address has to be in the hive before InitInstance, which loads the settings and then
    // passes on whether the list of phonebook addresses is empty.
    if (c.address)
      device.hive->SetValue("software\\Nomra\\NomraDialer\\config.ini\\Profile", "PhonebookURL1",
                            RegValue::String("https://phonebook.example.net/phonebook"));
    CCorvaneApp app;
    app.SetViewFactory(testing::MakeBlankView);
    app.Attach(device.Services());
    EXPECT_FALSE(app.InitInstance());
    // The provisioning text depends on the device's root, a new temporary folder for each case, so
    // it is computed here instead of being written in the table.
    const std::string expected = c.message ? c.message : NoPhonebookAddressMessage(DeviceRoot(device.dir.path()));
    EXPECT_EQ(device.messages.Texts(), std::vector<std::string>{expected});
    // The phonebook is loaded after the display name is set, unlike the device enumeration, so
    // this message has the program's caption.
    EXPECT_EQ(device.messages.shown[0].caption, "NomraConnect PDA");
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    EXPECT_TRUE(ShownTopLevels().empty());
    // Must also work after a failed start: the frame and document pointers are still null, and
    // deleting them does nothing.
    EXPECT_EQ(app.ExitInstance(), 0);
  }
}

TEST(CCorvaneAppExit, OnlyTheMainFormsPathWritesThePreferences) {
  enum class Path { FrameExit, CloseBox, SavePreferences };
  struct Case {
    const char* name;
    Path path;
    bool written;
    std::vector<int> ended;
  };
  const Case cases[] = {
      {"Options > Exit without a view taking it", Path::FrameExit, false, {0}},
      {"the close box", Path::CloseBox, false, {}},
      {"the main form's exit path", Path::SavePreferences, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevice device;
    WritePhonebookFiles(device.dir);
    CCorvaneApp app;
    app.SetViewFactory(testing::MakeBlankView);
    app.Attach(device.Services());
    ASSERT_TRUE(app.InitInstance());
    // Changes the record in memory alone; City appears in the hive only if the path under test
    // writes the preferences.
    app.GetUserPreferences().city = "Boston";
    QPointer<CMainFrame> frame = app.GetMainWnd();
    switch (c.path) {
      case Path::FrameExit:
        // Triggering the action runs RouteCommand; as the view does not take Exit, the frame's own
        // handler calls EndProcess(0).
        frame->CommandAction(ID_APP_EXIT)->trigger();
        break;
      case Path::CloseBox: {
        auto* box = qobject_cast<QAbstractButton*>(FindControl(frame, ID_CLOSE_BOX));
        ASSERT_NE(box, nullptr);
        box->click();
        // The frame deletes itself on close, but through a deferred delete. No event loop runs
        // here, so the event is delivered by hand; without this the frame and its document would
        // still exist at the checks below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull());
        EXPECT_EQ(app.GetDocument(), nullptr);
        break;
      }
      case Path::SavePreferences:
        app.SavePreferences();
        break;
    }
    EXPECT_EQ(device.endedWith, c.ended);
    EXPECT_EQ(device.hive->QueryValue(kMainKey, "City").has_value(), c.written);
    // After the Exit path the application's destructor leaves the windows alone, so the frame has
    // to be destroyed here, while the application it refers to is still alive.
    app.ExitInstance();
  }
}

TEST(CCorvaneAppExit, DestroyingTheApplicationLetsTheBookmarkStoreSave) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  {
    CCorvaneApp app;
    app.SetViewFactory(testing::MakeBlankView);
    app.Attach(device.Services());
    ASSERT_TRUE(app.InitInstance());
    auto bookmark = std::make_unique<Bookmark>();
    bookmark->name = "Home";
    bookmark->popId = "P1";
    bookmark->dialString = "5550100";
    ASSERT_EQ(app.GetBookmarks().Add(bookmark, false), 0);
    app.GetMainWnd()->CommandAction(ID_APP_EXIT)->trigger();  // ends at once, the store unsaved
    // Ending the process does not itself write the bookmarks; the new entry is still in memory.
    EXPECT_EQ(device.dir.Read("bookmark.ini"), "");
    app.ExitInstance();  // the fake exit leaves the windows to the test
  }
  // Checked after the inner scope, since it is the destruction of the application's bookmark store
  // that writes the file. The entry's name, access point and dial string are joined by bars.
  EXPECT_NE(device.dir.Read("bookmark.ini").find("Home|P1|5550100"), std::string::npos);
  EXPECT_EQ(AfxGetCorvaneApp(), nullptr);
}

TEST(CCorvaneAppExit, ClosingTheFrameWhileTheAboutBoxRunsTakesTheBoxWithIt) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  CCorvaneApp app;
  app.SetViewFactory(testing::MakeBlankView);
  app.Attach(device.Services());
  ASSERT_TRUE(app.InitInstance());
  QPointer<CMainFrame> frame = app.GetMainWnd();
  // Queued before the box opens, because OnAppAbout blocks; the timer fires inside the box's own
  // event loop. The box is the frame's child, so deleting the frame deletes it too, and
  // OnAppAbout's QPointer keeps it from being deleted twice.
  QTimer::singleShot(0, [frame] { frame->close(); });
  app.OnAppAbout();  // returns once the box has gone with the frame
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  app.ExitInstance();
}

// A view that takes Exit itself, as the main form does.
class ExitTakingView : public QWidget, public CommandTarget {
 public:
  using QWidget::QWidget;
  // Records every command offered, including those it refuses, so the list shows how far routing
  // went and not just what was handled.
  bool OnCommand(int id) override {
    taken.push_back(id);
    return id == ID_APP_EXIT;
  }
  // False settles the matter at the view; nullopt passes the question on to the application.
  std::optional<bool> CommandEnabled(int id) override {
    if (id == ID_BOOKMARKS_ADD) return false;
    return std::nullopt;
  }
  std::vector<int> taken;
};

TEST(CMainFrameCommands, GoToTheViewFirstThenTheFrameThenTheApplication) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  CCorvaneApp app;
  app.Attach(device.Services());
  ExitTakingView* view = nullptr;
  // The factory runs during InitInstance, and the assignment hands the test a pointer to the view
  // it made. The frame owns the view, so the pointer must not be used after ExitInstance.
  app.SetViewFactory([&view](CCorvaneDoc&, QWidget* parent) { return view = new ExitTakingView(parent); });
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.GetMainWnd();

  EXPECT_TRUE(frame->RouteCommand(ID_APP_EXIT));
  EXPECT_TRUE(device.endedWith.empty());  // the view took it
  // RouteCommand stops at the availability check, before any handler is called, which is why this
  // id is missing from the view's list at the end.
  EXPECT_FALSE(frame->RouteCommand(ID_BOOKMARKS_ADD));  // not available now
  EXPECT_FALSE(frame->RouteCommand(ID_OPTIONS_DEVICE));  // no one takes it

  // About reaches the application, which runs the About box modally.
  QStringList texts;
  QString caption;
  // Must be queued before the command is routed: RouteCommand does not return until the box
  // closes. The texts are collected while it is open, and the click on OK is what ends the wait.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* about = qobject_cast<CAboutDlg*>(w);
      if (!about || !about->isVisible()) continue;
      caption = about->windowTitle();
      for (int id : {IDC_ABOUT_NAME, IDC_ABOUT_VERSION, IDC_ABOUT_LINE})
        texts << qobject_cast<QLabel*>(FindControl(about, id))->text();
      auto* ok = qobject_cast<QPushButton*>(FindControl(about, IDOK));
      EXPECT_TRUE(ok->isDefault());
      ok->click();
    }
  });
  EXPECT_TRUE(frame->RouteCommand(ID_APP_ABOUT));
  EXPECT_EQ(caption, "NomraConnect PDA");
  EXPECT_EQ(texts, (QStringList{"NomraConnect PDA", "1.00 [Build 013]", CAboutDlg::kLine}));
  EXPECT_EQ(view->taken, (std::vector<int>{ID_APP_EXIT, ID_OPTIONS_DEVICE, ID_APP_ABOUT}));
  app.ExitInstance();
}

// On the emulated handheld the About box says so on a line of its own; the
// template's three texts stay as they are.
TEST(CAboutDlgLines, TheEmulatedHandheldAddsALine) {
  // Both values are tried so that the extra control is shown to be absent on a real device, not
  // just present on the emulated one.
  for (bool emulated : {false, true}) {
    CAboutDlg about(nullptr, emulated);
    QWidget* line = FindControl(&about, IDC_ABOUT_EMULATED);
    EXPECT_EQ(line != nullptr, emulated);
    if (line) {
      EXPECT_EQ(qobject_cast<QLabel*>(line)->text(), CAboutDlg::kEmulatedLine);
    }
    EXPECT_EQ(qobject_cast<QLabel*>(FindControl(&about, IDC_ABOUT_LINE))->text(), CAboutDlg::kLine);
  }
}

// In every language the first start shows the three menus whole, however
// wide their titles are beside the form.
TEST(CMainFrameCommands, EveryMenuTitleIsShownAtTheFirstStartInEveryLanguage) {
  // The empty entry stands for the built-in English texts, with no translator installed.
  for (const char* language : {"", "de", "fr", "es", "ja"}) {
    if (*language) {
      ASSERT_EQ(InstallTranslations(*qApp, {QString::fromLatin1(language)}, QStringLiteral(CORVANE_TRANSLATIONS_DIR)),
                QString::fromLatin1(language));
    }
    {
      // A new device has no stored window placement, so the width measured is the one OnCreate
      // chose: the form's, or the menu bar's if that is wider.
      TestDevice device;
      WritePhonebookFiles(device.dir);
      CCorvaneApp app;
      app.SetViewFactory(testing::MakeBlankView);
      app.Attach(device.Services());
      ASSERT_TRUE(app.InitInstance());
      CMainFrame* frame = app.GetMainWnd();
      QApplication::sendPostedEvents();
      EXPECT_GE(frame->width(), frame->menuBar()->sizeHint().width()) << language;
      // Qt's menu bar shows this button when its titles do not fit. It is looked up by Qt's
      // internal object name and may not exist, which counts as a pass.
      auto* extension = frame->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
      EXPECT_TRUE(extension == nullptr || !extension->isVisible()) << language;
      frame->close();
    }
    // Translators belong to the one QApplication shared by the tests, so they are removed before
    // the next language and before later tests that expect English.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
    SetTextTranslation(nullptr);
  }
}

TEST(CMainFrameCommands, TheCommandBarShowsThreeMenusAndACloseBox) {
  TestDevice device;
  WritePhonebookFiles(device.dir);
  CCorvaneApp app;
  app.SetViewFactory(testing::MakeBlankView);
  app.Attach(device.Services());
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.GetMainWnd();
  QStringList menus;
  std::vector<std::pair<QString, int>> items;
  // Takes its argument by value because remove changes the string in place; the actions keep their
  // mnemonic marks, which are checked separately.
  auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
  for (QAction* top : frame->menuBar()->actions()) {
    menus << plain(top->text());
    EXPECT_TRUE(top->text().contains(QLatin1Char('&'))) << top->text().toStdString();
    for (QAction* a : top->menu()->actions()) {
      items.emplace_back(plain(a->text()), CommandId(a));
      EXPECT_TRUE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
    }
  }
  EXPECT_EQ(menus, (QStringList{"Options", "Bookmarks", "Help"}));
  EXPECT_EQ(frame->CommandAction(ID_APP_EXIT)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(frame->CommandAction(ID_APP_ABOUT)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_FALSE(frame->windowIcon().isNull());
  // The close box is the pointer's: Tab never stops on it.
  EXPECT_EQ(FindControl(frame, ID_CLOSE_BOX)->focusPolicy(), Qt::NoFocus);
  // The items of the three menus in one flat list, in menu order. The ids are plain numbers, so a
  // changed constant in the resource ids fails here.
  const std::vector<std::pair<QString, int>> expected = {
      {"Exit", 32782}, {"Device", 32784}, {"User Info", 32778}, {"Connection...", 32790},
      {"Add", 32772},  {"Select", 32773}, {"About", 57664}};
  EXPECT_EQ(items, expected);
  EXPECT_NE(FindControl(frame, ID_CLOSE_BOX), nullptr);
  const std::array<QString, 7> tips = {"", "", "Help", "", "", "", "About"};
  EXPECT_EQ(frame->ToolTipTexts(), tips);
  // The command bar gets the seven texts without the first, so "Help" moves from index 2 to 1 and
  // "About" from 6 to 5.
  EXPECT_EQ(frame->CommandBarToolTips(), (QStringList{"", "Help", "", "", "", "About"}));
  app.ExitInstance();
}

}  // namespace
}  // namespace corvane
