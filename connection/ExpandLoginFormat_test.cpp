/*
 * Expands login format strings against a test world and compares the whole output text. The first
 * test covers each placeholder, the affix switch and malformed percent signs; the second covers
 * the length limit. Both reuse an output string or start it with old text, so an expansion that
 * appended instead of replacing would fail.
 */
#include "connection/ExpandLoginFormat.h"

#include <gtest/gtest.h>

#include "connection/ConnectionTestWorld.h"

namespace corvane {
namespace {

TEST(ExpandLoginFormatTest, Placeholders) {
  connection_testing::ConnectionWorld w;
  const PopRecord& plain = w.Pop({.POP = "N", .fromPhonebook = 1});
  const struct {
    const char* format;
    bool withAffixes;
    std::string expected;
  } cases[] = {
      {"%p%a%u@%d%s", true, "pre.auth/alice@example.net.suf"},
      {"%p%a%u@%d%s", false, "auth/alice@example.net"},
      {"%p%u%s", true, "pre.alice.suf"},
      {"%t\\%u", true, "CORP\\alice"},
      {"100%%", true, "100%"},
      {"%x%Y%é", true, "xYé"},
      {"alice%", true, "alice"},
      {"%", true, ""},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ConnectionCall call = w.MakeCall(c.withAffixes ? w.ProviderPop() : plain, "");
    std::string out = "old";
    ExpandLoginFormat(call, out, c.format);
    EXPECT_EQ(out, c.expected);
  }
}

// The limit counts characters, not bytes: 200 + 1 + 55 makes 256, and in the second call the
// two-byte é still fits as character 256 while the next one is dropped.
TEST(ExpandLoginFormatTest, StopsAtTwoHundredFiftySixCharacters) {
  connection_testing::ConnectionWorld w;
  w.user.userName = std::string(200, 'u');
  w.user.domain = std::string(100, 'd');
  ConnectionCall call = w.MakeCall(w.ProviderPop(), "");
  std::string out;
  ExpandLoginFormat(call, out, "%u@%dé");
  EXPECT_EQ(out, std::string(200, 'u') + "@" + std::string(55, 'd'));
  w.user.userName = std::string(255, 'u');
  ExpandLoginFormat(call, out, "%uéé");
  EXPECT_EQ(out, std::string(255, 'u') + "é");
}

}  // namespace
}  // namespace corvane
