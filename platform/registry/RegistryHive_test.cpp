// The contract of RegistryHive, run against every implementation.
#include <gtest/gtest.h>

#include <functional>

#include "platform/registry/RegistryHive.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using namespace std::string_literals;
using Values = std::vector<std::pair<std::string, RegValue>>;
using Names = std::vector<std::string>;

// One implementation under test. make receives the test's own temporary folder, which the memory
// hive ignores and the SQLite hive puts its file in. name ends up in the test names, so it must be
// unique and made of letters, digits or underscores.
struct HiveKind {
  const char* name;
  std::function<std::unique_ptr<RegistryHive>(const std::filesystem::path& folder)> make;
};

class RegistryHiveTest : public ::testing::TestWithParam<HiveKind> {
 protected:
  // Gives each test a fresh hive. A fatal failure here keeps the test body from running, so the
  // tests may dereference hive_ unchecked.
  void SetUp() override {
    hive_ = GetParam().make(dir_.path());
    ASSERT_NE(hive_, nullptr);
  }
  // Declared before hive_ and so destroyed after it: the SQLite connection closes while the folder
  // object is still alive.
  testing::TempDir dir_;
  std::unique_ptr<RegistryHive> hive_;
};

TEST_P(RegistryHiveTest, NamesIgnoreAsciiCaseAndKeepTheirCreatedCase) {
  RegistryHive& h = *hive_;
  ASSERT_TRUE(h.SetValue("software\\Nomra", "UserName", RegValue::String("a")));
  // Key and value name differ from the first write in case alone, so this must replace "a" with
  // "b" and not add a second key or value.
  ASSERT_TRUE(h.SetValue("Software\\NOMRA", "username", RegValue::String("b")));
  ASSERT_TRUE(h.SetValue("SOFTWARE\\nomra\\Sub", "x", RegValue::Dword(1)));

  EXPECT_EQ(h.EnumSubkeys(""), Names{"software"});
  EXPECT_EQ(h.EnumSubkeys("software"), Names{"Nomra"});
  EXPECT_EQ(h.EnumValues("SOFTWARE\\NOMRA"), (Values{{"UserName", RegValue::String("b")}}));
  EXPECT_EQ(h.QueryValue("software\\nomra", "USERNAME"), RegValue::String("b"));
  EXPECT_TRUE(h.OpenKey("SoFtWaRe\\NoMrA\\sub", false));
  // Only ASCII letters fold: "É" and "é" are different names.
  ASSERT_TRUE(h.SetValue("k", "\xC3\x89", RegValue::Dword(1)));
  ASSERT_TRUE(h.SetValue("k", "\xC3\xA9", RegValue::Dword(2)));
  EXPECT_EQ(h.EnumValues("k").size(), 2u);
}

TEST_P(RegistryHiveTest, CreateSemantics) {
  RegistryHive& h = *hive_;
  EXPECT_TRUE(h.OpenKey("", false));  // the root always exists
  // The failed open must leave no level behind, not even "a", which the next line checks at the
  // root.
  EXPECT_FALSE(h.OpenKey("a\\b\\c", false));
  EXPECT_TRUE(h.EnumSubkeys("").empty());
  EXPECT_TRUE(h.OpenKey("a\\b\\c", true));
  EXPECT_TRUE(h.OpenKey("a\\b", false));
  EXPECT_TRUE(h.OpenKey("\\a\\\\b\\c\\", false));  // empty names are skipped
  EXPECT_TRUE(h.EnumValues("a\\b\\c").empty());
  EXPECT_EQ(h.QueryValue("a\\b\\c", "v"), std::nullopt);
  EXPECT_EQ(h.QueryValue("nope", "v"), std::nullopt);
  EXPECT_TRUE(h.EnumSubkeys("nope").empty());
  EXPECT_TRUE(h.EnumValues("nope").empty());
  // A query does not create.
  EXPECT_FALSE(h.OpenKey("nope", false));
}

TEST_P(RegistryHiveTest, EnumerationFollowsCreationOrderAndReplacingKeepsThePlace) {
  RegistryHive& h = *hive_;
  // This order is not alphabetical in either direction, so a hive that sorted its names would
  // fail.
  for (const char* name : {"zeta", "Alpha", "mid"}) h.OpenKey("k\\"s + name, true);
  h.SetValue("k", "z", RegValue::Dword(1));
  h.SetValue("k", "a", RegValue::Dword(2));
  h.SetValue("k", "", RegValue::String("default"));
  // "Z" finds the existing "z": type and bytes change from Dword 1 to the single byte FF, while
  // the first place and the lower-case name stay.
  h.SetValue("k", "Z", RegValue::Binary("\xFF"));
  EXPECT_EQ(h.EnumSubkeys("k"), (Names{"zeta", "Alpha", "mid"}));
  EXPECT_EQ(h.EnumValues("k"), (Values{{"z", RegValue::Binary("\xFF")},
                                       {"a", RegValue::Dword(2)},
                                       {"", RegValue::String("default")}}));
}

