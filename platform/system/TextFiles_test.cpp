/*
 * Checks the text-file helpers against real files, with a fresh temporary folder in each test.
 * Line reading goes through ReadAll, which writes the bytes, opens a reader and collects its
 * pieces until the reader reports the end. Writing is checked by reading the file back and by
 * counting the folder's entries, so a leftover temporary file would show. The UTF-16 test compares
 * raw bytes as well as converted text, so that matching mistakes in writing and reading cannot
 * cancel out.
 */
#include "platform/system/TextFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// EXPECT is used because ASSERT cannot stand in a function that returns a value. The null check in
// the loop then turns a failed open into an empty list instead of a crash.
std::vector<std::string> ReadAll(const testing::TempDir& dir, std::string_view content) {
  auto reader = TextLineReader::Open(dir.Write("in.txt", content));
  EXPECT_NE(reader, nullptr);
  std::vector<std::string> lines;
  std::string line;
  while (reader && reader->ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST(TextLineReader, LineEndsAndInvalidBytes) {
  testing::TempDir dir;
  using V = std::vector<std::string>;
  // Pieces keep their line ends, a lone "\r" ends nothing, and a last line without an end still
  // counts. In the bad case \xFF and \xC3 are each invalid, so two U+FFFD come out and "("
  // survives.
  struct Case {
    std::string content;
    V lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a\r\n", "b\n", "c"}},
      {"\n\n", {"\n", "\n"}},
      {"x\ry\n", {"x\ry\n"}},
      {"bad\xFF\xC3(\n", {"bad\xEF\xBF\xBD\xEF\xBF\xBD(\n"}},
      {"\xE2\x82\xAC\n", {"\xE2\x82\xAC\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(dir, c.content), c.lines) << c.content;
}

TEST(TextLineReader, LongLinesArriveIn1023CharacterPieces) {
  testing::TempDir dir;
  // 1022 characters and a line end fit; "\r\n" counts as one, as in text mode.
  std::string fits(1022, 'a');
  EXPECT_EQ(ReadAll(dir, fits + "\r\nz"), (std::vector<std::string>{fits + "\r\n", "z"}));

  // 1023 characters fill a line; its line end comes as a line of its own.
  std::string full(1023, 'b');
  EXPECT_EQ(ReadAll(dir, full + "\n"), (std::vector<std::string>{full, "\n"}));

  // Characters, not bytes: 2500 two-byte characters make pieces of 1023, 1023 and 454.
  std::string wide;
  for (int i = 0; i < 2500; ++i) wide += "\xC3\xA9";
  auto lines = ReadAll(dir, wide + "\n");
  // ASSERT stops the test here, because the lines below index three elements.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(CharCount(lines[0]), 1023u);
  EXPECT_EQ(CharCount(lines[1]), 1023u);
  // 2500 - 2 * 1023 leaves 454 characters, which at two bytes each are 908 bytes.
  EXPECT_EQ(lines[2], std::string(wide, 0, 454 * 2) + "\n");

  // A file larger than the reader's chunk, with characters crossing chunk borders.
  std::string big;
  // Each line is 5 + 3 + 1 = 9 bytes, 270000 in all. The odd length shifts the three-byte
  // character against any power-of-two border.
  for (int i = 0; i < 30000; ++i) big += "line \xE2\x82\xAC\n";
  auto many = ReadAll(dir, big);
  ASSERT_EQ(many.size(), 30000u);
  EXPECT_EQ(many.back(), "line \xE2\x82\xAC\n");
}

TEST(TextLineReader, MissingFileOrFolderGivesNull) {
  testing::TempDir dir;
  EXPECT_EQ(TextLineReader::Open(dir / "missing.txt"), nullptr);
  // POSIX lets a folder be opened for reading and fails only at the read, so null here takes more
  // than a successful open.
  EXPECT_EQ(TextLineReader::Open(dir.path()), nullptr);
}

TEST(WriteFileAtomically, ReplacesContentWithModeAndLeavesNoTemporary) {
  testing::TempDir dir;
  auto path = dir.Write("bookmark.ini", "old content");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(dir.Read("bookmark.ini"), "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The call above gave no mode, so this pins the default: readable and writable by the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The explicit length keeps the NUL and the "b" after it; a plain literal would end at "a".
  ASSERT_TRUE(WriteFileAtomically(dir / "shared.txt", std::string("a\0b", 3), 0644));
  EXPECT_EQ(dir.Read("shared.txt"), std::string("a\0b", 3));
  ASSERT_EQ(stat((dir / "shared.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // bookmark.ini and shared.txt; a temporary left behind would make it three.
  EXPECT_EQ(entries, 2u);
}

TEST(WriteFileAtomically, FailureKeepsTheOldFile) {
  testing::TempDir dir;
  EXPECT_FALSE(WriteFileAtomically(dir / "no-such-folder" / "f.txt", "x"));
  // A target that is a folder cannot be replaced; the folder stays as it was.
  std::filesystem::create_directory(dir / "folder");
  dir.Write("folder/inner", "keep");
  EXPECT_FALSE(WriteFileAtomically(dir / "folder", "x"));
  EXPECT_EQ(dir.Read("folder/inner"), "keep");
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The iterator does not descend, so only "folder" itself counts, not the file inside it.
  EXPECT_EQ(entries, 1u);
}

TEST(Utf16LeFiles, WriteAppendRead) {
  testing::TempDir dir;
  auto path = dir / "Thruput.dat";
  ASSERT_TRUE(WriteUtf16LeFile(path, "A\xC3\xA9"));
  EXPECT_EQ(dir.Read("Thruput.dat"), std::string("A\0\xE9\0", 4));  // no byte-order mark
  ASSERT_TRUE(AppendUtf16LeFile(path, "\n1"));
  // Appending to a file that does not exist yet has to create it.
  ASSERT_TRUE(AppendUtf16LeFile(dir / "new.tmp", "x"));
  std::string text;
  ASSERT_TRUE(ReadUtf16LeFile(path, text));
  EXPECT_EQ(text, "A\xC3\xA9\n1");
  ASSERT_TRUE(ReadUtf16LeFile(dir / "new.tmp", text));
  EXPECT_EQ(text, "x");
  EXPECT_FALSE(ReadUtf16LeFile(dir / "missing", text));

  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(path, bytes));
  // Four UTF-16 units (A, é, line feed, 1) at two bytes each; a byte-order mark added by the
  // append would make it ten.
  EXPECT_EQ(bytes.size(), 8u);
  EXPECT_FALSE(ReadFileBytes(dir / "missing", bytes));
}

}  // namespace
}  // namespace corvane
