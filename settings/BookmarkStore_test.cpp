/*
 * Drives the bookmark store through real files in a temporary directory: loading lines, adding and
 * replacing by name, working copies and writing back. Each test creates its directory before the
 * store, so the store's destructor still has a place to write. Inner braces end a store's life
 * early where the test then compares the file's bytes. Lines turns a store back into text, so
 * content and order are checked together.
 */
#include "settings/BookmarkStore.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::TempDir;

std::unique_ptr<Bookmark> Make(const char* name, const char* pop, const char* dial) {
  return std::make_unique<Bookmark>(name, pop, dial);
}

std::vector<std::string> Lines(const BookmarkStore& store) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < store.Count(); ++i) {
    const Bookmark& b = store.At(i);
    out.push_back(b.name + "|" + b.popId + "|" + b.dialString);
  }
  return out;
}

TEST(BookmarkStoreTest, NoFileGivesAnEmptyStoreAndAnAddIsWrittenAtDestruction) {
  TempDir dir;
  {
    BookmarkStore store(dir / kBookmarkFileName);
    EXPECT_EQ(store.Count(), 0u);
    auto b = Make("Home", "P1", "555 1234");
    EXPECT_EQ(store.Add(b, false), 0);
    // A successful Add moves the bookmark into the store, which leaves the caller's pointer null.
    EXPECT_EQ(b, nullptr);
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), "Home|P1|555 1234\n");
}

TEST(BookmarkStoreTest, AnUnchangedStoreKeepsTheFileBytes) {
  TempDir dir;
  // The last line has no bars and is skipped on load, so writing this store back would lose it.
  // Equal bytes at the end therefore show that nothing was saved.
  const std::string bytes = "A|1|x\r\nA|2|y\nno bars here\n";
  dir.Write(kBookmarkFileName, bytes);
  {
    BookmarkStore store(dir / kBookmarkFileName);
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x", "A|2|y"}));
    // Starts at 9 so that the 0 expected below can only come from Find, which stops at the first
    // of the two bookmarks named A.
    std::size_t pos = 9;
    ASSERT_NE(store.Find("A", &pos), nullptr);
    EXPECT_EQ(store.Find("A")->popId, "1");
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(store.Find("a"), nullptr);
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), bytes);
}

TEST(BookmarkStoreTest, ReadsLinesAsTheHandheldDoes) {
  // Each piece is parsed as a line of its own. In the row with 200 x, "a|b|" and 145 x fill the
  // first 149 characters; the other 55 have no bars and are dropped. After "c|d|" and 145 y, the
  // next piece starts exactly at "e|f|" and becomes a bookmark.
  struct Case {
    const char* what;
    // In the CR LF row the text is 51 + 1 + 51 + 1 + 44 = 148 characters, so the line end must
    // count as one to fit into 149. In the last row, seven pieces of x are skipped before "g|h|i".
    std::string file;
    std::vector<std::string> expected;
  } cases[] = {
      {"four parts", "n|p|d1|d2\n", {"n|p|d1|d2"}},
      {"lines lacking two bars and an empty last line", "a|b\nnone\n|x|\n\n", {"|x|"}},
      {"no final line feed", "n|p|d", {"n|p|d"}},
      {"parts cut to their widths",
       std::string(60, 'n') + "|" + std::string(55, 'p') + "|" + std::string(20, 'd') + "\n",
       {std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(20, 'd')}},
      {"a line longer than 149 characters arrives in pieces",
       "a|b|" + std::string(200, 'x') + "\nc|d|" + std::string(145, 'y') + "e|f|\n",
       {"a|b|" + std::string(99, 'x'), "c|d|" + std::string(99, 'y'), "e|f|"}},
      {"a CR LF line end is one character, also where a piece ends",
       std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(44, 'd') + "\r\n",
       {std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(44, 'd')}},
      {"pieces are cut from the whole line, past 1023 characters too",
       std::string(7 * 149, 'x') + "g|h|i\n", {"g|h|i"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write(kBookmarkFileName, c.file);
    BookmarkStore store(dir / kBookmarkFileName);
    EXPECT_EQ(Lines(store), c.expected) << c.what;
  }
}

TEST(BookmarkStoreTest, AddComparesNamesExactlyAndReplaceKeepsThePosition) {
  TempDir dir;
  dir.Write(kBookmarkFileName, "Work|1|a\nHome|2|b\nGym|3|c\n");
  BookmarkStore store(dir / kBookmarkFileName);
  EXPECT_FALSE(store.Modified());

  auto dup = Make("Home", "9", "z");
  EXPECT_EQ(store.Add(dup, false), -1);
  ASSERT_NE(dup, nullptr);  // still the caller's
  EXPECT_FALSE(store.Modified());

  // Differs from "Home" only in case, so it counts as a new name and is appended although replace
  // is off.
  auto other = Make("home", "4", "d");
  EXPECT_EQ(store.Add(other, false), 0);
  // The bookmark refused above is offered again; with replace on it takes index 1 instead of
  // moving to the end.
  EXPECT_EQ(store.Add(dup, true), 0);
  EXPECT_TRUE(store.Modified());
  EXPECT_EQ(Lines(store), (std::vector<std::string>{"Work|1|a", "Home|9|z", "Gym|3|c", "home|4|d"}));

  ASSERT_TRUE(store.Save());
  EXPECT_EQ(dir.Read(kBookmarkFileName), "Work|1|a\nHome|9|z\nGym|3|c\nhome|4|d\n");
}

TEST(BookmarkStoreTest, AWorkingCopyIsNeverWrittenAndCanBeTakenOver) {
  TempDir dir;
  dir.Write(kBookmarkFileName, "A|1|x\nB|2|y\n");
  {
    BookmarkStore store(dir / kBookmarkFileName);
    {
      BookmarkStore copy(store);
      EXPECT_EQ(Lines(copy), Lines(store));
      EXPECT_FALSE(copy.Modified());
      copy.RemoveAt(0);
      auto c = Make("C", "3", "z");
      copy.Add(c, false);
      EXPECT_TRUE(copy.Modified());
      EXPECT_FALSE(copy.Save());
    }
    // The modified copy has been destroyed by now, and neither the store nor its file shows its
    // changes.
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x", "B|2|y"}));
    EXPECT_EQ(dir.Read(kBookmarkFileName), "A|1|x\nB|2|y\n");

    BookmarkStore copy(store);
    copy.RemoveAt(1);
    // Sets modified on the store, so its destructor at the closing brace writes the shorter list.
    store.TakeOver(copy);
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x"}));
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), "A|1|x\n");
}

// A save seen or killed at any moment leaves one whole version of the file.
TEST(BookmarkStoreTest, AKillDuringSaveLeavesAWholeFile) {
  TempDir dir;
  // The two versions differ only in the tag, so a mixture matches neither. A line has at most 71
  // characters and a dial string 60, so loading cuts nothing and a save reproduces these bytes.
  auto contentOf = [](char tag) {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "name" + std::to_string(i) + "|" + tag + "|" + std::string(60, tag) + "\n";
    return s;
  };
  const std::string a = contentOf('a');
  const std::string b = contentOf('b');
  dir.Write(kBookmarkFileName, a);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    BookmarkStore store(dir / kBookmarkFileName);
    // The loop has no exit, so the child does not run on into the parent's checks; the kill ends
    // it.
    for (int round = 1;; ++round) {
      const char tag = round % 2 ? 'b' : 'a';
      for (std::size_t i = 0; i < store.Count(); ++i) {
        store.At(i).popId = std::string(1, tag);
        store.At(i).dialString = std::string(60, tag);
      }
      store.Save();
      if (round == 1) (void)!write(fds[1], "x", 1);
    }
  }
  // With the parent's write end closed, the read below returns 0 instead of blocking if the child
  // dies before its first save.
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  // While the child keeps saving, a reader only ever finds a whole version;
  // the kill then lands somewhere in a save.
  int partial = 0;
  for (int i = 0; i < 50; ++i) {
    std::string seen = dir.Read(kBookmarkFileName);
    if (seen != a && seen != b) ++partial;
  }
  kill(child, SIGKILL);
  int status = 0;
  // Once the child is reaped, no save can change the file during the last check.
  waitpid(child, &status, 0);
  close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(partial, 0);

  std::string now = dir.Read(kBookmarkFileName);
  EXPECT_TRUE(now == a || now == b) << "file of " << now.size() << " bytes is neither version";
}

}  // namespace
}  // namespace corvane
