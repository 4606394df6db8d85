/*
 * Compares DataLineReader with TextLineReader, whose lines it has to reproduce. Expected and Read
 * turn the same temporary file into two lists of strings, one through each reader, and the lists
 * must be equal. The contents are short texts chosen around the piece length, then several
 * megabytes of generated lines; a last test covers paths that cannot be opened.
 */
#include "datafiles/DataLineReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFiles.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// The lines the character-at-a-time reader gives, each cut by CutLineEnd and
// ended at its first zero byte, as every reader of a line sees it.
std::vector<std::string> Expected(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  auto reader = TextLineReader::Open(path);
  std::string line;
  while (reader->ReadLine(line)) {
    CutLineEnd(line.data());
    // Building from c_str() drops what follows the first zero byte, which line itself still holds.
    lines.emplace_back(line.c_str());
  }
  return lines;
}

std::vector<std::string> Read(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  auto reader = DataLineReader::Open(path);
  EXPECT_NE(reader, nullptr);
  if (!reader) return lines;
  DataLineReader::Line line;
  while (reader->Next(line)) {
    EXPECT_EQ(line.text[line.size], '\0');
    EXPECT_EQ(std::strlen(line.text), line.size);
    lines.emplace_back(line.text, line.size);
  }
  // Line ends and bytes dropped after a cut count as consumed too, so the two agree at the end of
  // the file.
  EXPECT_EQ(reader->Consumed(), reader->FileSize());
  return lines;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(DataLineReader, GivesTheCutLinesOfTheCharacterReader) {
  const std::string e = "\xC3\xA9";  // two bytes, one character
  // The runs of 1021 to 1024 letters surround the limit of 1023 characters: 1022 letters and their
  // line feed fill one piece, while 1023 leave the line feed to a piece of its own, which reads as
  // an extra empty line. The zero-byte entry gives its length, 13, because the literal would
  // otherwise end at the zero.
  const std::vector<std::string> contents = {
      "",
      "a\r\nb\nc",
      "\n\n",
      "\r",
      "x\ry\n",
      "end\r",
      "bad\xFF\xC3(\n",
      "cut\xE2\x82\n",
      "\xE2\x82\xAC,Z\xC3\xBCrich\n",
      "\xF0\x9F\x98\x80\xED\xA0\x80\xC0\xAF\n",  // a 4-byte character, a surrogate, an overlong form
      std::string("nul\0inside,b\n", 13),
      ",,,\n\"q,\"\"x\"\"\",y\n",
      std::string(1021, 'a') + "\n" + std::string(1022, 'b') + "\n" + std::string(1023, 'c') + "\n" +
          std::string(1024, 'd') + "\n",
      std::string(1021, 'a') + "\r\n" + std::string(1022, 'b') + "\r\n" + std::string(1023, 'c') + "\r\n",
      std::string(2047, 'f') + "\n" + std::string(3000, 'g'),
      std::string(1023, 'h'),
      std::string(1024, 'i'),
      std::string(1022, 'j') + "\r",
      Repeat(e, 1100) + "\n" + std::string(1020, 'k') + e + e + e + e + "\n",
      std::string(1022, 'l') + "\xFF\xFE\n" + std::string(700, 'm') + "\xFF" + Repeat(e, 400) + "\n",
      Repeat("\xF0\x9F\x98\x80", 1500) + "\n",
      std::string(1500, 'n') + "\r" + std::string(10, 'o') + "\n",
  };
  testing::TempDir dir;
  for (const std::string& content : contents) {
    auto path = dir.Write("in.txt", content);
    EXPECT_EQ(Read(path), Expected(path)) << content.substr(0, 40);
  }
}

TEST(DataLineReader, LinesAcrossItsChunksMatchToo) {
  // Several megabytes of lines of every kind, so that lines, characters and
  // line ends fall across the reader's chunk borders.
  std::string content;
  // A fixed seed makes the same file on each run; it must not be zero, since the shifts and xors
  // would then yield zero for ever.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char* pieces[] = {"abc,", "\xC3\xA9", "\xE2\x82\xAC", "\xFF", "\r", "\"", ",", "x y "};
  while (content.size() < 5'000'000) {
    const std::uint64_t r = next();
    const std::size_t length = r % 16 == 0 ? 1000 + next() % 3000 : next() % 200;
    std::string line;
    while (line.size() < length) line += pieces[next() % 8];
    content += line;
    content += r % 5 == 0 ? "\r\n" : "\n";
  }
  testing::TempDir dir;
  auto path = dir.Write("big.txt", content);
  auto lines = Read(path);
  auto expected = Expected(path);
  // Checked first, as the loop below indexes both lists by the size of one.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST(DataLineReader, MissingFileOrFolderGivesNull) {
  testing::TempDir dir;
  EXPECT_EQ(DataLineReader::Open(dir / "missing.txt"), nullptr);
  // On some platforms fopen succeeds on a folder, so Open tests for one itself.
  EXPECT_EQ(DataLineReader::Open(dir.path()), nullptr);
}

}  // namespace
}  // namespace corvane
