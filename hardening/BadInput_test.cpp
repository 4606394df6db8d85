// Damaged input for every file the programs read: the damaged part gives its
// documented message or is skipped, nothing crashes, and what is sound
// around it is kept.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialing/AreaCodeRuleMap.h"
#include "dialing/CountryRuleTable.h"
#include "phonebook/Phonebook.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryHive.h"
#include "platform/remote/emulated/EmulatorConfig.h"
#include "settings/BookmarkStore.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using Keys = std::vector<std::string>;

// The key is the sixth field, so the loop starts at 6 and adds one comma for each further field:
// the default 28 gives 22 commas after the key.
std::string PopRow(const std::string& pop, int fields = 28) {
  std::string row = "US,MA,Boston,617,5550100," + pop;
  for (int i = 6; i < fields; ++i) row += ',';
  return row + "\n";
}

// One line-oriented file: two sound lines and how to read the keys back.
struct LineFile {
  const char* name;
  std::string header;   // before everything
  std::string first;    // a sound line whose key is "K1"
  std::string second;   // a sound line whose key is "K2"
  // Returns the keys in the order read, including those a damaged line may have produced;
  // SoundKeys sorts these out later.
  std::function<Keys(const std::filesystem::path&)> load;
};

// The loader for countries keeps a reference to `dir`, so the directory must outlive the returned
// list.
std::vector<LineFile> LineFiles(const corvane::testing::TempDir& dir) {
  return {
      {"access points", "#VER\n", PopRow("K1"), PopRow("K2"),
       [](const std::filesystem::path& p) {
         Phonebook book;
         // Damage between the rows must not turn into a load error: the result stays 0 as for a
         // sound file.
         EXPECT_EQ(book.ReadPopFile(p), 0);
         Keys keys;
         for (const PopRecord& pop : book.Pops()) keys.emplace_back(pop.POP());
         return keys;
       }},
      {"regions", "", "US,MA,K1,MA\n", "US,CA,K2,CA\n",
       [](const std::filesystem::path& p) {
         Phonebook book;
         EXPECT_EQ(book.LoadRegionList(p), 0);
         Keys keys;
         for (const RegionEntry& r : book.Regions()) keys.push_back(r.name);
         return keys;
       }},
      {"cities", "", "US,MA,K1,MA\n", "US,CA,K2,CA\n",
       [](const std::filesystem::path& p) {
         Phonebook book;
         EXPECT_EQ(book.LoadCityList(p), 0);
         Keys keys;
         for (const CityEntry& c : book.Cities()) keys.push_back(c.cityName);
         return keys;
       }},
      {"countries", "", "US,1,K1,0\n", "DE,49,K2,0\n",
       [&dir](const std::filesystem::path& p) {
         Phonebook book;
         // A city list with one US and one DE city is loaded first, so both countries have a city
         // when the country list is read. It has its own file name, since the file under test is
         // in the same directory.
         book.LoadCityList(dir.Write("cities.txt", "US,MA,Boston,MA\nDE,BY,Munich,BY\n"));
         EXPECT_EQ(book.LoadCountryList(p, "US"), 0);
         Keys keys;
         for (const CountryEntry& c : book.Countries()) keys.push_back(c.name);
         return keys;
       }},
      {"country rules", "", "K1,1,1,G,1FG,011EFG,1FG\n", "K2,81,81,G,0FG,010EFG,0FG\n",
       [](const std::filesystem::path& p) {
         CountryRuleTable table;
         LoadCountryRules(table, p);
         Keys keys;
         // The rules are looked up, not listed, so the keys come out in this fixed order, and
         // rules made from damaged lines do not appear.
         if (FindCountryRule(table, 1)) keys.push_back("K1");
         if (FindCountryRule(table, 81)) keys.push_back("K2");
         return keys;
       }},
      {"area-code rules", "", "US,212,FG\n", "US,415,G\n",
       [](const std::filesystem::path& p) {
         AreaCodeRuleMap map;
         LoadAreaCodeRules(map, p);
         Keys keys;
         // As with the country rules, a lookup for each sound line stands in for a list of what
         // was read.
         if (map.Find("US", "212")) keys.push_back("K1");
         if (map.Find("US", "415")) keys.push_back("K2");
         return keys;
       }},
      {"bookmarks", "", "K1|P1|5550100\n", "K2|P2|5550101\n",
       [](const std::filesystem::path& p) {
         Keys keys;
         BookmarkStore store(p);
         for (std::size_t i = 0; i < store.Count(); ++i) keys.push_back(store.At(i).name);
         return keys;
       }},
  };
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The bytes take
// any value, line ends and NULs included, so one block can count as several lines.
std::string Garbage(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct Damage {
  const char* name;
  std::string bytes;
  // Such a case needs the damage to be the last thing in the file, where no line end follows to
  // close it.
  bool atEnd = false;  // after the second sound line, without a line end
};

// The text with NUL bytes is built with its length, 10, because a plain literal would end at the
// first NUL. The garbage and the long lines end in a line end, so that the sound line after them
// starts on a line of its own.
std::vector<Damage> Damages() {
  return {
      {"binary garbage", Garbage(8192) + "\n"},
      {"a 1 MB line", std::string(1 << 20, 'x') + "\n"},
      {"a 1 MB line of separators", std::string(1 << 20, ',') + "\n"},
      {"truncated UTF-8 inside a line", "ab\xE2\x82,\xC3\n"},
      {"truncated UTF-8 at the end of the file", "\xF0\x9F\x98", true},
      {"NUL bytes", std::string("a\0b,\0\0,c\0\n", 10)},
      {"only line ends", "\r\n\r\r\n\n"},
  };
}

// The keys of the sound lines, in order, among what was read.
Keys SoundKeys(const Keys& keys) {
  Keys sound;
  // Damaged lines may add entries of their own, which is allowed. Repeats are kept, so a sound
  // line that is read twice fails the comparison.
  for (const std::string& k : keys)
    if (k == "K1" || k == "K2") sound.push_back(k);
  return sound;
}

TEST(BadInput, LineFilesKeepTheirSoundLines) {
  corvane::testing::TempDir dir;
  for (const LineFile& file : LineFiles(dir)) {
    for (const Damage& damage : Damages()) {
      SCOPED_TRACE(std::string(file.name) + ", " + damage.name);
      std::string content = file.header + file.first;
      // Damage goes between the two sound lines unless it belongs at the end. For regions this
      // gives the K1 line, the damage, then the K2 line, so K2 is found only if the reader
      // recovers.
      content += damage.atEnd ? file.second + damage.bytes : damage.bytes + file.second;
      Keys keys = file.load(dir.Write("file.txt", content));
      EXPECT_EQ(SoundKeys(keys), (Keys{"K1", "K2"}));
    }
  }
}

// A row far wider than the line reader's 1023 characters arrives in pieces:
// the first piece is read as the row (its extra fields ignored), and the
// rows around it are kept.
TEST(BadInput, APhonebookRowOfTenThousandFields) {
  corvane::testing::TempDir dir;
  Phonebook book;
  // The wide row has 9994 commas after its key, about 10,000 characters in all. Its key ends at
  // character 29, well inside the first piece, and the later pieces hold nothing but commas.
  ASSERT_EQ(book.ReadPopFile(dir.Write("pops.txt", "#VER\n" + PopRow("K1") + PopRow("WIDE", 10000) +
                                                       PopRow("K2"))),
            0);
  Keys keys;
  // A piece made only of commas has no key, so any record it produces is left out before the
  // comparison.
  for (const PopRecord& pop : book.Pops())
    if (!pop.POP().empty()) keys.emplace_back(pop.POP());
  EXPECT_EQ(keys, (Keys{"K1", "WIDE", "K2"}));
}

TEST(BadInput, RegFilesAreRefusedWholeWithTheLineAndItsReason) {
  const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int line;
    const char* message;
  } cases[] = {
      {"empty file", "", 1, "empty file: expected \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\""},
      {"binary garbage", Garbage(4096), 1, "invalid UTF-8 text"},
      {"unterminated string", v5 + "[HKEY_CURRENT_USER\\A]\r\n\"ok\"=\"1\"\r\n\"name\"=\"no end\r\n", 5,
       "string without its closing quote"},
      {"unterminated name", v5 + "[HKEY_CURRENT_USER\\A]\r\n\"name=\"x\"\r\n", 4, nullptr},
      {"continuation at the end", v5 + "[HKEY_CURRENT_USER\\A]\r\n\"b\"=hex:01,\\", 4,
       "the last line ends with a continuation \"\\\""},
      {"a line of NUL bytes", v5 + "[HKEY_CURRENT_USER\\A]\r\n\"a\"=\"x\"\r\n" + std::string("\0\0\r\n", 4), 5,
       "expected a key line \"[...]\", a value line \"name\"=... or @=..., or a comment"},
      {"truncated UTF-8 in a key", v5 + "[HKEY_CURRENT_USER\\A\xE2\x82]\r\n", 3, "invalid UTF-8 text"},
      {"key line cut short", v5 + "[HKEY_CURRENT_USER\\A", 3, "key line without its closing \"]\""},
      {"another root", v5 + "[HKEY_LOCAL_MACHINE\\Software]\r\n", 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegFileError error;
    std::optional<RegFile> file = RegFile::Parse(c.bytes, error);
    // Sound lines before the damage do not count: a file with one bad line must give no result at
    // all.
    ASSERT_FALSE(file.has_value());
    EXPECT_FALSE(error.message.empty());
    if (c.line > 0) {
      EXPECT_EQ(error.line, c.line);
    }
    // A case with a null message accepts any reason, as long as there is one.
    if (c.message) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

// Goes through both the parser and the hive, so a limit on length in either would show as a
// shortened value.
TEST(BadInput, RegFileValuesOfAMegabyteArriveWhole) {
  const std::string big(1 << 20, 'v');
  RegFileError error;
  auto file = RegFile::Parse("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Big]\r\n\"v\"=\"" + big + "\"\r\n", error);
  ASSERT_TRUE(file.has_value()) << error.line << ": " << error.message;
  auto hive = MakeMemoryRegistryHive();
  ASSERT_TRUE(file->ApplyTo(*hive));
  // The key is named without its root: the file's HKEY_CURRENT_USER\Big is "Big" in the hive.
  auto value = hive->QueryValue("Big", "v");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->AsString().value_or(""), big);
}

TEST(BadInput, EmulatorIniWarnsAboutWhatItSkipsAndKeepsTheRest) {
  const std::string text = "[Line 0]\nName=Modem A\n[Mystery]\nKey=Value\n[Timing]\nStepMs=150\n" +
                           Garbage(2048) + "\n" + std::string(1 << 20, 'x') + "\n" +
                           std::string("Bad\0Key=1\n", 10) + "[Number 0676]\nResult=676\n[Widgets 3]\nA=B\n";
  std::vector<std::string> warnings;
  EmulatorConfig config = EmulatorConfig::Parse(text, "emulator.ini", warnings);
  ASSERT_FALSE(config.lines.empty());
  EXPECT_EQ(config.lines[0].name, "Modem A");
  // This section follows all the damage, so finding its rule shows that the parser recovered.
  const EmulatorConfig::NumberRule* rule = config.RuleFor("0676");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->result, 676u);
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "emulator.ini:3: unknown section [Mystery]"),
            warnings.end());
  // Its line number depends on how many line ends the garbage holds, so only the text is searched
  // for.
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.find("unknown section [Widgets 3]") != std::string::npos; }));
  // Warnings about the garbage must also begin with the file name that was given to Parse.
  for (const std::string& w : warnings) EXPECT_TRUE(w.starts_with("emulator.ini:")) << w;
}

}  // namespace
}  // namespace corvane
