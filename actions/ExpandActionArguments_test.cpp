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
      {"-l a\"<PopID> -e 0", "U S", "-l \"aU S\" -e 0"},
      // The template's quotes of a location's field go when the value is
      // quoted; they stay, with "_" for blanks, when they keep a comma.
      {"-l US,NY,\"<PopID>\" -e 0", "New York", "-l \"US,NY,New York\" -e 0"},
      {"-l US,NY,\"<PopID>\" -e 0", "", "-l US,NY,\"\" -e 0"},
      {"-l US,DC,\"<PopID>\" -e 0", "Washington, D.C.", "-l US,DC,\"Washington,_D.C.\" -e 0"},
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

// What passes the limits is cut at the end, an option that does not fit
// whole going with everything after it; the values that stay are whole.
TEST_F(ExpandActionArgumentsTest, OverlongExpansionsLoseTrailingOptionsWhole) {
  macros.SetMacro("<UserName>", std::string(99, 'u'));
  macros.SetMacro("<PopID>", "US1042");
  macros.SetMacro("<RasErrorCode>", "678");
  const std::string longHost = "-h " + std::string(200, 'h') + ".example.net:8931/s";
  struct Case {
    const char* what;
    std::string templ;
    std::string expected;
  } cases[] = {
      {"fits", "\\Program Files\\Nomra\\Flowmark.exe -o <PopID> -u \"<UserName>\" -e <RasErrorCode>",
       "-o US1042 -u \"" + std::string(99, 'u') + "\" -e 678"},
      // 2 * 41 - 1 characters hold -o and -e but not the whole user name.
      {"twice the template", "-o <PopID> -e <RasErrorCode> -u <UserName>", "-o US1042 -e 678"},
      {"the option the cut falls in goes with the rest",
       "-o <PopID> " + longHost + " " + longHost + " " + longHost + " -e <RasErrorCode>",
       "-o US1042 " + longHost + " " + longHost},
      {"the template's own value too", "x -b -" + std::string(600, 'a'), "-b"},
      {"skipped text is cut where it is", "-b " + std::string(600, 'z'), "-b " + std::string(508, 'z')},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandActionArguments(macros, c.templ), c.expected) << c.what;
}

}  // namespace
}  // namespace corvane
