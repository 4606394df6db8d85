// The automation verbs against a small dialog, through the socket as
// corvane-ctl uses it: the requests run on a client thread while the GUI
// thread serves them (also from inside a modal message box's loop).
#include "platform/qt/AutomationServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>
#include <future>

#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/LocalSockets.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

// One turn of the event loop, waiting up to 20 ms for its next event.
void ServeATurn() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20); }

// Lets only digits and editing keys through, beeping at the rest.
class DigitsOnly : public QObject {
 public:
  using QObject::QObject;
  // Keys swallowed so far; typing "2a1x2" leaves it at 2, for the "a" and the "x".
  int refused = 0;

 protected:
  // Returning true ends the key press here, so the edit never sees it. Keys without text and keys
  // whose text starts with a digit pass on.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->text().isEmpty() || k->text()[0].isDigit()) return false;
    ++refused;
    return true;
  }
};

// Holds a control for each kind of verb under a fixed id, and records the signals that reach it,
// so that a test can tell an action that went through the widget from one that only changed its
// state. The members are public for the tests to read.
class TestDialog : public QDialog {
 public:
  explicit TestDialog(MessageBoxService& boxes) {
    SetWindowClass(this, "CTestDlg");
    AssignWindowHandle(this);
    setWindowTitle("Test Dialog");
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    // The label's trailing colon does not reach the accessible name, which the tree test expects
    // to be "Area code".
    SetControlId(edit, 1001, "Area code:");
    // The edit owns its filter, so the two go away together.
    filter = new DigitsOnly(edit);
    edit->installEventFilter(filter);
    combo = new QComboBox(this);
    combo->addItems({"United States", "Canada"});
    SetControlId(combo, 1002);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so an entry here
    // shows that the choice was made the user's way.
    connect(combo, &QComboBox::activated, this, [this](int i) { activated.push_back(i); });
    ask = new QPushButton("&Ask", this);
    SetControlId(ask, 1003);
    connect(ask, &QPushButton::clicked, this, [this, &boxes] {
      // Show returns only when the box has been answered, so the click handler stays inside the
      // box's loop until then. The service is held by reference and must outlive the dialog.
      answer = boxes.Show("Do you want to replace the bookmark?", MessageButtons::YesNo);
    });
    list = new QTreeWidget(this);
    list->setColumnCount(2);
    list->setHeaderLabels({"Name", "Dial String"});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto [n, d] : {std::pair{"Home", "5551"}, {"Work", "5552"}, {"Away", "5553"}}) {
      auto* item = new QTreeWidgetItem(list, QStringList{n, d});
      // Tree items are not editable by default, and edit-label needs a row that can be edited in
      // place.
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    SetControlId(list, 1000);
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int c) { columnsClicked.push_back(c); });
    check = new QCheckBox("Save password", this);
    SetControlId(check, 1005);
    disabled = new QPushButton("Connect", this);
    // Stays disabled so that a click on 1006 has to be refused.
    disabled->setEnabled(false);
    SetControlId(disabled, 1006);
    password = new QLineEdit("secret", this);
    password->setEchoMode(QLineEdit::Password);
    SetControlId(password, 1007);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, combo, ask, list, check, disabled, password})
      layout->addWidget(w);
  }
  QLineEdit* edit;
  DigitsOnly* filter;
  QComboBox* combo;
  QPushButton* ask;
  QTreeWidget* list;
  QCheckBox* check;
  QPushButton* disabled;
  QLineEdit* password;
  std::vector<int> activated, columnsClicked;
  // Empty until the message box has returned, which tells "not answered yet" from a No.
  std::optional<MessageAnswer> answer;
};

class AutomationTest : public ::testing::Test {
 protected:
  // The runtime folder must be set before Start, since the socket is created below it. Script
  // works out the same path from the process id afterwards.
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    std::string error;
    ASSERT_TRUE(server_.Start(&error)) << error;
  }

  // Runs the requests one after the other on a client thread; the GUI thread
  // serves them meanwhile.
  std::vector<AutomationReply> Script(std::vector<std::vector<std::string>> requests) {
    const auto socket = AutomationSocketPath(getpid());
    auto client = std::async(std::launch::async, [socket, requests] {
      std::vector<AutomationReply> replies;
      for (const auto& r : requests) replies.push_back(RunAutomationRequest(socket, r, 20000));
      return replies;
    });
    testing::WaitUntil([&client] { return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       {.stepMs = 0, .turn = ServeATurn, .boundMs = 30000});
    return client.get();
  }

  // A failed request is reported here without ending the test; text that is not a JSON array comes
  // out as an empty array.
  static QJsonArray Tree(const AutomationReply& r) {
    EXPECT_EQ(r.exitCode, 0) << r.error;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
  }
  // An unknown id gives an empty object, whose fields read as 0, false or empty text.
  static QJsonObject Control(const QJsonObject& window, int id) {
    for (const auto& c : window["controls"].toArray())
      if (c.toObject()["id"].toInt() == id) return c.toObject();
    return {};
  }

  // Declared before the server so that it is destroyed after it: the folder is still there when
  // the server shuts down.
  testing::TempDir dir_;
  AutomationServer server_;
  QtMessageBoxService boxes_{"NomraConnect PDA"};
};

TEST_F(AutomationTest, TreeListsWindowsWithTheirControls) {
  TestDialog dlg(boxes_);
  dlg.show();
  // Makes the second row current, which the tree must report as focusedRow 1.
  dlg.list->setCurrentItem(dlg.list->topLevelItem(1));
  auto replies = Script({{"tree"}});
  QJsonArray tree = Tree(replies[0]);
  ASSERT_EQ(tree.size(), 1);
  QJsonObject w = tree[0].toObject();
  EXPECT_EQ(w["class"].toString(), "CTestDlg");
  EXPECT_EQ(w["caption"].toString(), "Test Dialog");
  // The handle is an unsigned 32-bit number that may not fit an int, hence the 64-bit toInteger.
  EXPECT_EQ(static_cast<std::uint32_t>(w["handle"].toInteger()), WindowHandleOf(&dlg));
  EXPECT_FALSE(w["modal"].toBool());

  QJsonObject combo = Control(w, 1002);
  EXPECT_EQ(combo["kind"].toString(), "combo");
  EXPECT_EQ(combo["items"].toArray(), (QJsonArray{"United States", "Canada"}));
  EXPECT_EQ(combo["selected"].toInt(), 0);
  QJsonObject list = Control(w, 1000);
  EXPECT_EQ(list["columns"].toArray(), (QJsonArray{"Name", "Dial String"}));
  EXPECT_EQ(list["rows"].toArray()[2].toArray(), (QJsonArray{"Away", "5553"}));
  EXPECT_EQ(list["focusedRow"].toInt(), 1);
  // The button was made as "&Ask"; the tree prints the text without the mnemonic mark.
  EXPECT_EQ(Control(w, 1003)["text"].toString(), "Ask");
  EXPECT_FALSE(Control(w, 1005)["checked"].toBool());
  EXPECT_FALSE(Control(w, 1006)["enabled"].toBool());
  // The tree gives a password field's length but not its characters: six of them for "secret".
  const QString password = Control(w, 1007)["text"].toString();
  EXPECT_EQ(password.size(), 6);
  EXPECT_FALSE(password.contains("secret"));
  EXPECT_EQ(dlg.edit->accessibleName(), "Area code");
}

// Labels report their texts as the dialer's documents give them: a label
// tied to a field without its mnemonic mark, a label showing no-break spaces
// with the text it was given; a label of its own keeps its "&".
TEST_F(AutomationTest, LabelsReportTheirTextsWithoutWhatOnlyTheirLookAdds) {
  TestDialog dlg(boxes_);
  auto* tied = new QLabel("&Area code:", &dlg);
  tied->setBuddy(dlg.edit);
  SetControlId(tied, 1010);
  auto* plain = new QLabel("Sent && received", &dlg);
  plain->setTextFormat(Qt::PlainText);
  SetControlId(plain, 1011);
  auto* status = new QLabel(QString("(3") + QChar(0x00A0) + "seconds)", &dlg);
  status->setProperty(kExactTextProperty, QString("(3 seconds)"));
  SetControlId(status, 1012);
  dlg.show();
  QJsonObject w = Tree(Script({{"tree"}})[0])[0].toObject();
  EXPECT_EQ(Control(w, 1010)["text"].toString(), "Area code:");
  EXPECT_EQ(Control(w, 1011)["text"].toString(), "Sent && received");
  EXPECT_EQ(Control(w, 1012)["text"].toString(), "(3 seconds)");
}

