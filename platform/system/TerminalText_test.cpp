#include "platform/system/TerminalText.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(TerminalText, ShowsWhatWouldControlTheTerminalAsEscapes) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"Paris 1", "Paris 1"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},  // sets the title, clears the screen
      {"P1\nforged line\r", "P1\\x0aforged line\\x0d"},
      {"a\tb\x7f", "a\\x09b\\x7f"},
      {"\xc2\x9b[31m", "\\u009b[31m"},                                     // C1 CSI
      {"S\xc3\xa3o Paulo \xe2\x82\xac", "S\xc3\xa3o Paulo \xe2\x82\xac"},  // UTF-8 stands
      {"\xc2\xa0", "\xc2\xa0"},                                            // a no-break space is printable
      {"x\xff\xc3", "x\xef\xbf\xbd\xef\xbf\xbd"},                          // bytes that are not UTF-8
      {std::string_view("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvane
