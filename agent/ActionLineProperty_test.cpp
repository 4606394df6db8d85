// Random templates and random values: the expansion always scans into the
// options of the template, with each macro standing for a plain word, up to
// the first option that would not fit the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "actions/ExpandActionArguments.h"
#include "actions/MacroTable.h"
#include "actions/RunEventActions.h"
#include "agent/AgentCommandLine.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/Utf8.h"
#include "settings/CustomerProfile.h"

namespace corvane {
namespace {

TEST(ActionLineProperty, RandomTemplatesAndValuesKeepTheTemplatesOptions) {
  auto hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer(*hive, profile);
  MacroTable macros;
  macros.InitMacroTable(customer);
  const char* names[] = {"<PopID>", "<City>", "<UserName>"};
  const char* pieces[] = {"-", " ", "\"", "c", "b", "o", "u", "a", ",", "-o ", "-u \"", "\" "};
  const char* valuePieces[] = {"-", " ", "\"", "h", "b", "c", "1", "x y", "-h 127.0.0.1:9"};
  std::mt19937 random(18);
  for (int round = 0; round < 20000; ++round) {
    std::string templ = "\\Program Files\\Nomra\\Flowmark.exe ";
    std::string neutral = templ;
    const int parts = 1 + static_cast<int>(random() % 12);
    for (int p = 0; p < parts; ++p) {
      if (random() % 3 == 0) {
        const std::size_t name = random() % 3;
        templ += names[name];
        neutral += static_cast<char>(1 + name);  // a plain word for the agent
      } else {
        const char* piece = pieces[random() % std::size(pieces)];
        templ += piece;
        neutral += piece;
      }
    }
    std::size_t valueChars[3];
    for (std::size_t m = 0; m < 3; ++m) {
      std::string value;
      const int n = static_cast<int>(random() % 4);
      for (int k = 0; k < n; ++k) value += valuePieces[random() % std::size(valuePieces)];
      macros.SetMacro(names[m], value);
      valueChars[m] = CharCount(value);
    }
    const std::string arguments = ExpandActionArguments(macros, templ);
    const auto got = ScanAgentCommandLine(arguments);
    const auto want = ScanAgentCommandLine(neutral);
    auto isWord = [](char c) { return c >= 1 && c <= 3; };
    ASSERT_LE(got.size(), want.size()) << templ << "\n  gives " << arguments;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string wantLetter = want[i].letter.size() == 1 && isWord(want[i].letter[0]) ? "x" : want[i].letter;
      ASSERT_EQ(got[i].letter, wantLetter) << templ << "\n  gives " << arguments;
      if (std::ranges::none_of(want[i].value, isWord)) {
        ASSERT_EQ(got[i].value, want[i].value) << templ << "\n  gives " << arguments;
      }
    }
    if (got.size() < want.size()) {
      // Options are left out only when the whole expansion may not fit: at
      // most the template's text after its first "-" with every value in
      // it, two quotes per option and one character more per value.
      const std::string_view rest = std::string_view(neutral).substr(neutral.find('-'));
      std::size_t most = 2 * want.size();
      for (char c : rest) most += isWord(c) ? valueChars[c - 1] + 1 : 1;
      const std::size_t prefix = CharCount(neutral) - CharCount(rest);
      const std::size_t room =
          std::min(kMaxActionArgumentChars, std::min(kMaxActionCommandChars, 2 * CharCount(templ) - 1) - prefix);
      ASSERT_GT(most, room) << templ << "\n  gives " << arguments;
    }
  }
}

}  // namespace
}  // namespace corvane
