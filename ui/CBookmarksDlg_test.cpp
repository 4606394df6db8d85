// The Add Bookmark and Bookmarks dialogs driven offscreen through the
// automation verbs, over a store with its file.
#include "ui/CBookmarksDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "phonebook/PopRecord.h"
#include "platform/qt/QtMessageBoxService.h"
#include "testing/TempDir.h"
#include "ui/AutomationScript.h"
#include "ui/CAddBookmarkDlg.h"
#include "ui/UiTestHelpers.h"

namespace corvane {
namespace {

using testing::RunScript;
using testing::TreeControl;
using testing::TreeWindow;

// Runs both dialogs through their real event loops, with RunScript sending automation requests
// from inside exec. Each Bookmarks test edits a copy of the store, so it can tell what the dialog
// did to the copy from what reached the application's store; the Add Bookmark test works on the
// store directly. Replies are kept in step order, which is why the checks pick them by index after
// exec returns. The three lines here, in the form name, access point and dial string, are the
// starting file for each test.
constexpr const char* kFile = "Home|P1|555 1000\nWork|P2|555 2000\nAway|P3|555 3000\n";

class BookmarkDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("bookmark.ini", kFile);
    store_ = std::make_unique<BookmarkStore>(dir_ / "bookmark.ini");
  }
  // What the application does at exit.
  std::string FileAtExit() {
    // Destroying the store is what lets its changes reach the file. The store is gone afterwards,
    // so checks on it must come before this call.
    store_.reset();
    return dir_.Read("bookmark.ini");
  }
  // Gives an empty object when the dialog or its list isn't in the reply; the checks on its rows
  // then fail instead of crashing.
  static QJsonObject List(const AutomationReply& tree) {
    return TreeControl(TreeWindow(tree, "CBookmarksDlg"), bookmarks::IDC_LIST);
  }

  testing::TempDir dir_;
  std::unique_ptr<BookmarkStore> store_;
  QtMessageBoxService boxes_{"NomraConnect PDA"};
  AutomationServer server_;
};

TEST_F(BookmarkDialogsTest, TwoSelectedRowsLeaveOnlyDeleteAndCancelDropsTheDeletion) {
  BookmarkStore copy(*store_);
  CBookmarksDlg dlg(copy, boxes_);
  std::vector<AutomationReply> replies;
  auto script = RunScript(server_,
                          {{{"tree"}},
                           {{"select-rows", "CBookmarksDlg", "1000", "0,2"}},
                           {{"tree"}},
                           {{"click", "CBookmarksDlg", "1007"}},
                           {{"tree"}},
                           {{"answer", "No"}},
                           {{"tree"}},
                           {{"click", "CBookmarksDlg", "1007"}},
                           {{"answer", "Yes"}},
                           {{"tree"}},
                           {{"click", "CBookmarksDlg", "2"}}},
                          &replies);
  ASSERT_EQ(dlg.exec(), QDialog::Rejected);
  for (const auto& r : replies) EXPECT_EQ(r.exitCode, 0) << r.error;

  QJsonObject w = TreeWindow(replies[0], "CBookmarksDlg");
  EXPECT_EQ(w["caption"].toString(), "Bookmarks");
  QJsonObject list = TreeControl(w, bookmarks::IDC_LIST);
  EXPECT_EQ(list["columns"].toArray(), (QJsonArray{"Name", "Dial String"}));
  EXPECT_EQ(list["rows"].toArray()[1].toArray(), (QJsonArray{"Work", "555 2000"}));
  for (int id : {bookmarks::IDC_MODIFY, bookmarks::IDC_DELETE, bookmarks::IDC_CONNECT})
    EXPECT_FALSE(TreeControl(w, id)["enabled"].toBool()) << id;

  QJsonObject two = TreeWindow(replies[2], "CBookmarksDlg");
  EXPECT_FALSE(TreeControl(two, bookmarks::IDC_MODIFY)["enabled"].toBool());
  EXPECT_FALSE(TreeControl(two, bookmarks::IDC_CONNECT)["enabled"].toBool());
  EXPECT_TRUE(TreeControl(two, bookmarks::IDC_DELETE)["enabled"].toBool());

  // Delete asks first; No keeps every row.
  EXPECT_EQ(TreeWindow(replies[4], "MessageBox")["text"].toString(), "Delete the 2 selected bookmarks?");
  EXPECT_EQ(TreeWindow(replies[4], "MessageBox")["buttons"].toArray(), (QJsonArray{"Yes", "No"}));
  EXPECT_EQ(List(replies[6])["rows"].toArray().size(), 3);

  QJsonObject after = List(replies[9]);
  ASSERT_EQ(after["rows"].toArray().size(), 1);
  EXPECT_EQ(after["rows"].toArray()[0].toArray()[0].toString(), "Work");
  EXPECT_FALSE(TreeControl(TreeWindow(replies[9], "CBookmarksDlg"), bookmarks::IDC_DELETE)["enabled"].toBool());
  EXPECT_TRUE(dlg.Changed());

  // Cancel: the application's store keeps its bookmarks and is not rewritten.
  EXPECT_EQ(store_->Count(), 3u);
  EXPECT_EQ(FileAtExit(), kFile);
}

TEST_F(BookmarkDialogsTest, RenameRefusesADuplicateAndTheCaptionOkKeepsTheRest) {
  BookmarkStore copy(*store_);
  CBookmarksDlg dlg(copy, boxes_);
  std::vector<AutomationReply> replies;
  // Renaming row 0 to Work collides with row 1 and opens a message box; the tree and the answer
  // that follow run inside that box's loop. The final close stands for the caption bar's OK, so
  // exec must return Accepted.
  auto script = RunScript(server_,
            {{{"edit-label", "CBookmarksDlg", "1000", "0", "Work"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{"edit-label", "CBookmarksDlg", "1000", "1", "Work"}},  // its own name: no message
             {{"edit-label", "CBookmarksDlg", "1000", "2", "Beach"}},
             {{"tree"}},
             {{"close", "CBookmarksDlg"}}},
            &replies);
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(TreeWindow(replies[1], "MessageBox")["text"].toString(), "Duplicate bookmark.");
  QJsonObject list = List(replies[5]);
  // Shows that giving row 1 its own name again raised no message.
  EXPECT_TRUE(TreeWindow(replies[5], "MessageBox").isEmpty());
  EXPECT_EQ(list["rows"].toArray()[0].toArray()[0].toString(), "Home");
  EXPECT_EQ(list["rows"].toArray()[2].toArray()[0].toString(), "Beach");
  EXPECT_TRUE(dlg.PopId().empty());

  ASSERT_TRUE(dlg.Changed());
  // Plays the caller's part: after an accepted dialog with changes, the application's store takes
  // the copy over. Only then does Beach reach the file.
  store_->TakeOver(copy);
  EXPECT_EQ(FileAtExit(), "Home|P1|555 1000\nWork|P2|555 2000\nBeach|P3|555 3000\n");
}

TEST_F(BookmarkDialogsTest, ModifyStartsTheInPlaceEditOfTheFocusedRow) {
  BookmarkStore copy(*store_);
  CBookmarksDlg dlg(copy, boxes_);
  QLineEdit* editor = nullptr;
  // Selects row 2 and clicks Modify (1001). The third step has no words, so it sends no request
  // and just runs its check, which types into the editor that has the focus and presses Enter as a
  // user would.
  auto script = RunScript(server_,
            {{{"select-rows", "CBookmarksDlg", "1000", "2"}},
             {{"click", "CBookmarksDlg", "1001"}},
             {{},
              [&](const AutomationReply&) {
                editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!editor) return;
                editor->setText("Beach");
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(editor, &enter);
              }},
             {{"click", "CBookmarksDlg", "1"}}});
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  // Compared with null only: the editor belongs to the view and may be gone once the edit has
  // ended.
  ASSERT_TRUE(editor);
  // The new name has passed through ListModel::setData into the working copy, not just into the
  // visible label.
  EXPECT_EQ(copy.At(2).name, "Beach");
  EXPECT_TRUE(dlg.Changed());
}

TEST_F(BookmarkDialogsTest, ConnectHandsBackTheSelectedBookmark) {
  BookmarkStore copy(*store_);
  CBookmarksDlg dlg(copy, boxes_);
  // 1022 is Connect. Row 1 is the Work bookmark, so P2 and its dial string are expected back.
  auto script = RunScript(server_, {{{"select-rows", "CBookmarksDlg", "1000", "1"}}, {{"click", "CBookmarksDlg", "1022"}}});
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.PopId(), "P2");
  EXPECT_EQ(dlg.DialString(), "555 2000");
  // Choosing a bookmark to connect leaves the copy as it was, so the caller has nothing to take
  // over.
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(BookmarkDialogsTest, AddBookmarkAsksBeforeReplacingAndRefusesAPipe) {
  TextArena arena;
  const PopRecord pop(PopFields{.POP = "P7", .CITY = "Boston"}, arena);
  // The dialog uses the name it is given, not the record's city. Work is already in the store, so
  // the first OK must raise the question.
  CAddBookmarkDlg dlg("Work", "617 5550100", pop, *store_, boxes_);
  std::vector<AutomationReply> replies;
  // Three attempts at OK: Work is declined at the question, Boston|MA is refused, and Boston is
  // accepted. Control 1024 is the name field.
  auto script = RunScript(server_,
            {{{"click", "CAddBookmarkDlg", "1"}},
             {{"tree"}},
             {{"answer", "No"}},
             {{"tree"}},
             {{"set-text", "CAddBookmarkDlg", "1024", "Boston|MA"}},
             {{"click", "CAddBookmarkDlg", "1"}},
             {{"tree"}},
             {{"answer", "OK"}},
             {{"set-text", "CAddBookmarkDlg", "1024", "Boston"}},
             {{"click", "CAddBookmarkDlg", "1"}}},
            &replies);
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  QJsonObject question = TreeWindow(replies[1], "MessageBox");
  EXPECT_EQ(question["text"].toString(), "Do you want to replace the bookmark?");
  EXPECT_EQ(question["buttons"].toArray().size(), 2);
  // After No the dialog is still open with the name and dial string unchanged.
  QJsonObject still = TreeWindow(replies[3], "CAddBookmarkDlg");
  EXPECT_EQ(still["caption"].toString(), "Add Bookmark");
  EXPECT_EQ(TreeControl(still, addbookmark::IDC_NAME)["text"].toString(), "Work");
  EXPECT_EQ(TreeControl(still, addbookmark::IDC_DIAL_STRING)["text"].toString(), "617 5550100");
  // The character | separates the fields of a line in the file, so a name containing it would be
  // read back as the wrong fields.
  EXPECT_EQ(TreeWindow(replies[6], "MessageBox")["text"].toString(),
            "A bookmark name cannot contain the character |.");

  ASSERT_EQ(store_->Count(), 4u);
  // The declined replacement left the old Work entry with its own access point; the new bookmark
  // is a fourth one, added at the end of the file.
  EXPECT_EQ(store_->At(1).popId, "P2");
  EXPECT_EQ(FileAtExit(), std::string(kFile) + "Boston|P7|617 5550100\n");
}

TEST_F(BookmarkDialogsTest, MnemonicsAndTabInReadingOrder) {
  CBookmarksDlg dialog(*store_, boxes_);
  dialog.show();
  EXPECT_EQ(testing::MnemonicFault(&dialog), "");
  EXPECT_EQ(testing::ReadingOrderFault(&dialog), "");
}

}  // namespace
}  // namespace corvane
