/*
 * Checks how an upload body is split into records, which column names the fields carry, and how
 * long a field may be. Line builds well-formed record text for the splitting cases, while the
 * length cases fill the field array directly and never pass through the splitter. Fields are
 * numbered from 1 in Line but from 0 in the arrays, so field 13 is index 12.
 */
#include "collector/QualityRecordFields.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A record line as the agent writes it, fields 1..39 given by `value`.
std::string Line(std::string (*value)(int)) {
  std::string line = "\"";
  // The separator closes one value's quote and opens the next, so only the very first quote is
  // written on its own.
  for (int i = 1; i <= 39; ++i) line += value(i) + (i < 39 ? "\",\"" : "\"\r\n");
  return line;
}

TEST(QualityRecordFieldsTest, SplitsWholeRecordsOnly) {
  const std::string plain = Line([](int i) { return std::to_string(i); });
  const std::string empty = Line([](int) { return std::string(); });
  // A lone quote or comma inside a value does not move the boundaries.
  const std::string odd = Line([](int i) { return i == 1 ? std::string("a\"b,c") : std::string("x"); });
  // Field 5 holding the separator makes a fortieth piece, which is refused. A bare line end leaves
  // an empty line, too short for its two quotes.
  struct Case {
    const char* name;
    std::string body;
    int records;  // -1: not whole records
  } cases[] = {
      {"empty body", "", 0},
      {"one record", plain, 1},
      {"two records", plain + empty, 2},
      {"quote and comma in a value", odd, 1},
      {"last record without its line end", plain + plain.substr(0, plain.size() - 2), -1},
      {"record cut short", plain.substr(0, 40), -1},
      {"a single field", "\"" + std::string(37 * 4, ' ') + "\"\r\n", -1},
      {"a value holding the separator", Line([](int i) { return i == 5 ? std::string("a\",\"b") : std::string(); }), -1},
      {"unquoted line", "1,2,3\r\n", -1},
      {"line end only", "\r\n", -1},
  };
  for (const auto& c : cases) {
    auto records = SplitQualityRecords(c.body);
    if (c.records < 0) {
      // One bad record voids the whole body: the good record ahead of the unfinished one is not
      // handed back.
      EXPECT_FALSE(records) << c.name;
      continue;
    }
    ASSERT_TRUE(records) << c.name;
    EXPECT_EQ(static_cast<int>(records->size()), c.records) << c.name;
  }
  auto one = SplitQualityRecords(plain);
  EXPECT_EQ((*one)[0][0], "1");
  // The last value has lost its closing quote as well, though no separator follows it.
  EXPECT_EQ((*one)[0][38], "39");
  EXPECT_EQ((*SplitQualityRecords(odd))[0][0], "a\"b,c");
  EXPECT_EQ((*SplitQualityRecords(empty))[0][12], "");
}

TEST(QualityRecordFieldsTest, ColumnsNameTheFieldsTheAgentFills) {
  const auto& c = QualityRecordColumns();
  EXPECT_STREQ(c[0], "user_name");
  EXPECT_STREQ(c[12], "pop_id");
  EXPECT_STREQ(c[19], "connection_time");
  EXPECT_STREQ(c[29], "error_code");
  EXPECT_STREQ(c[38], "city");
  // A sample from each run of unnamed columns, with both ends of the longest, so a name shifted by
  // one place shows.
  for (int empty : {3, 6, 7, 8, 20, 28}) EXPECT_STREQ(c[empty], "") << empty;
}

TEST(QualityRecordFieldsTest, FieldsAreHeldToWhatTheAgentWrites) {
  // The other fields stay empty and so within their limits; an index reported can only come from
  // the field set here.
  auto with = [](std::size_t field, std::string value) {
    QualityRecordFields f;
    f[field] = std::move(value);
    return f;
  };
  // Repeats a piece of several bytes, which the string constructor's fill cannot do. 32 two-byte
  // characters take 64 bytes and still fit a limit of 32, so the limit must count characters.
  auto times = [](int n, const std::string& piece) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  // `oversized` is the zero-based index expected back. The error code's limit is 11, the width of
  // -2147483648, so twelve characters are one too many.
  const struct {
    const char* name;
    QualityRecordFields fields;
    std::optional<std::size_t> oversized;
  } cases[] = {
      {"all empty", {}, std::nullopt},
      {"access-point ID of 32", with(12, std::string(32, 'P')), std::nullopt},
      {"access-point ID of 33", with(12, std::string(33, 'P')), 12},
      {"32 characters of two bytes", with(12, times(32, "\xC3\xA9")), std::nullopt},
      {"33 characters of two bytes", with(12, times(33, "\xC3\xA9")), 12},
      {"user name of 256", with(0, std::string(256, 'u')), std::nullopt},
      {"user name of 257", with(0, std::string(257, 'u')), 0},
      {"country code of 3", with(36, "USA"), 36},
      {"device type of 36", with(5, std::string(36, 'm')), 5},
      {"an always empty field", with(3, "x"), 3},
      {"an error code of 12 digits", with(29, "-12345678901"), 29},
  };
  for (const auto& c : cases) EXPECT_EQ(OversizedField(c.fields), c.oversized) << c.name;
}

}  // namespace
}  // namespace corvane
