#include "actions/ExpandActionArguments.h"

#include <gtest/gtest.h>

#include "actions/MacroTable.h"
#include "actions/RunEventActions.h"
#include "platform/registry/RegistryHive.h"
#include "settings/CustomerProfile.h"

namespace corvane {
namespace {

class ExpandActionArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override { macros.InitMacroTable(customer); }

  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  MacroTable macros;
};

// Each place a value can take in the agent's grammar, with values that
// would add or swallow an option if they were copied as they are.
TEST_F(ExpandActionArgumentsTest, WritesEachValueForThePlaceItTakes) {
  struct Case {
    const char* templ;
    const char* popId;
    const char* expected;
  } cases[] = {
      // An unquoted value: kept when it is one word, else quoted.
      {"-o <PopID> -m 5", "GB-ENG", "-o GB-ENG -m 5"},
      {"-o <PopID> -m 5", "-h", "-o -h -m 5"},
      {"-o <PopID> -m 5", "", "-o \"\" -m 5"},
      {"-o <PopID> -m 5", "US1001 -h 127.0.0.1:9", "-o \"US1001 -h 127.0.0.1:9\" -m 5"},
      {"-o <PopID>", "\" -h 127.0.0.1:9", "-o \"' -h 127.0.0.1:9\""},
      {"-l <PopID>,CA,Boston -e 0", "U S", "-l \"U S,CA,Boston\" -e 0"},
      {"-l a\"<PopID> -e 0", "U S", "-l a\"U_S -e 0"},
      {"-o<PopID> -m 5", " -h x", "-o\" -h x\" -m 5"},
      // A quoted value: only its double quotes go.
      {"-u \"<PopID>\" -e 0", "a\" -h x \"", "-u \"a' -h x '\" -e 0"},
      {"-u \"<PopID>\" -e 0", "", "-u \"\" -e 0"},
      // Skipped text: the value's dashes go; before the first "-", the value.
      {"flowmark <PopID> -b", "-h x", "-b"},
      {"-e 0 <PopID> -d e", "5-h127.0.0.1:9", "-e 0 5h127.0.0.1:9 -d e"},
      {"-b <PopID>", "-h x", "-b h x"},
      // The character -c takes, and an option's letter, are never a value's.
      {"-c<PopID>-u x", "", "-c -u x"},
      {"-c<PopID>-u x", "-h y", "-c h y-u x"},
      {"-<PopID> -e 0", "h127.0.0.1:9", "-x -e 0"},
      // A value is not expanded again.
      {"-o <PopID>", "<UserName>", "-o <UserName>"},
  };
  for (const Case& c : cases) {
    macros.SetMacro("<PopID>", c.popId);
    const std::string line = std::string("\\Program Files\\Nomra\\Flowmark.exe ") + c.templ;
    EXPECT_EQ(ExpandActionArguments(macros, line), c.expected) << c.templ << " with " << c.popId;
  }
}

// Values too long for the agent's argument text are shortened alike, so
// that the template's last option is still there.
TEST_F(ExpandActionArgumentsTest, LongValuesAreShortenedAndNoOptionIsLost) {
  const std::string template_ = "-h sqm:8080/s -u \"<UserName>\" -f \"<Login>\" -o <PopID> -m <ModemPhone> "
                                "-l \"<Country>,<Region>,<City>\" -e <RasErrorCode>";
  for (const char* name : {"<UserName>", "<Login>", "<PopID>", "<ModemPhone>", "<Country>", "<Region>", "<City>"})
    macros.SetMacro(name, std::string(150, 'v'));
  macros.SetMacro("<RasErrorCode>", "678");
  const std::string arguments = ExpandActionArguments(macros, template_);
  EXPECT_LE(arguments.size(), kMaxActionArgumentChars);
  EXPECT_TRUE(arguments.ends_with(" -e 678")) << arguments;
  EXPECT_TRUE(arguments.starts_with("-h sqm:8080/s -u \"vvv")) << arguments;
  // A short value keeps its whole text.
  macros.SetMacro("<PopID>", "US1042");
  EXPECT_NE(ExpandActionArguments(macros, template_).find(" -o US1042 -m "), std::string::npos);

  // Only the template's own text is cut.
  EXPECT_EQ(ExpandActionArguments(macros, "x -" + std::string(600, 'a')), "-" + std::string(510, 'a'));
}

}  // namespace
}  // namespace corvane
