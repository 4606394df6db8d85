/*
 * Checks the translation lookup and the fallback to English with a small German table installed as
 * the callback. The table mixes usable translations with ones whose conversions do not fit, so
 * both outcomes of TrFormat are covered. The last test compares conversion lists directly and
 * needs no callback.
 */
#include "platform/system/TranslatedText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane {
namespace {

std::string Translation(const char* context, const char* source) {
  struct Entry {
    const char* source;
    const char* translation;
  } const table[] = {
      {"Connecting...", "Verbinde..."},
      {"Connected to %s %s", "Verbunden mit %s %s"},
      {"Attempt %d of %d, %s", "Versuch %s von %d, %d"},  // kinds swapped: never used
      {"Duration: %s", "Dauer: %s %s"},                   // one argument too many
      {"%d%% done", "%d %% fertig"},
  };
  // Returning the source is how a callback reports that it has no translation; a foreign context
  // gets that even for a text in the table.
  if (std::strcmp(context, kTextContext) != 0) return source;
  for (const Entry& e : table) {
    if (std::strcmp(e.source, source) == 0) return e.translation;
  }
  return source;
}

class TranslatedTextTest : public ::testing::Test {
 protected:
  // The callback is global to the process, so one left installed would leak into later tests.
  void TearDown() override { SetTextTranslation(nullptr); }
};

TEST_F(TranslatedTextTest, EnglishWithoutATranslation) {
  EXPECT_EQ(Tr("Connecting..."), "Connecting...");
  EXPECT_EQ(TrFormat("Connected to %s %s", "Boston", "555"), "Connected to Boston 555");
}

TEST_F(TranslatedTextTest, FillsTheTranslatedFormatOnlyWhenItTakesTheSameArguments) {
  SetTextTranslation(&Translation);
  EXPECT_EQ(Tr("Connecting..."), "Verbinde...");
  EXPECT_EQ(TrIn("other", "Connecting..."), "Connecting...");
  EXPECT_EQ(Tr("not in the table"), "not in the table");
  EXPECT_EQ(TrFormat("Connected to %s %s", "Boston", "555"), "Verbunden mit Boston 555");
  // The lists are {d, d, s} and {s, d, d}, so the English format is used.
  EXPECT_EQ(TrFormat("Attempt %d of %d, %s", 1, 3, "Boston"), "Attempt 1 of 3, Boston");
  EXPECT_EQ(TrFormat("Duration: %s", "00:01:02"), "Duration: 00:01:02");
  EXPECT_EQ(TrFormat("%d%% done", 40), "40 % fertig");
}

TEST(SameConversions, ComparesKindsAndOrderNotFlagsOrWidths) {
  struct Case {
    const char* source;
    const char* translated;
    bool same;
  } cases[] = {
      {"%s %s", "%s - %s", true}, {"%02d:%02d", "%d.%d", true}, {"%u seconds", "%d seconds", false},
      {"%ld", "%d", false},       {"%d", "%*d", false},         {"%s %d", "%2$d %1$s", false},
      {"100%%", "100 %%", true},  {"%s", "%s %", false},        {"", "", true},
  };
  // The streamed pair names the failing row, since all rows share this one expectation.
  for (const Case& c : cases)
    EXPECT_EQ(SameConversions(c.source, c.translated), c.same) << c.source << " | " << c.translated;
}

}  // namespace
}  // namespace corvane
