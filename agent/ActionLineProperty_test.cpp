// Random templates and random values: the expansion always scans into the
// options of the template, with each macro standing for a plain word.
#include <gtest/gtest.h>

#include <random>

#include "actions/ExpandActionArguments.h"
#include "actions/MacroTable.h"
#include "agent/AgentCommandLine.h"
#include "platform/registry/RegistryHive.h"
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
        templ += names[random() % 3];
        neutral += '\x01';
      } else {
        const char* piece = pieces[random() % std::size(pieces)];
        templ += piece;
        neutral += piece;
      }
    }
    for (const char* name : names) {
      std::string value;
      const int n = static_cast<int>(random() % 4);
      for (int k = 0; k < n; ++k) value += valuePieces[random() % std::size(valuePieces)];
      macros.SetMacro(name, value);
    }
    const std::string arguments = ExpandActionArguments(macros, templ);
    const auto got = ScanAgentCommandLine(arguments);
    const auto want = ScanAgentCommandLine(neutral);
    ASSERT_EQ(got.size(), want.size()) << templ << "\n  gives " << arguments;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string wantLetter = want[i].letter == "\x01" ? "x" : want[i].letter;
      ASSERT_EQ(got[i].letter, wantLetter) << templ << "\n  gives " << arguments;
      if (want[i].value.find('\x01') == std::string::npos)
        ASSERT_EQ(got[i].value, want[i].value) << templ << "\n  gives " << arguments;
    }
  }
}

}  // namespace
}  // namespace corvane
