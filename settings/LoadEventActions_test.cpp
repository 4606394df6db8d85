/*
 * Runs the action loader against an in-memory registry and compares what ends up in the table.
 * LoadFrom stores the given values, loads them into a fresh table and flattens it through All, so
 * expectations are plain lists ordered by event and then by value number. The cases cover a
 * missing key, field conversion, length limits and emptying the table.
 */
#include "settings/LoadEventActions.h"

#include <gtest/gtest.h>

#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// Spelled with a small "software" although the loader builds "Software"; registry key names ignore
// case, so both reach the same key.
const char* kActionsKey = "software\\Nomra\\NomraDialer\\config.ini\\Actions";

struct Loaded {
  int eventNumber;
  std::string commandLine;
  bool waitForExit;
  int popMask;
  bool operator==(const Loaded&) const = default;
  friend void PrintTo(const Loaded& l, std::ostream* os) {
    *os << "{" << l.eventNumber << ", \"" << l.commandLine << "\", " << l.waitForExit << ", " << l.popMask << "}";
  }
};

std::vector<Loaded> All(const EventActionTable& table) {
  std::vector<Loaded> out;
  for (int e = 0; e < EventActionTable::kEventCount; ++e) {
    for (const auto& a : *table.List(e)) {
      // An action must sit in the list of its own number, not just anywhere in the table.
      EXPECT_EQ(a->eventNumber, e);
      out.push_back({a->eventNumber, a->commandLine, a->waitForExit, a->popMask});
    }
  }
  return out;
}

std::vector<Loaded> LoadFrom(const std::vector<std::pair<std::string, RegValue>>& values) {
  auto hive = MakeMemoryRegistryHive();
  for (const auto& [name, value] : values) hive->SetValue(kActionsKey, name, value);
  SettingsProfile profile;
  EventActionTable table;
  LoadEventActions(table, *hive, profile, "config.ini");
  EXPECT_EQ(profile.ProfileName(), "config.ini");
  return All(table);
}

TEST(LoadEventActionsTest, AMissingKeyGivesAnEmptyTable) {
  EXPECT_TRUE(LoadFrom({}).empty());
}

TEST(LoadEventActionsTest, ConvertsTheFields) {
  auto s = [](std::string_view text) { return RegValue::String(text); };
  auto loaded = LoadFrom({
      {"Action2", s("flowmark -n,1,0,Async,x")},
      {"Action0", s("flowmark -b,1,0,sync,x,2")},
      {"Action3", s("flowmark,10,0,S,x,1,extra,more")},
      {"Action4", s("\"flowmark -a,b\",4,0,S,x")},
      {"Action5", s("flowmark -a,b,4,0,S,x")},  // unquoted comma: fields shift
      {"Action6", s("bad,11,0,S,x")},
      {"Action7", s("bad,-1,0,S,x")},
      {"Action8", s("short,1,0,S")},
      {"Action9", s("")},
      {"Action10", s("never,1,0,S,x")},
  });
  // Action5 splits into "flowmark -a", "b", "4", "0", "S", "x": event "b" reads as 0, "0" means no
  // waiting and mask "x" reads as 0. Action10 lies past the last number the loader asks for.
  std::vector<Loaded> expected = {
      {0, "flowmark -a", false, 0},
      {1, "flowmark -b", true, 2},
      {1, "flowmark -n", false, 3},
      {4, "flowmark -a,b", true, 3},
      {10, "flowmark", true, 1},
  };
  EXPECT_EQ(loaded, expected);
}

TEST(LoadEventActionsTest, SkipsValuesThatDoNotFitAndCutsLongLines) {
  // 1023 characters and the terminator fill 2048 bytes; one more does not fit.
  std::string fits = "a,2,0,S,x," + std::string(1023 - 10, '7');
  // 1024 characters and the terminator take 1025 * 2 = 2050 bytes, two over the limit.
  std::string tooLong = "b,2,0,S,x," + std::string(1024 - 10, '7');
  // Cut to 1000 characters, the mask field loses its tail.
  std::string cut = "c,3,0,S,x," + std::string(995, '1');
  auto loaded = LoadFrom({
      {"Action1", RegValue::String(fits)},
      {"Action2", RegValue::String(tooLong)},
      {"Action3", RegValue::String(cut)},
      {"Action4", RegValue::Dword(5)},
  });
  // Action2 is too long and Action4 is no string, which leaves two; the assert guards the indexing
  // below.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].commandLine, "a");
  EXPECT_EQ(loaded[1].commandLine, "c");
  EXPECT_EQ(loaded[1].popMask, std::numeric_limits<int>::max());  // 990 digits saturate
}

TEST(LoadEventActionsTest, ClearEmptiesEveryList) {
  EventActionTable table;
  for (int e : {0, 5, 10}) {
    auto a = std::make_unique<EventAction>();
    a->eventNumber = e;
    table.List(e)->Append(std::move(a));
  }
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.List(11), nullptr);
  EXPECT_EQ(table.List(-1), nullptr);
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
}

}  // namespace
}  // namespace corvane
