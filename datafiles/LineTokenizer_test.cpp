#include "datafiles/LineTokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvane {
namespace {

std::vector<std::string> Split(std::string line, int capacity) {
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  std::vector<char*> fields(static_cast<std::size_t>(capacity), nullptr);
  int n = SplitFields(buffer.data(), fields.data(), capacity);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    // Every field must point into the caller's buffer.
    EXPECT_GE(fields[i], buffer.data());
    EXPECT_LT(fields[i], buffer.data() + buffer.size());
    out.emplace_back(fields[i]);
  }
  return out;
}

TEST(SplitFields, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    int capacity;
    V fields;
  } cases[] = {
      {"a,b,c", 5, {"a", "b", "c"}},
      {"a,,b", 5, {"a", "", "b"}},
      {"a,b,", 5, {"a", "b", ""}},
      {"", 5, {""}},
      {"1,2,3,4,5", 4, {"1", "2", "3", "4"}},
      {"1,2", 1, {"1"}},
      {"\"x, y\",z", 5, {"x, y", "z"}},
      {"\"say \"\"hi\"\"\",2", 5, {"say \"hi\"", "2"}},
      {"\"a\"\"\"\"b\",c", 5, {"a\"b", "c"}},  // a run of four gives one
      {"\"abc", 5, {"\"abc"}},                  // no closing quote
      {"\"ab\"c,d", 5, {"ab", "", "d"}},        // one character after the quote is dropped
      {"\"x\",", 5, {"x", ""}},
      {"\"x\"", 5, {"x"}},
      {"\"\",q", 5, {"", "q"}},
      {"\"ab\"\xC3\xA9,d", 5, {"ab", "", "d"}},  // the dropped character is a whole é
      {"a, b", 5, {"a", " b"}},
      {",", 5, {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line, c.capacity), c.fields) << c.line;
}

TEST(SplitFields, StopsAtCapacityWithoutTouchingTheRest) {
  char line[] = "1,2,3,4,5";
  char* fields[2];
  ASSERT_EQ(SplitFields(line, fields, 2), 2);
  EXPECT_STREQ(fields[1], "2");
  EXPECT_STREQ(line + 4, "3,4,5");  // the comma after the last field ends it, nothing more
  EXPECT_EQ(SplitFields(line, fields, 0), 0);
}

TEST(NextField, CursorContinuesAndEnds) {
  char line[] = "p,\"q\"";
  FieldCursor cursor;
  EXPECT_STREQ(NextField(line, cursor), "p");
  EXPECT_STREQ(NextField(nullptr, cursor), "q");
  EXPECT_EQ(NextField(nullptr, cursor), nullptr);
  EXPECT_EQ(NextField(nullptr, cursor), nullptr);
}

TEST(LineEnds, CutAndSkippable) {
  struct Case {
    const char* line;
    const char* cut;
    bool skippable;
  } cases[] = {
      {"", "", true},
      {"\r\n", "", true},
      {"\n", "", true},
      {"# comment\r\n", "# comment", true},
      {" indented\n", " indented", true},
      {"data,1\r\n", "data,1", false},
      {"\tdata\n", "\tdata", false},
      {",,\n", ",,", false},
      {"a\rb\nc", "a", false},
      {"a\nb\rc", "a", false},
  };
  for (const Case& c : cases) {
    std::string buffer = c.line;
    EXPECT_EQ(IsSkippableLine(buffer.data()), c.skippable) << c.line;
    EXPECT_STREQ(buffer.c_str(), c.cut);
  }
}

TEST(CopyBounded, BoundsAndTerminates) {
  char dest[8];
  std::memset(dest, 'X', sizeof dest);
  EXPECT_EQ(CopyBounded(dest, "abcdef", 3), dest);
  EXPECT_STREQ(dest, "abc");
  EXPECT_EQ(dest[4], 'X');  // nothing written past position n

  std::memset(dest, 'X', sizeof dest);
  CopyBounded(dest, "a", 3);
  EXPECT_EQ(std::string(dest, 4), std::string("a\0\0\0", 4));
  EXPECT_EQ(dest[4], 'X');

  std::memset(dest, 'X', sizeof dest);
  CopyBounded(dest, "ab\xC3\xA9", 3);  // é does not fit whole
  EXPECT_EQ(std::string(dest, 4), std::string("ab\0\0", 4));

  EXPECT_EQ(CopyBounded("abcdef", 3), "abc");
  EXPECT_EQ(CopyBounded("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");  // characters, not bytes
  EXPECT_EQ(CopyBounded("a", 3), "a");
}

// The splitter that knows the line's length against the one that measures
// it: the same fields, byte for byte, for every line of up to seven
// characters over commas, quotes, a letter and a two-byte character, and for
// lines long enough for the comma search that takes 64 bytes at a time.
TEST(SplitFieldsWithLengths, AgreesWithTheZeroTerminatedSplitter) {
  auto check = [](const std::string& line) {
    for (int capacity : {1, 2, 3, 4, 28, 29}) {
      std::vector<char> a(line.begin(), line.end()), b(line.begin(), line.end());
      a.push_back('\0');
      b.push_back('\0');
      std::vector<char*> plain(static_cast<std::size_t>(capacity));
      std::vector<FieldSpan> spans(static_cast<std::size_t>(capacity));
      const int n = SplitFields(a.data(), plain.data(), capacity);
      ASSERT_EQ(SplitFields(b.data(), line.size(), spans.data(), capacity), n) << line << " / " << capacity;
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(std::string(spans[i].text, spans[i].size), std::string(plain[i])) << line << " / " << i;
        ASSERT_EQ(spans[i].text - b.data(), plain[i] - a.data()) << line << " / " << i;
        ASSERT_EQ(spans[i].text[spans[i].size], '\0');
      }
    }
  };
  const char* alphabet[] = {"a", ",", "\"", "\xC3\xA9"};
  std::vector<std::string> lines = {""};
  for (int length = 1; length <= 7; ++length) {
    std::vector<std::string> longer;
    for (const std::string& l : lines) {
      for (const char* c : alphabet) longer.push_back(l + c);
    }
    for (const std::string& l : longer) check(l);
    lines.swap(longer);
  }
  std::string row;
  for (int i = 0; i < 40; ++i) row += std::string(static_cast<std::size_t>(i % 9), 'x') + ",";
  check(row);
  check(row + "\"q,\"\"\",tail");
  check(std::string(63, 'y') + "," + std::string(64, 'z') + ",,");
  check(std::string(200, ','));
}

}  // namespace
}  // namespace corvane