TEST_F(AutomationTest, VerbsActThroughTheUsersPaths) {
  TestDialog dlg(boxes_);
  dlg.show();
  auto r = Script({
      {"type", "CTestDlg", "1001", "2a1x2"},
      {"select", "CTestDlg", "1002", "Canada"},
      {"select", "CTestDlg", "1002", "Mexico"},
      {"select-index", "CTestDlg", "1002", "5"},
      {"select-rows", "CTestDlg", "1000", "0,2"},
      {"check", "CTestDlg", "1005", "1"},
      {"column-click", "CTestDlg", "1000", "1"},
      {"edit-label", "CTestDlg", "1000", "1", "Office"},
      {"click", "CTestDlg", "1006"},     // disabled
      {"click", "CTestDlg", "4711"},     // no such control
      {"click", "CNoSuchDlg", "1"},      // no such window
      {"click", "CTestDlg"},             // usage
      {"tree"},
  });
  ASSERT_EQ(r.size(), 13u);
  // The requests a user could carry out, by their position in the script.
  for (int i : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(r[i].exitCode, 0) << i << ": " << r[i].error;
  // Code 1 is a well-formed request that cannot be done: a choice the combo lacks, index 5 of two
  // items, a disabled button, an unknown control, an unknown window.
  for (int i : {2, 3, 8, 9, 10}) EXPECT_EQ(r[i].exitCode, 1) << i;
  // Code 2 is a malformed request, here a click that names no control.
  EXPECT_EQ(r[11].exitCode, 2);

  EXPECT_EQ(dlg.edit->text(), "212");
  EXPECT_EQ(dlg.filter->refused, 2);
  // Only "Canada" at index 1 was activated; the refused "Mexico" and index 5 must not emit
  // anything.
  EXPECT_EQ(dlg.activated, std::vector<int>{1});
  EXPECT_TRUE(dlg.check->isChecked());
  EXPECT_EQ(dlg.columnsClicked, std::vector<int>{1});
  EXPECT_EQ(dlg.list->topLevelItem(1)->text(0), "Office");
  QJsonObject list = Control(Tree(r[12])[0].toObject(), 1000);
  // The rows were selected before row 1 was renamed, so this also shows that edit-label leaves the
  // selection and the focused row as they were.
  EXPECT_EQ(list["selectedRows"].toArray(), (QJsonArray{0, 2}));
  EXPECT_EQ(list["focusedRow"].toInt(), 0);
}

TEST_F(AutomationTest, ShotSavesThePictureOfTheWindow) {
  TestDialog dlg(boxes_);
  dlg.show();
  const std::string png = (dir_.path() / "dlg.png").string();
  auto r = Script({{"shot", "CTestDlg", png}, {"shot", "CTestDlg", "relative.png"}, {"shot", "CNoSuchDlg", png}});
  EXPECT_EQ(r[0].exitCode, 0) << r[0].error;
  // Loading the file back proves that it is a readable picture, as a failed load would give an
  // empty size.
  EXPECT_EQ(QImage(QString::fromStdString(png)).size(), dlg.size());
  // A relative path is refused; the third request has a good path but no such window.
  EXPECT_EQ(r[1].exitCode, 1);
  EXPECT_EQ(r[2].exitCode, 1);
}

TEST_F(AutomationTest, AModalMessageBoxIsShownOnTopAndAnswered) {
  TestDialog dlg(boxes_);
  dlg.show();
  // The click is answered before the box opens, so the wait has to come before the tree. The later
  // requests are served from inside the box's own loop.
  auto r = Script({
      {"click", "CTestDlg", "1003"},
      {"wait", "MessageBox", "--timeout", "10"},
      {"tree"},
      {"answer", "Maybe"},
      {"answer", "No"},
      {"wait", "MessageBox", "--timeout", "0"},
  });
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].exitCode, 0);
  EXPECT_EQ(r[1].exitCode, 0) << r[1].error;
  QJsonArray tree = Tree(r[2]);
  ASSERT_EQ(tree.size(), 2);
  // The top window comes first, so the box precedes the dialog that opened it.
  QJsonObject box = tree[0].toObject();
  EXPECT_EQ(box["class"].toString(), "MessageBox");
  EXPECT_EQ(box["caption"].toString(), "NomraConnect PDA");
  EXPECT_EQ(box["text"].toString(), "Do you want to replace the bookmark?");
  EXPECT_EQ(box["buttons"].toArray(), (QJsonArray{"Yes", "No"}));
  EXPECT_EQ(tree[1].toObject()["class"].toString(), "CTestDlg");
  // An answer that matches no button is refused and leaves the box open, which lets the "No" after
  // it succeed.
  EXPECT_EQ(r[3].exitCode, 1);
  EXPECT_EQ(r[4].exitCode, 0);
  EXPECT_EQ(r[5].exitCode, 1);  // the box is gone: the wait times out
  EXPECT_EQ(dlg.answer, MessageAnswer::No);
}

TEST_F(AutomationTest, MenuCommandsAndCloseGoThroughTheWindow) {
  QMainWindow frame;
  SetWindowClass(&frame, "CMainFrame");
  QMenu* help = frame.menuBar()->addMenu("Help");
  QAction* about = help->addAction("About");
  SetCommandId(about, 57664);
  QAction* off = help->addAction("Off");
  SetCommandId(off, 57665);
  // Gives the script a command that exists but is disabled, next to one that can run and an id
  // that no entry has.
  off->setEnabled(false);
  int triggered = 0;
  QObject::connect(about, &QAction::triggered, [&] { ++triggered; });
  frame.show();
  auto r = Script({{"menu", "57664"}, {"menu", "57665"}, {"menu", "1"}, {"tree"}, {"close", "CMainFrame"}});
  EXPECT_EQ(r[0].exitCode, 0);
  EXPECT_EQ(r[1].exitCode, 1);
  EXPECT_EQ(r[2].exitCode, 1);
  QJsonArray menus = Tree(r[3])[0].toObject()["menus"].toArray();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0].toObject()["text"].toString(), "Help");
  EXPECT_EQ(menus[0].toObject()["items"].toArray()[0].toObject()["id"].toInt(), 57664);
  EXPECT_EQ(r[4].exitCode, 0);
  // One run for the one accepted menu request.
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(frame.isVisible());
}

TEST_F(AutomationTest, AControlVerbReachesOnlyTheNamedWindowsOwnControls) {
  // A form whose control is hidden while a dialog opened over it runs, the
  // dialog holding a control of the same id.
  QDialog form;
  SetWindowClass(&form, "CFormDlg");
  auto* own = new QPushButton("Own", &form);
  SetControlId(own, 2);
  own->hide();
  TestDialog over(boxes_);
  // Passing the window flags keeps the dialog a window of its own; setParent without them would
  // embed it in the form. It is now a child object of the form, so a search through all the form's
  // children would find its controls too. Being declared after the form, it is destroyed first and
  // detaches itself, so the form does not delete a stack object.
  over.setParent(&form, over.windowFlags());
  auto* cancel = new QPushButton("Cancel", &over);
  SetControlId(cancel, 2);
  int clicked = 0;
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++clicked; });
  form.show();
  over.show();

  auto r = Script({{"click", "CFormDlg", "2"}, {"check", "CFormDlg", "1005", "1"}, {"click", "CTestDlg", "2"}});
  EXPECT_EQ(r[0].exitCode, 1);  // the form's own control is hidden
  EXPECT_EQ(r[1].exitCode, 1);  // the form has no control 1005
  EXPECT_FALSE(over.check->isChecked());
  EXPECT_EQ(r[2].exitCode, 0) << r[2].error;
  // Exactly one click: the request for the form's hidden control 2 did not fall through to this
  // button with the same id.
  EXPECT_EQ(clicked, 1);
}

TEST_F(AutomationTest, MenuEntriesAreUpdatedAsOpeningTheMenuWouldUpdateThem) {
  // The entry's state is set only when its menu opens, as the frame does.
  QMainWindow frame;
  SetWindowClass(&frame, "CMainFrame");
  QMenu* bookmarks = frame.menuBar()->addMenu("Bookmarks");
  QAction* add = bookmarks->addAction("Add");
  SetCommandId(add, 32772);
  bool allowed = false;
  // Stands in for a frame that works out an entry's state when its menu opens; until this signal
  // comes, the entry keeps its initial enabled state.
  QObject::connect(bookmarks, &QMenu::aboutToShow, [&] { add->setEnabled(allowed); });
  int triggered = 0;
  QObject::connect(add, &QAction::triggered, [&] { ++triggered; });
  frame.show();
  ASSERT_TRUE(add->isEnabled());  // never opened yet

  auto r = Script({{"tree"}, {"menu", "32772"}});
  QJsonObject entry = Tree(r[0])[0].toObject()["menus"].toArray()[0].toObject()["items"].toArray()[0].toObject();
  // No menu was opened on screen, so the tree request itself must have brought about the update.
  EXPECT_FALSE(entry["enabled"].toBool());
  EXPECT_EQ(r[1].exitCode, 1);
  EXPECT_EQ(triggered, 0);

  // The entry is still disabled from the last update. The menu verb has to update it before
  // looking at its state, or this request would be refused.
  allowed = true;
  r = Script({{"menu", "32772"}});
  EXPECT_EQ(r[0].exitCode, 0) << r[0].error;
  EXPECT_EQ(triggered, 1);
}

// What a script reads right after a verb's answer (a file the handler
// writes, the tree) must already show the handler's work: the answer is
// written only once the handler has run.
TEST_F(AutomationTest, AVerbIsAnsweredOnlyAfterItsHandlerRan) {
  TestDialog dlg(boxes_);
  dlg.show();
  LocalConnectResult connected;
  ScopedFd client(ConnectToLocalSocket(AutomationSocketPath(getpid()), connected));
  ASSERT_GE(client.get(), 0);
  bool answeredBeforeTheHandler = true;
  QObject::connect(dlg.combo, &QComboBox::activated, [&] {
    char byte;
    answeredBeforeTheHandler = ::recv(client.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  });
  std::string request("CVUI", 4);
  const std::vector<std::string> words{"select", "CTestDlg", "1002", "Canada"};
  AppendU32(request, static_cast<std::uint32_t>(words.size()));
  for (const auto& w : words) {
    AppendU32(request, static_cast<std::uint32_t>(w.size()));
    request += w;
  }
  ASSERT_TRUE(WriteAllBytes(client.get(), request));
  pollfd p{client.get(), POLLIN, 0};
  testing::WaitUntil([&p] { return ::poll(&p, 1, 0) != 0; }, {.stepMs = 0, .turn = ServeATurn});
  char magic[4];
  std::uint32_t code = 99;
  ASSERT_TRUE(ReadExactBytes(client.get(), magic, 4) && ReadU32From(client.get(), code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(dlg.activated, std::vector<int>{1});
  EXPECT_FALSE(answeredBeforeTheHandler);
}

// The frame's form view is a child window with the class of its own that
// the dialer's documents give it; scripts name it by that class.
TEST_F(AutomationTest, AChildWindowIsReachedByItsOwnClass) {
  QMainWindow frame;
  SetWindowClass(&frame, "CMainFrame");
  auto* view = new QWidget;
  SetWindowClass(view, "CCorvaneView");
  auto* connect = new QPushButton("Connect", view);
  SetControlId(connect, 1014);
  auto* layout = new QVBoxLayout(view);
  layout->addWidget(connect);
  frame.setCentralWidget(view);
  int clicked = 0;
  QObject::connect(connect, &QPushButton::clicked, [&] { ++clicked; });
  frame.show();

  auto r = Script({{"wait", "CCorvaneView", "--timeout", "0"}, {"click", "CCorvaneView", "1014"},
                   {"click", "CMainFrame", "1014"}, {"close", "CCorvaneView"}});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].exitCode, 0) << i << ": " << r[i].error;
  EXPECT_EQ(clicked, 2);
  EXPECT_FALSE(frame.isVisible());
}

}  // namespace
}  // namespace corvane
