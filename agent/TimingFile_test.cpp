/*
 * Checks TakeTimingMarks against a simpler reference reader over a table of file contents, from an
 * empty file to overlong lines and broken UTF-16. Each case works out the expected marks from its
 * bytes in memory, reads the same bytes from a temporary file, then compares both marks and checks
 * that the file is gone. The reference itself relies on ParseTimeLine, so a separate test pins the
 * marks to fixed numbers.
 */
#include "agent/TimingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// The reading a report run did before it stopped at the lines it uses: the
// whole file converted, then its first two lines of at most 1023 characters.
TimingMarks ReadWholeFile(const std::string& bytes) {
  // Takes the next line off `text`, line end included. Only what is taken is removed, so the rest
  // of an overlong line comes back as the next one: "1 2", 1020 spaces and "3 4\n" give 1023
  // characters first and then "3 4\n".
  auto nextLine = [](std::string_view& text) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    if (CharCount(line) > 1023) line = FirstChars(line, 1023);
    text.remove_prefix(line.size());
    return line;
  };
  TimingMarks marks;
  const std::string text = Utf16LeBytesToUtf8(bytes);
  std::string_view rest = text;
  if (!rest.empty()) {
    marks.dialStart = ParseTimeLine(nextLine(rest));
    // A bad first line leaves both marks empty even when the second would parse, as with "x 2\n3
    // 4\n".
    if (marks.dialStart && !rest.empty()) marks.negotiation = ParseTimeLine(nextLine(rest));
  }
  return marks;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct TimingCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;  // the file, UTF-16LE
};

std::vector<TimingCase> Cases() {
  auto w = [](const std::string& text) { return Utf8ToUtf16LeBytes(text); };
  const std::string emoji = "\xF0\x9F\x98\x80";  // a surrogate pair in the file
  // The lone surrogate case gives its length of 10 because its bytes contain zeros, at which a
  // plain C string would end.
  return {
      {"Empty", ""},
      {"StartMarkOnly", w("3000000000 30000000\n")},
      {"BothMarks", w("3000000000 30000000\n3000000001 30000001\n")},
      {"NoFinalLineEnd", w("3000000000 30000000\n3000000001 30000001")},
      {"StartMarkWithoutLineEnd", w("17 4")},
      {"ManyMarks", w(Repeat("4000000000 30000000\n", 20000))},
      {"ThirdMarkNotUsed", w("1 2\n3 4\n5 6\n")},
      {"BadFirstLine", w("x 2\n3 4\n")},
      {"BadSecondLine", w("1 2\n-\n5 6\n")},
      {"CarriageReturns", w("1 2\r\n3 4\r\n")},
      // A line over 1023 characters goes on as the next line.
      {"LongFirstLineGoesOnAsTheSecond", w("1 2" + std::string(1020, ' ') + "3 4\n5 6\n")},
      {"LongLineOfPairs", w("1 2" + Repeat(emoji, 1020) + "7 8" + Repeat(emoji, 3000) + "\n9 9\n")},
      {"SecondLineOfPairsAtTheLimit", w("1 2\n" + std::string(1010, ' ') + "12345 678" + Repeat(emoji, 4000) + "\n")},
      {"PairsThenDigitsFarOut", w("1 2" + Repeat(emoji, 1020) + std::string(1020, ' ') + "5 6\n")},
      {"OddByteAtTheEnd", w("1 2\n3 4\n") + "\x35"},
      {"LoneSurrogates", std::string("\x3D\xD8\x31\x00\x20\x00\x32\x00\x0A\x00", 10) + w("5 6\n")},
  };
}

class TimingFileTable : public ::testing::TestWithParam<TimingCase> {};

// Reading only the lines used gives what reading the whole file gave.
TEST_P(TimingFileTable, MarksAsFromTheWholeFile) {
  TempDir dir;
  const auto path = dir.Write("Thruput.tmp", GetParam().bytes);
  const TimingMarks expected = ReadWholeFile(GetParam().bytes);
  const auto marks = TakeTimingMarks(path);
  // Stops the test here, since the lines below dereference the optional.
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(marks->dialStart, expected.dialStart);
  EXPECT_EQ(marks->negotiation, expected.negotiation);
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Agent, TimingFileTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimingFile, KnownMarksAndNoFile) {
  TempDir dir;
  const auto path = dir.Write("Thruput.tmp", Utf8ToUtf16LeBytes("1 2" + std::string(1020, ' ') + "3 4\n"));
  auto marks = TakeTimingMarks(path);
  ASSERT_TRUE(marks.has_value());
  EXPECT_EQ(marks->dialStart, (FileTime{2} << 32) | 1);
  EXPECT_EQ(marks->negotiation, (FileTime{4} << 32) | 3);
  // The first call deleted the file, so the same path now yields nullopt.
  EXPECT_FALSE(TakeTimingMarks(path).has_value());
}

}  // namespace
}  // namespace corvane