TEST_P(RegistryHiveTest, ValuesKeepTheirBytesExactly) {
  RegistryHive& h = *hive_;
  // Several of these are malformed on purpose, as a hive must store the type and bytes without
  // repairing terminators. The s suffix keeps the embedded zeros, where a plain literal would end
  // at the first one.
  std::vector<RegValue> values = {
      RegValue::MultiString({"first", "\xE2\x82\xAC", "third"}),
      {RegType::MultiString, "a\0\0\0\0\0b\0\0\0"s},  // data after the end marker
      {RegType::MultiString, "x\0"s},                  // no terminator at all
      {RegType::String, "a\0b\0"s},                    // unterminated
      {RegType::ExpandString, "%\0P\0%\0\0\0"s},
      RegValue::Binary("\0\x01\xFE\xFF"s),
      RegValue::Binary(""),
      RegValue::Dword(0x80000000),
  };
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_TRUE(h.SetValue("bytes", "v" + std::to_string(i), values[i]));
  // Reads start after the last write, so a write that disturbed an earlier value is noticed too.
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(h.QueryValue("bytes", "v" + std::to_string(i)), values[i]) << i;
}

TEST_P(RegistryHiveTest, DeleteValueAndKey) {
  RegistryHive& h = *hive_;
  h.SetValue("a\\b\\c", "v", RegValue::Dword(1));
  h.SetValue("a", "w", RegValue::Dword(2));
  EXPECT_FALSE(h.DeleteValue("a", "nope"));
  EXPECT_FALSE(h.DeleteValue("nope", "w"));
  EXPECT_TRUE(h.DeleteValue("A", "W"));
  EXPECT_EQ(h.QueryValue("a", "w"), std::nullopt);

  EXPECT_FALSE(h.DeleteKey("a\\nope"));
  // The empty path names the root, which cannot be deleted.
  EXPECT_FALSE(h.DeleteKey(""));
  EXPECT_TRUE(h.DeleteKey("A\\B"));
  EXPECT_FALSE(h.OpenKey("a\\b\\c", false));
  EXPECT_TRUE(h.EnumSubkeys("a").empty());
  // A recreated key starts empty.
  EXPECT_TRUE(h.OpenKey("a\\b\\c", true));
  // SQLite can hand out a freed row id again. Here a, b and c get ids 2, 3 and 4, and after the
  // delete the new c gets 4 once more, so a value row left under key 4 would reappear as "v".
  EXPECT_EQ(h.QueryValue("a\\b\\c", "v"), std::nullopt);
}

TEST_P(RegistryHiveTest, TransactionsCommitOrRollBackAsOne) {
  RegistryHive& h = *hive_;
  h.SetValue("k", "kept", RegValue::Dword(1));
  {
    // Never committed, so its destructor rolls back an overwrite, a new key and a delete together.
    // "kept" must return as 1, the value from before the block.
    RegistryHive::Transaction t(h);
    h.SetValue("k", "kept", RegValue::Dword(2));
    h.SetValue("k\\new", "v", RegValue::Dword(3));
    h.DeleteValue("k", "kept");
    // Reads inside the transaction see its writes.
    EXPECT_TRUE(h.OpenKey("k\\new", false));
  }  // rolled back
  EXPECT_EQ(h.QueryValue("k", "kept"), RegValue::Dword(1));
  EXPECT_FALSE(h.OpenKey("k\\new", false));

  {
    RegistryHive::Transaction outer(h);
    h.SetValue("k", "a", RegValue::Dword(1));
    {
      RegistryHive::Transaction inner(h);
      h.SetValue("k", "b", RegValue::Dword(2));
      // Reports only that nothing has doomed the transaction so far. In the SQLite hive the depth
      // falls from 2 to 1, and the data is committed by the outer call.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(h.QueryValue("k", "a"), RegValue::Dword(1));
  EXPECT_EQ(h.QueryValue("k", "b"), RegValue::Dword(2));

  // An inner rollback undoes the whole transaction, the outer writes too.
  {
    RegistryHive::Transaction outer(h);
    h.SetValue("k", "c", RegValue::Dword(3));
    { RegistryHive::Transaction inner(h); h.SetValue("k", "d", RegValue::Dword(4)); }
    // The inner destructor has marked the transaction as doomed, so this call rolls back, drops
    // both "c" and "d", and returns false.
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(h.QueryValue("k", "c"), std::nullopt);
  EXPECT_EQ(h.QueryValue("k", "d"), std::nullopt);

  // Unbalanced calls do no harm; the hive keeps working.
  EXPECT_FALSE(h.CommitTransaction());
  h.RollbackTransaction();
  // If the unmatched calls had pushed the nesting depth below zero, this write's own begin and
  // commit would no longer pair up and it would report failure.
  EXPECT_TRUE(h.SetValue("k", "e", RegValue::Dword(5)));
  EXPECT_EQ(h.QueryValue("k", "e"), RegValue::Dword(5));
}

const HiveKind kHiveKinds[] = {
    {"Memory", [](const std::filesystem::path&) { return MakeMemoryRegistryHive(); }},
    {"Sqlite", [](const std::filesystem::path& folder) { return OpenSqliteRegistryHive(folder / "registry.hive"); }},
};

// Runs each test once per entry of kHiveKinds, with names such as
// All/RegistryHiveTest.CreateSemantics/Memory, so an implementation added to that array gets the
// full contract.
INSTANTIATE_TEST_SUITE_P(All, RegistryHiveTest, ::testing::ValuesIn(kHiveKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane
