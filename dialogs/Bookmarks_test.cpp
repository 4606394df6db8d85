// The Add Bookmark and Bookmarks dialogs' rules over a store.
#include <gtest/gtest.h>

#include "dialogs/AddBookmarkModel.h"
#include "dialogs/BookmarksModel.h"
#include "platform/window/RecordingMessageBox.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// The texts are compared with the recorded boxes word for word, so a change of wording in the
// dialogs has to be made here too.
constexpr const char* kReplace = "Do you want to replace the bookmark?";
constexpr const char* kPipe = "A bookmark name cannot contain the character |.";
constexpr const char* kLineBreak = "A bookmark name cannot contain a line break.";

class BookmarkRulesTest : public ::testing::Test {
 protected:
  // The table tests call this again for each case to start from the same three bookmarks. The new
  // store is constructed before the assignment destroys the old one, so it is built on the file as
  // just written.
  void SetUp() override {
    dir_.Write("bookmark.ini", "Home|P1|555 1000\nWork|P2|555 2000\nAway|P3|555 3000\n");
    store = std::make_unique<BookmarkStore>(dir_ / "bookmark.ini");
  }
  std::vector<std::string> Names(const BookmarkStore& s) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < s.Count(); ++i) names.push_back(s.At(i).name);
    return names;
  }

  // Declared before the store so that it is destroyed after it: the store's file still has its
  // directory when the store goes away.
  testing::TempDir dir_;
  std::unique_ptr<BookmarkStore> store;
  RecordingMessageBox boxes;
};

// Runs each name through the Add dialog's OK and checks the return value, the boxes shown, the
// order of the names and whether "Work" was overwritten.
TEST_F(BookmarkRulesTest, AddStoresANewNameLastAndClosesAsksBeforeReplacing) {
  struct Case {
    std::string name;
    // The replies the message box gives in turn; empty where no question is expected.
    std::deque<MessageAnswer> answers;
    bool closes;
    std::vector<std::string> messages;
    std::vector<std::string> names;
    std::string workPop;  // the popId under "Work" afterwards
  };
  // Answering No to the "Work" question keeps the dialog open and P2 in place. Yes puts P9 under
  // the same name without moving the row, so the list of names is the same in both cases.
  const Case cases[] = {
      {"Boston", {}, true, {}, {"Home", "Work", "Away", "Boston"}, "P2"},
      {"work", {}, true, {}, {"Home", "Work", "Away", "work"}, "P2"},  // names are case-sensitive
      {"Work", {MessageAnswer::No}, false, {kReplace}, {"Home", "Work", "Away"}, "P2"},
      {"Work", {MessageAnswer::Yes}, true, {kReplace}, {"Home", "Work", "Away"}, "P9"},
      {"A|B", {}, false, {kPipe}, {"Home", "Work", "Away"}, "P2"},
      {"A\nB", {}, false, {kLineBreak}, {"Home", "Work", "Away"}, "P2"},
      {"A\rB", {}, false, {kLineBreak}, {"Home", "Work", "Away"}, "P2"},
  };
  for (const Case& c : cases) {
    SetUp();
    boxes = RecordingMessageBox();
    boxes.answers = c.answers;
    // The dial string comes before the access point id. Both are strings, so swapping them would
    // still compile.
    AddBookmarkModel dlg("Boston", "555 9999", "P9");
    dlg.name = c.name;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dlg.Ok(*store, boxes), c.closes);
    EXPECT_EQ(boxes.Texts(), c.messages);
    EXPECT_EQ(Names(*store), c.names);
    // "Work" exists after every case, so the lookup has a bookmark to point to. In the "work" case
    // it also shows that the lookup tells the two spellings apart.
    EXPECT_EQ(store->Find("Work")->popId, c.workPop);
    EXPECT_EQ(dlg.name, c.name);  // the dialog keeps what was entered
    // The new bookmark is the fourth, at index 3, behind the three from the file.
    if (c.name == "Boston") {
      EXPECT_EQ(store->At(3).dialString, "555 9999");
    }
  }
}

// The name is cut to its room in the bookmark's line; an access point whose
// id and dial string leave none, or whose id holds a "|", is refused.
TEST_F(BookmarkRulesTest, AddFitsTheNameToTheLineAndRefusesWhatTheFileCannotCarry) {
  // In the second case the name gets 7 characters beside an id of 40 and a dial string of 99, 146
  // in all. The third case's 47 and 99 already use up those 146, so the room is 0. The first case
  // has far more left over, yet its name stops at 51, which shows a separate cap on the name.
  constexpr const char* kNoRoom = "This access point cannot be bookmarked: its id and dial string are too long.";
  constexpr const char* kPopPipe = "This access point cannot be bookmarked: its id contains the character |.";
  const std::string dial99(99, '5');
  struct Case {
    std::string name, popId, dialString;
    std::vector<std::string> messages;
    std::string stored;  // the new bookmark's name, "-" when refused
  } cases[] = {
      {std::string(151, 'n'), "P9", "555 9999", {}, std::string(51, 'n')},
      {std::string(60, 'n'), std::string(40, 'p'), dial99, {}, std::string(7, 'n')},
      {"Boston", std::string(47, 'p'), dial99, {kNoRoom}, "-"},
      {"Boston", "P|9", "555 9999", {kPopPipe}, "-"},
  };
  for (const Case& c : cases) {
    SetUp();
    boxes = RecordingMessageBox();
    AddBookmarkModel dlg(c.name, c.dialString, c.popId);
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(dlg.Ok(*store, boxes), c.stored != "-");
    EXPECT_EQ(boxes.Texts(), c.messages);
    if (c.stored == "-") {
      EXPECT_EQ(store->Count(), 3u);
      // A refused bookmark has no row 3 to look at.
      continue;
    }
    ASSERT_EQ(store->Count(), 4u);
    EXPECT_EQ(store->At(3).name, c.stored);
    EXPECT_EQ(store->At(3).dialString, c.dialString);
    // This holds because both accepted names are entered longer than their room, 151 and 60
    // characters, and so are stored at exactly the limit.
    EXPECT_EQ(dlg.NameLimit(), c.stored.size());
  }
}

// Cutting a name is silent and still counts as an accepted rename. Row 1 has room for 7, so
// "Marseille" with its 9 letters becomes "Marseil".
TEST_F(BookmarkRulesTest, RenameCutsTheNameToTheLine) {
  store->At(1).popId = std::string(40, 'p');
  store->At(1).dialString = std::string(99, '5');
  // Taken after the long fields are set, so that the copy carries them as well.
  BookmarkStore copy(*store);
  BookmarksModel dlg(copy);
  RecordingMessageBox messages;
  EXPECT_EQ(dlg.NameLimit(0), 51u);
  EXPECT_EQ(dlg.NameLimit(1), 7u);
  EXPECT_TRUE(dlg.EndLabelEdit(1, "Marseille", messages));
  EXPECT_EQ(copy.At(1).name, "Marseil");
  EXPECT_TRUE(dlg.EndLabelEdit(0, std::string(80, 'h'), messages));
  EXPECT_EQ(copy.At(0).name, std::string(51, 'h'));
  EXPECT_TRUE(messages.Texts().empty());
}

// One model serves all the cases, since each `SetSelection` replaces the selection before it.
TEST_F(BookmarkRulesTest, ButtonsFollowTheSelection) {
  BookmarkStore copy(*store);
  BookmarksModel dlg(copy);
  using B = BookmarksModel::Buttons;
  struct Case {
    std::vector<int> rows;
    B buttons;
    int focused;
  };
  // The flags stand in the order of the struct: modify, remove, connect. The rows {2, 0} focus 0
  // because the selection is sorted, not kept in the order given.
  const Case cases[] = {
      {{}, {false, false, false}, -1},
      {{1}, {true, true, true}, 1},
      {{2, 0}, {false, true, false}, 0},
      {{0, 1, 2}, {false, true, false}, 0},
  };
  for (const Case& c : cases) {
    dlg.SetSelection(c.rows);
    EXPECT_EQ(dlg.ButtonStates(), c.buttons) << c.rows.size();
    EXPECT_EQ(dlg.FocusedSelection(), c.focused);
  }
}

TEST_F(BookmarkRulesTest, RenameRefusesAnotherBookmarksNameAndNamesTheFileCannotCarry) {
  struct Case {
    int row;
    std::string text;
    bool accepted;
    std::vector<std::string> messages;
    std::vector<std::string> names;
  };
  // An empty name is accepted, and "away" does not clash with "Away" because the comparison is
  // case-sensitive.
  const Case cases[] = {
      {1, "Office", true, {}, {"Home", "Office", "Away"}},
      {1, "Work", true, {}, {"Home", "Work", "Away"}},  // its own name: silent
      {1, "", true, {}, {"Home", "", "Away"}},
      {1, "Away", false, {"Duplicate bookmark."}, {"Home", "Work", "Away"}},
      {1, "away", true, {}, {"Home", "away", "Away"}},
      {0, "In|Out", false, {kPipe}, {"Home", "Work", "Away"}},
      {0, "In\nOut", false, {kLineBreak}, {"Home", "Work", "Away"}},
  };
  for (const Case& c : cases) {
    // A fresh copy and model for each case keep an earlier rename from showing up in the names or
    // in the changed flag.
    BookmarkStore copy(*store);
    BookmarksModel dlg(copy);
    RecordingMessageBox messages;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dlg.EndLabelEdit(c.row, c.text, messages), c.accepted);
    EXPECT_EQ(messages.Texts(), c.messages);
    EXPECT_EQ(Names(copy), c.names);
    // A refusal must leave the flag down, while re-entering the row's own name raises it like any
    // other accepted edit.
    EXPECT_EQ(dlg.Changed(), c.accepted);
  }
}

// Deleting works on the copy alone until the store takes it over. The returned rows run from last
// to first, so a list control can drop its rows in that order without renumbering.
TEST_F(BookmarkRulesTest, DeleteRemovesEverySelectedRowFromTheCopyOnly) {
  BookmarkStore copy(*store);
  BookmarksModel dlg(copy);
  dlg.SetSelection({0, 2});
  EXPECT_EQ(dlg.DeleteSelected(), (std::vector<int>{2, 0}));
  EXPECT_EQ(Names(copy), std::vector<std::string>{"Work"});
  EXPECT_TRUE(dlg.Changed());
  EXPECT_EQ(dlg.ButtonStates(), (BookmarksModel::Buttons{false, false, false}));
  EXPECT_FALSE(copy.Save());  // a working copy has no file
  EXPECT_EQ(Names(*store), (std::vector<std::string>{"Home", "Work", "Away"}));
  EXPECT_FALSE(store->Modified());

  // The caller's OK with the changed flag: the store takes the copy over.
  store->TakeOver(copy);
  // The store is destroyed before the file is read, so the check covers what is on disk once the
  // store is gone.
  store.reset();
  EXPECT_EQ(dir_.Read("bookmark.ini"), "Work|P2|555 2000\n");
}

// Without a selection nothing is handed back and the result strings stay empty. Connecting is not
// an edit, so the changed flag stays down.
TEST_F(BookmarkRulesTest, ConnectHandsBackTheSelectedBookmark) {
  BookmarkStore copy(*store);
  BookmarksModel dlg(copy);
  EXPECT_FALSE(dlg.Connect());
  EXPECT_EQ(dlg.PopId(), "");
  dlg.SetSelection({2});
  EXPECT_TRUE(dlg.Connect());
  EXPECT_EQ(dlg.PopId(), "P3");
  EXPECT_EQ(dlg.DialString(), "555 3000");
  EXPECT_FALSE(dlg.Changed());
}

}  // namespace
}  // namespace corvane
