/*
 * Tests the bookmark store against real files in a temporary directory, where each bookmark is a
 * line of the form name|popId|dialString. The tests seed a file or leave it out, build a store on
 * it, change the store, and compare its contents or the file's bytes. A store writes its changes
 * when it is destroyed, so a test that checks the file closes an inner scope first or calls Save.
 * The last test has a second process saving until it is killed.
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
    // Add takes the pointer by reference: on success the store owns the bookmark and the caller's
    // pointer is null.
    EXPECT_EQ(store.Add(b, false), 0);
    EXPECT_EQ(b, nullptr);
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), "Home|P1|555 1234\n");
}

TEST(BookmarkStoreTest, AnUnchangedStoreKeepsTheFileBytes) {
  TempDir dir;
  // A rewrite from the two stored bookmarks would lose the third line, so equal bytes at the end
  // show that closing an unchanged store leaves the file alone.
  const std::string bytes = "A|1|x\r\nA|2|y\nno bars here\n";
  dir.Write(kBookmarkFileName, bytes);
  {
    BookmarkStore store(dir / kBookmarkFileName);
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x", "A|2|y"}));
    // Starts at an index no bookmark has, so 0 afterwards proves that Find set it. Both entries
    // are named A and the first one wins; the lookup is case sensitive.
    std::size_t pos = 9;
    ASSERT_NE(store.Find("A", &pos), nullptr);
    EXPECT_EQ(store.Find("A")->popId, "1");
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(store.Find("a"), nullptr);
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), bytes);
}

// Some inputs are sized around a 149-character piece. In c|d| plus 145 y, the first 149 characters
// end just before e|f|, so reading piece by piece would turn that tail into a second bookmark. The
// CR LF text has 51 + 1 + 51 + 1 + 44 = 148 characters, which puts the CR at 149 and the LF beyond
// it.
TEST(BookmarkStoreTest, ReadsLinesAsTheHandheldDoes) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> expected;
  } cases[] = {
      {"four parts", "n|p|d1|d2\n", {"n|p|d1|d2"}},
      {"lines lacking two bars and an empty last line", "a|b\nnone\n|x|\n\n", {"|x|"}},
      {"no final line feed", "n|p|d", {"n|p|d"}},
      {"parts cut to their widths",
       std::string(60, 'n') + "|" + std::string(55, 'p') + "|" + std::string(20, 'd') + "\n",
       {std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(20, 'd')}},
      // An older file's overlong line is one bookmark, never a phantom one
      // made of the line's tail.
      {"a line longer than 149 characters is still one bookmark",
       "a|b|" + std::string(200, 'x') + "\nc|d|" + std::string(145, 'y') + "e|f|\n",
       {"a|b|" + std::string(99, 'x'), "c|d|" + std::string(99, 'y')}},
      {"a 151-character name", std::string(149, 'n') + "48|P1|555\n", {std::string(51, 'n') + "|P1|555"}},
      {"a CR LF line end is one character, also where a piece ends",
       std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(44, 'd') + "\r\n",
       {std::string(51, 'n') + "|" + std::string(51, 'p') + "|" + std::string(44, 'd')}},
      {"parts are cut from the whole line, past 1023 characters too",
       std::string(7 * 149, 'x') + "g|h|i\n" + "j|k|l\n", {std::string(51, 'x') + "|h|i", "j|k|l"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write(kBookmarkFileName, c.file);
    BookmarkStore store(dir / kBookmarkFileName);
    EXPECT_EQ(Lines(store), c.expected) << c.what;
  }
}

// The room is what 148 characters leave after two bars, the id and the dial string, but at most
// 51: P1 with 555 1234 leaves 136, so 51. The accented id is four bytes but counts as three,
// giving 148 - 2 - 3 - 96 = 47. A part that is too wide, or holds a bar or a line feed, gives 0.
TEST(BookmarkStoreTest, NameRoomKeepsTheLineWithinWhatIsReadBack) {
  const std::string pop40(40, 'p'), dial99(99, 'd');
  struct Case {
    std::string popId, dialString;
    std::size_t room;
  } cases[] = {
      {"P1", "555 1234", 51},                       // capped at the name's width
      {pop40, dial99, 7},                           // 7 + 40 + 99 + 2 = 148
      {pop40 + "pppp", dial99, 3},                  // counted in characters
      {std::string(47, 'p'), dial99, 0},            // nothing left for a name
      {std::string(52, 'p'), "1", 0},               // the id would be cut
      {"P1", std::string(100, 'd'), 0},             // the dial string would be cut
      {"A|B", "1", 0},
      {"P1", "1\n2", 0},
      {"\xc3\x8ele", std::string(96, 'd'), 47},     // "Île": three characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BookmarkStore::NameRoom(c.popId, c.dialString), c.room) << c.popId << " " << c.dialString;
  }
}

// Every line written fits what a read takes in, so the file reads back as
// the bookmarks that were saved: a name too long for its line is cut, the
// dial string never.
TEST(BookmarkStoreTest, LongBookmarksReadBackAsThemselves) {
  TempDir dir;
  const std::string longName(151, 'n');
  const std::string pop40(40, 'p'), dial99(99, 'd');
  {
    BookmarkStore store(dir / kBookmarkFileName);
    auto a = Make(longName.c_str(), "P1", "555 1234");
    auto b = Make("Paris 11e", pop40.c_str(), dial99.c_str());
    auto c = Make("After", "P2", "1");
    ASSERT_EQ(store.Add(a, false), 0);
    ASSERT_EQ(store.Add(b, false), 0);
    ASSERT_EQ(store.Add(c, false), 0);
  }
  const std::string file = dir.Read(kBookmarkFileName);
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = file.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    EXPECT_LE(end - start, BookmarkStore::kMaxStoredLineChars) << "line " << lines;
  }
  EXPECT_EQ(lines, 3u);
  BookmarkStore again(dir / kBookmarkFileName);
  EXPECT_EQ(Lines(again), (std::vector<std::string>{std::string(51, 'n') + "|P1|555 1234",
                                                    "Paris 1|" + pop40 + "|" + dial99, "After|P2|1"}));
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

  // This name differs from Home only in case, so it counts as new and goes to the end. The
  // replacement that follows keeps Home at index 1, between Work and Gym.
  auto other = Make("home", "4", "d");
  EXPECT_EQ(store.Add(other, false), 0);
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
      // Destroyed with changes pending, so the file check after this scope shows that a copy's
      // destructor does not write either.
      BookmarkStore copy(store);
      EXPECT_EQ(Lines(copy), Lines(store));
      EXPECT_FALSE(copy.Modified());
      copy.RemoveAt(0);
      auto c = Make("C", "3", "z");
      copy.Add(c, false);
      EXPECT_TRUE(copy.Modified());
      EXPECT_FALSE(copy.Save());
    }
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x", "B|2|y"}));
    EXPECT_EQ(dir.Read(kBookmarkFileName), "A|1|x\nB|2|y\n");

    BookmarkStore copy(store);
    copy.RemoveAt(1);
    // Leaves the copy empty and the store changed, so the store's own destructor writes the one
    // remaining line.
    store.TakeOver(copy);
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(Lines(store), (std::vector<std::string>{"A|1|x"}));
  }
  EXPECT_EQ(dir.Read(kBookmarkFileName), "A|1|x\n");
}

// A save seen or killed at any moment leaves one whole version of the file.
TEST(BookmarkStoreTest, AKillDuringSaveLeavesAWholeFile) {
  TempDir dir;
  // Both versions have the same length, 10 * 69 + 90 * 70 + 200 * 71 = 21190 bytes, and differ in
  // each line, so a truncated file or a mix of the two equals neither.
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
    // Has no exit: the child must not return into the test framework, and the parent's SIGKILL is
    // what ends it. Odd rounds save version b and even rounds a, starting from a file that holds
    // a.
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
  // With the parent's own write end closed, a child that dies early makes the read return 0
  // instead of blocking forever.
  close(fds[1]);
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  // While the child keeps saving, a reader only ever finds a whole version;
  // the kill then lands somewhere in a save.
  int partial = 0;
  for (int i = 0; i < 50; ++i) {
    std::string seen = dir.Read(kBookmarkFileName);
    // Only counted, because an assertion that left the test here would leave the child running.
    if (seen != a && seen != b) ++partial;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(partial, 0);

  std::string now = dir.Read(kBookmarkFileName);
  EXPECT_TRUE(now == a || now == b) << "file of " << now.size() << " bytes is neither version";
}

}  // namespace
}  // namespace corvane
