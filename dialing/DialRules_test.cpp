/*
 * Checks how dial strings are composed, how patterns expand and how the rules change with the
 * location, against the small rule files of DialingWorld. One table of cases runs through
 * ComposeDialString and another through Translate, while the remaining tests follow the state
 * through several steps. Each table case builds its own DialingWorld, since the world records the
 * messages shown and holds the country table, and both would carry over.
 */
#include "dialing/DialRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialing/DialingTestWorld.h"

namespace corvane {
namespace {

using dialing_testing::DialingWorld;
using dialing_testing::PopValues;
using Texts = std::vector<std::string>;

struct ComposeCase {
  // Used as the GoogleTest case name, so it has to be unique in the table and free of spaces and
  // punctuation.
  const char* name;
  const char* fromCountry;
  const char* fromArea;
  PopValues pop;
  const char* prefix;
  // Matters only for a call within the same area under calling code 1; the French rows pass 1 and
  // 5 to show that both are ignored there.
  int areaRule;
  const char* callWaiting;
  const char* dialString;
  const char* numberPart;
  // The complete list in order; an empty one means that no message may appear.
  Texts messages;
};

// The expected strings follow from the patterns in DialingTestWorld.h. From US 212, Toronto shares
// calling code 1 but has another area code, so "1FG" gives "1 416 5550000"; Paris has calling code
// 33, so "011EFG" gives "011 33 1 45678". Each pattern letter brings its own leading space, which
// is why "9, *70,  1111" has two in a row: one ends the call-waiting part, the other comes from G.
const ComposeCase kComposeCases[] = {
    {"SameAreaRule0UsesSameAreaPattern", "US", "212", {"US", "New York", "212", "5551234"}, "", 0, "",
     " 5551234", " 5551234", {}},
    {"SameAreaRule1DialsAreaCode", "US", "212", {"US", "New York", "212", "5551234"}, "", 1, "",
     " 212 5551234", " 212 5551234", {}},
    {"SameAreaRule2DialsOnePlusAreaCode", "US", "212", {"US", "New York", "212", "5551234"}, "", 2, "",
     "1 212 5551234", "1 212 5551234", {}},
    {"SameAreaRule5DialsOnlyPrefixAndCallWaiting", "US", "212", {"US", "New York", "212", "5551234"},
     "9", 5, "*70,", "9, *70, ", "", {}},
    {"SameAreaRule5WithoutPrefixIsEmpty", "US", "212", {"US", "New York", "212", "5551234"}, "", 5, "",
     "", "", {}},
    {"OtherCallingCodeIgnoresRule1", "FR", "1", {"FR", "Paris", "1", "45678"}, "", 1, "", " 45678",
     " 45678", {}},
    {"OtherCallingCodeIgnoresRule5", "FR", "1", {"FR", "Paris", "1", "45678"}, "", 5, "", " 45678",
     " 45678", {}},
    {"CanadaFromUsIsLongDistance", "US", "212", {"CA", "Toronto", "416", "5550000"}, "", 0, "",
     "1 416 5550000", "1 416 5550000", {}},
    {"AllCityBeatsSameArea", "US", "212", {"US", "New York", "212", "5551234", 1}, "", 0, "",
     "* 212 5551234", "* 212 5551234", {}},
    {"InternationalBeatsAllCity", "US", "212", {"FR", "Paris", "1", "45678", 1}, "", 0, "",
     "011 33 1 45678", "011 33 1 45678", {}},
    {"PhsInJapanDials0FGAlone", "JP", "3", {"JP", "Tokyo PHS", "70", "1111"}, "9", 0, "*70,",
     "0 70 1111", "0 70 1111", {}},
    {"LowerCasePhsIsNoPhs", "JP", "70", {"JP", "Tokyo phs", "70", "1111"}, "9", 0, "*70,",
     "9, *70,  1111", " 1111", {}},
    {"PhsOnlyFromJapan", "US", "212", {"JP", "Tokyo PHS", "70", "1111"}, "", 0, "",
     "011 81 70 1111", "011 81 70 1111", {}},
    // XX has no TAPI country code: every pattern is "FG" and its area-code
    // line ("9G") is not looked at; its access points have no rule either.
    {"NoTapiCodeDialsFG", "XX", "55", {"XX", "Nowhere", "55", "1000"}, "", 0, "", " 55 1000",
     " 55 1000", {"ERROR: Unable to get dialing rules for TAPI country code 0 (DomesticCall)"}},
    {"AreaCodeFileReplacesSameAreaPattern", "US", "415", {"US", "San Francisco", "415", "5550101"}, "",
     0, "", "7 5550101", "7 5550101", {}},
    {"WorkedExample", "US", "212", {"US", "San Francisco", "415", "5550101"}, "9", 0, "*70,",
     "9, *70, 1 415 5550101", "1 415 5550101", {}},
    {"UnlistedPopCountryCountsAsDomestic", "US", "212", {"QQ", "Unlisted", "5", "1"}, "", 0, "",
     "1 5 1", "1 5 1", {}},
    {"PopCountryWithoutRuleCountsAsDomestic", "US", "212", {"ZZ", "Zed City", "212", "42"}, "", 0, "",
     " 42", " 42", {"ERROR: Unable to get dialing rules for TAPI country code 999 (DomesticCall)"}},
};

class ComposeDialStringTest : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeDialStringTest, Composes) {
  const ComposeCase& c = GetParam();
  // Declared before the rules because DialRules keeps references to the world's phonebook, message
  // box and country table, so the world has to be destroyed last.
  DialingWorld world;
  DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
  rules.SetLocation(c.fromCountry, c.fromArea);
  const PopRecord& pop = world.Pop(c.pop);

  // Starts empty, so these cases cannot tell appending from replacing; the test with "kept:" below
  // does that.
  std::string numberPart;
  // The old text proves that the copy is overwritten even when the dial string is empty.
  std::string display = "stale";
  EXPECT_EQ(rules.ComposeDialString(pop, c.prefix, c.areaRule, c.callWaiting, numberPart, &display),
            c.dialString);
  EXPECT_EQ(numberPart, c.numberPart);
  EXPECT_EQ(display, c.dialString);
  EXPECT_EQ(world.Messages().Texts(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeDialStringTest, ::testing::ValuesIn(kComposeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves out the last argument, so the null default is exercised as well.
TEST(DialRulesTest, NumberPartIsAppendedToAndDisplayCopyIsOptional) {
  DialingWorld world;
  DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
  rules.SetLocation("US", "212");
  std::string numberPart = "kept:";
  EXPECT_EQ(rules.ComposeDialString(world.Pop({"US", "New York", "415", "1"}), "", 0, "", numberPart),
            "1 415 1");
  EXPECT_EQ(numberPart, "kept:1 415 1");
}

TEST(DialRulesTest, TranslateTable) {
  struct Case {
    PopValues pop;
    const char* pattern;
    const char* extra;
    const char* result;
    Texts messages;
  } cases[] = {
      {{"FR", "Paris", "1", "45678"}, "011EFG", "", "011 33 1 45678", {}},
      {{"FR", "Paris", "1", "45678"}, "I-H,*#x", "ab", " 1- ab,*#x", {}},
      {{"FR", "Paris", "1", "45678"}, "H", "", " ", {}},
      {{"QQ", "Unlisted", "1", "2"}, "9E", "", "9",
       {"ERROR: Unable to get country TAPI code for QQ (Translate)"}},
      {{"QQ", "Unlisted", "1", "2"}, "9EFG", "", "9",
       {"ERROR: Unable to get country TAPI code for QQ (Translate)"}},
      {{"ZZ", "Zed City", "1", "2"}, "E9G", "", "9 2",
       {"ERROR: Unable to get dialing rules for TAPI country code 999 (Translate)"}},
  };
  for (const Case& c : cases) {
    DialingWorld world;
    DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
    EXPECT_EQ(rules.Translate(world.Pop(c.pop), c.pattern, c.extra), c.result) << c.pattern;
    EXPECT_EQ(world.Messages().Texts(), c.messages) << c.pattern;
  }
}

// The steps share one object and build on each other: what each one expects to be kept was set by
// an earlier one, so their order matters.
TEST(DialRulesTest, SetLocationLoadsTheCountryAndKeepsOldRulesOnFailures) {
  DialingWorld world;
  DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
  EXPECT_EQ(rules.CallingCode(), 0);
  EXPECT_EQ(rules.SameAreaRule(), "");

  rules.SetLocation("US", "415");
  EXPECT_EQ(rules.TapiCountryCode(), 1);
  EXPECT_EQ(rules.CallingCode(), 1);
  EXPECT_EQ(rules.SameAreaRule(), "7G");  // from the area-code file
  EXPECT_EQ(rules.InternationalRule(), "011EFG");

  // Not in the country list: nothing changes.
  rules.SetLocation("QQ", "1");
  EXPECT_EQ(rules.LocationCountry(), "US");
  EXPECT_EQ(rules.LocationAreaCode(), "415");
  EXPECT_TRUE(world.Messages().shown.empty());

  // SetAreaCode does not look the same-area pattern up again.
  rules.SetAreaCode("212");
  EXPECT_EQ(rules.LocationAreaCode(), "212");
  EXPECT_EQ(rules.SameAreaRule(), "7G");

  // A TAPI country code without rule keeps the patterns and calling code.
  rules.SetLocation("ZZ", "9");
  EXPECT_EQ(world.Messages().Texts(),
            Texts{"ERROR: Unable to get dialing rules for TAPI country code 999 (SetLocation)"});
  // Country and TAPI code have already moved to the new location, while the calling code and
  // patterns checked below still come from the US rules.
  EXPECT_EQ(rules.LocationCountry(), "ZZ");
  EXPECT_EQ(rules.TapiCountryCode(), 999);
  EXPECT_EQ(rules.CallingCode(), 1);
  EXPECT_EQ(rules.LongDistanceRule(), "1FG");

  rules.SetLocation("XX", "55");
  // The calling code was still 1 from the US rules, so the 0 shows a real reset and not the
  // initial value.
  EXPECT_EQ(rules.CallingCode(), 0);
  for (const std::string* p : {&rules.SameAreaRule(), &rules.LongDistanceRule(),
                               &rules.InternationalRule(), &rules.AllCityRule()}) {
    EXPECT_EQ(*p, "FG");
  }
}

// A missing country file must not count as loaded, or the shared table would stay empty for later
// objects.
TEST(DialRulesTest, CountryFileAddedLaterIsLoadedByTheNextObject) {
  DialingWorld world(/*withCountryRules=*/false);
  {
    DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
    rules.SetLocation("US", "212");
    EXPECT_EQ(world.Messages().Texts(),
              Texts{"ERROR: Unable to get dialing rules for TAPI country code 1 (SetLocation)"});
  }
  // The unfilled table is what makes the next constructor read the file again.
  EXPECT_FALSE(world.Rules().Filled());
  world.WriteCountryRules();
  DialRules rules(world.Book(), world.Root(), world.Messages(), world.Rules());
  rules.SetLocation("US", "212");
  EXPECT_EQ(rules.CallingCode(), 1);
  // Still the one message of the first object, so the second SetLocation found its rule.
  EXPECT_EQ(world.Messages().shown.size(), 1u);
  // Both lines of the area-code file are held, including the one for XX that SetLocation does not
  // look up.
  EXPECT_EQ(rules.AreaCodeRules().Size(), 2u);
}

}  // namespace
}  // namespace corvane
