/*
 * Checks the macro table through its public methods: the start entries and their order, the
 * replacement of names in templates, and the limits on values and results. Each test gets a
 * freshly filled table from the fixture, so values set in one test do not reach another.
 */
#include "actions/MacroTable.h"

#include <gtest/gtest.h>

#include "platform/registry/RegistryHive.h"
#include "settings/CustomerProfile.h"

namespace corvane {
namespace {

class MacroTableTest : public ::testing::Test {
 protected:
  // The three numbers differ, so a mix-up between the ID macros would show, and the negative one
  // checks that the sign is kept.
  void SetUp() override {
    customer.customerId = 42;
    customer.profileId = -7;
    customer.phonebookId = 3;
    table.InitMacroTable(customer);
  }
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  // Built from the hive and the profile, so both must stay declared above it.
  CustomerProfile customer{*hive, profile};
  MacroTable table;
};

TEST_F(MacroTableTest, HoldsTheTwentySixNamesInOrder) {
  const char* names[] = {"<AutoRedial>", "<CustomerID>", "<DialRasEntry>", "<PopID>", "<Prefix>",
                         "<ProfileID>", "<PhonebookID>", "<RasErrorCode>", "<Suffix>", "<UserName>",
                         "<UserDomain>", "<UserPassword>", "<Version>", "<VpnDomain>", "<VpnPassword>",
                         "<VpnUserName>", "<WinHandle>", "<WinMessage>", "<Language>", "<Login>",
                         "<City>", "<Region>", "<Country>", "<ModemPhone>", "<DialString>",
                         "<SqmDialString>"};
  // An assertion rather than an expectation, so that the loop below does not index past the end of
  // a shorter table.
  ASSERT_EQ(table.Count(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(table.At(i).name, names[i]) << i;
}

TEST_F(MacroTableTest, ExpandsTemplates) {
  // Set in lower case and expanded below in upper case, which covers both places that ignore
  // letter case.
  table.SetMacro("<username>", "alice");
  table.SetMacro("<DialString>", "<UserName>");  // a value is never expanded again
  struct Case {
    const char* templ;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"-u <USERNAME> -x", "-u alice -x"},
      {"<Unknown> <UserName", "<Unknown> <UserName"},
      {"<PopID>,<RasErrorCode>,<Login>", "?,?,?"},
      {"a<Language>b", "ab"},
      {"<Version>", "Nxr_CE_Build13"},
      {"<CustomerID>/<ProfileID>/<PhonebookID>", "42/-7/3"},
      {"<DialRasEntry> <WinMessage>", "NomraConnect 1132"},
      {"x<", "x<"},
      {"<DialString>", "<UserName>"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.ExpandMacros(c.templ), c.expected) << c.templ;
}

TEST_F(MacroTableTest, SetMacroOfAnUnknownNameChangesNothing) {
  table.SetMacro("<Nothing>", "x");
  // A known name set through the number variant, next to the unknown one, shows that only the
  // latter is ignored.
  table.SetMacroNumber("<RasErrorCode>", -691);
  EXPECT_EQ(table.Count(), 26u);
  EXPECT_EQ(table.Find("<Nothing>"), nullptr);
  EXPECT_EQ(table.ExpandMacros("<Nothing> <RasErrorCode>"), "<Nothing> -691");
}

TEST_F(MacroTableTest, BoundsValuesAndResult) {
  table.SetMacro("<City>", std::string(150, 'c'));
  const std::string filler(94, '.');
  // The template has 6 + 94 = 100 characters and allows 199. The result has 99 + 94 = 193, so only
  // the limit on a single value cuts here.
  EXPECT_EQ(table.ExpandMacros("<City>" + filler), std::string(99, 'c') + filler);
  // Seven characters of template allow thirteen of result.
  table.SetMacro("<PopID>", "0123456789ABCDEF");
  EXPECT_EQ(table.ExpandMacros("<PopID>"), "0123456789ABC");
  // Limits count characters, not bytes.
  table.SetMacro("<Region>", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // 18 x é
  std::string expected;
  // Fifteen of these characters take 30 bytes, so a limit counted in bytes would give a shorter
  // text.
  for (int i = 0; i < 15; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(table.ExpandMacros("<Region>"), expected);  // 8 characters allow 15
}

}  // namespace
}  // namespace corvane
