/*
 * Checks how a Phonebook is filled from small files written to a temporary directory, and how its
 * country lookups answer. The first group of tests calls ReadPopFile directly, with rows built by
 * PopRow, and compares the kept records with the texts put in. The second group works through
 * Device, which lays the files out where LoadPhonebook looks for them and records the message
 * boxes shown. Some of these tests load the same Device twice, because the city file written by
 * the first load becomes the input of the second. The expected lists therefore depend on the order
 * of rows, of files and of loads.
 */
#include "phonebook/Phonebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "phonebook/PhonebookTestFiles.h"
#include "platform/system/DeviceRoot.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"

namespace corvane {
namespace {

using testing::NomraFile;
using testing::PopAt;
using testing::PopRow;
using testing::TempDir;

// Copies the ids in record order, so a comparison with the result checks order and kept duplicates
// as well as which rows survived.
std::vector<std::string> PopIds(const Phonebook& pb) {
  std::vector<std::string> ids;
  for (const auto& p : pb.Pops()) ids.emplace_back(p.POP());
  return ids;
}

std::string Field(int n) { return "f" + std::to_string(n); }

// The empty file returns 0 because the version check sits inside the line loop and no line reaches
// it, while a blank first line does reach it and fails. A row is compared just with the last
// record kept, after the field count check: A, a five-field row, A therefore leaves one A, but A,
// B, A leaves three records.
TEST(ReadPopFileTest, FileShapesAndRows) {
  struct Case {
    const char* name;
    std::string content;
    int result;
    std::vector<std::string> pops;
  };
  const std::vector<Case> cases = {
      {"version text accepted", "#VER 4.1 build 7\n" + PopRow("P1"), 0, {"P1"}},
      {"lower-case ver", "#ver\n" + PopRow("P1"), 1, {}},
      {"blank first line", "\n#VER\n" + PopRow("P1"), 1, {}},
      {"zero bytes", "", 0, {}},
      {"only the version line", "#VER", 0, {}},
      {"27, 28, 29, 31 fields",
       "#VER\n" + PopRow("P27", {}, 27) + PopRow("P28", {}, 28) + PopRow("P29", {}, 29) +
           PopRow("P31", {}, 31),
       0, {"P28", "P29", "P31"}},
      {"consecutive duplicates dropped, separated kept",
       "#VER\n" + PopRow("A") + PopRow("A") + PopRow("B") + PopRow("A"), 0, {"A", "B", "A"}},
      {"a dropped short row does not separate duplicates",
       "#VER\n" + PopRow("A") + PopRow("X", {}, 5) + PopRow("A"), 0, {"A"}},
      {"comment, blank-led and empty lines skipped, CRLF read",
       "#VER\r\n# note\r\n x,y\r\n\r\n" + PopRow("P1"), 0, {"P1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A new Phonebook for each case, since a column assignment made by a header line would outlast
    // the read.
    Phonebook pb;
    EXPECT_EQ(pb.ReadPopFile(dir.Write("cepbook.txt", c.content)), c.result);
    EXPECT_EQ(PopIds(pb), c.pops);
  }
}

// Rows the reader takes apart in place or decodes: the texts kept, byte for
// byte.
TEST(ReadPopFileTest, TrickyLinesKeepTheirTexts) {
  // Puts the city at position 2, where CITY stands as long as no header line has moved it.
  auto row = [](std::string city, std::string pop) { return PopRow(std::move(pop), {{2, std::move(city)}}); };
  std::string cut = row("X", "L1");
  // Drops the line feed, so that this row can stand last in a file that ends without one.
  cut.pop_back();
  // A physical line of more than 1023 characters: its first 1023 are one row
  // (the long BILL_CODE cut there), the rest is a line of its own.
  std::string longLine = PopRow("P5", {{27, std::string(1100, 'b')}});
  // The row has 22 characters of text before the long field and 27 commas, 49 in total, so 1023 -
  // 49 = 974 letters stay in BILL_CODE. The other 126 form a line with a single field, which is
  // dropped for having too few.
  const std::size_t billCodeKept = 1023 - (longLine.size() - 1 - 1100);
  struct Case {
    const char* name;
    std::string rows;
    std::vector<std::pair<std::string, std::string>> popAndCity;
  };
  // Adjacent literals such as "A\xFF" "B" are split because B is a hexadecimal digit and would
  // otherwise be taken into the escape. In the carriage return and zero byte cases the text after
  // the cut has 28 fields of its own, so it would show up as P2 or P3 if it were read as a line;
  // the empty expectation shows that it is lost. The length 9 is needed because a string built
  // from the literal alone would stop at the first zero byte; it takes in the literal's terminator
  // too, so two zero bytes are written.
  const std::vector<Case> cases = {
      {"non-ASCII kept", row("Z\xC3\xBCrich", "P1"), {{"P1", "Z\xC3\xBCrich"}}},
      {"invalid bytes become U+FFFD", row("A\xFF" "B\xC3", "P1"), {{"P1", "A\xEF\xBF\xBD" "B\xEF\xBF\xBD"}}},
      {"CRLF and a final row without its end", row("Boston", "P1").insert(row("Boston", "P1").size() - 1, "\r") + cut,
       {{"P1", "Boston"}, {"L1", "X"}}},
      {"carriage return inside a row cuts it", "US,MA,Bo\rston" + row("X", "P2").substr(0), {}},
      {"empty fields", PopRow("P1", {{0, ""}, {1, ""}, {2, ""}}), {{"P1", ""}}},
      {"zero byte ends the row", std::string("US,MA,B\0", 9) + row("X", "P3"), {}},
      {"a line longer than 1023 characters", longLine + row("After", "P4"), {{"P5", "Boston"}, {"P4", "After"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Phonebook pb;
    ASSERT_EQ(pb.ReadPopFile(dir.Write("cepbook.txt", "#VER\n" + c.rows)), 0);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& p : pb.Pops()) {
      got.emplace_back(p.POP(), p.CITY());
      // P5 is the row with the overlong field; the pair comparison below does not look at
      // BILL_CODE.
      if (p.POP() == "P5") {
        EXPECT_EQ(p.BILL_CODE(), std::string(billCodeKept, 'b'));
      }
    }
    EXPECT_EQ(got, c.popAndCity);
  }
}

// ReadPopFile clears its list before it opens the file, so a failed open leaves no rows of the
// earlier read behind.
TEST(ReadPopFileTest, MissingFileFailsAndEveryReadStartsEmpty) {
  TempDir dir;
  Phonebook pb;
  ASSERT_EQ(pb.ReadPopFile(dir.Write("a.txt", "#VER\n" + PopRow("P1") + PopRow("P2"))), 0);
  EXPECT_EQ(pb.ReadPopFile(dir / "missing.txt"), -1);
  EXPECT_TRUE(pb.Pops().empty());
  ASSERT_EQ(pb.ReadPopFile(dir.Write("b.txt", "#VER\n" + PopRow("P3"))), 0);
  EXPECT_EQ(PopIds(pb), std::vector<std::string>{"P3"});
}

TEST(ReadPopFileTest, EveryKeptColumnComesFromItsPosition) {
  std::map<int, std::string> f;
  // Each position gets a text of its own, so a column read from the wrong place shows which
  // position it came from.
  for (int i = 0; i < 28; ++i) f[i] = Field(i);
  // The positions read as integers need digits, since a text like "f10" would give 0 for each of
  // them. Adding 100 keeps the values distinct: position 10 holds 110.
  for (int i : {10, 11, 15, 16, 19, 24, 25}) f[i] = std::to_string(100 + i);
  TempDir dir;
  Phonebook pb;
  // The empty id is replaced by "f5" from the map. With 31 fields the row is also longer than the
  // 29 the reader splits, which must not disturb the earlier positions.
  ASSERT_EQ(pb.ReadPopFile(dir.Write("p.txt", "#VER\n" + PopRow("", f, 31))), 0);
  ASSERT_EQ(pb.Pops().size(), 1u);
  const PopRecord& p = pb.Pops()[0];
  EXPECT_EQ(p.COUNTRY(), "f0");
  EXPECT_EQ(p.REGION(), "f1");
  EXPECT_EQ(p.CITY(), "f2");
  EXPECT_EQ(p.AREA_CODE(), "f3");
  EXPECT_EQ(p.PHONE_NUMBER(), "f4");
  EXPECT_EQ(p.POP(), "f5");
  EXPECT_EQ(p.SCRIPT(), "f6");
  EXPECT_EQ(p.PREFIX(), "f7");
  EXPECT_EQ(p.SUFFIX(), "f8");
  EXPECT_EQ(p.TIME_START(), 110);
  EXPECT_EQ(p.TIME_END(), 111);
  EXPECT_EQ(p.MAX_SPEED(), 115);
  EXPECT_EQ(p.ISDN(), 116);
  EXPECT_EQ(p.STATIC_DNS(), 119);
  EXPECT_EQ(p.DNS_IP(), "f20");
  EXPECT_EQ(p.SUPPORT_PHONE(), "f22");
  EXPECT_EQ(p.ALL_CITY(), 124);
  EXPECT_EQ(p.SORT_ORDER(), 125);
  EXPECT_EQ(p.MEDIA(), "f26");
  EXPECT_EQ(p.BILL_CODE(), "f27");
  // Not taken from a column: the reader sets it to 1 for each row it keeps.
  EXPECT_EQ(p.fromPhonebook(), 1);
}

// The cases cover both ways through ReadNumber. "12abc" starts with a digit and is short, so its
// digits are added up until the first letter. The empty text, a sign, leading blanks, a letter or
// more than nine characters go to ReadLeadingInt, where the eleven-digit number ends at the
// largest int.
TEST(ReadPopFileTest, IntegerFields) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"12abc", 12}, {"", 0}, {"-3", -3}, {"  42", 42}, {"+7", 7}, {"x9", 0}, {"99999999999", 2147483647}};
  std::string content = "#VER\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The ids differ because neighbouring rows with equal ids would be merged into one, and the
    // indexes below would no longer match.
    content += PopRow("P" + std::to_string(i), {{25, cases[i].first}});
  }
  TempDir dir;
  Phonebook pb;
  ASSERT_EQ(pb.ReadPopFile(dir.Write("p.txt", content)), 0);
  ASSERT_EQ(pb.Pops().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(pb.Pops()[i].SORT_ORDER(), cases[i].second) << '"' << cases[i].first << '"';
  }
}

TEST(ReadPopFileTest, HeaderLinesRemapLaterRows) {
  // The first name is written out since it follows the separator without a comma; the loop adds
  // the other 27 in the order of the enum, which is the assignment in force without a header.
  std::string standard = "#HDR COUNTRY";
  for (int i = 1; i < 28; ++i) standard += "," + std::string(PopColumnName(static_cast<PopColumn>(i)));
  const std::string row = PopRow("P", {{0, "c0"}, {1, "c1"}});
  struct Case {
    const char* name;
    std::string header;
    std::string country, region;
  };
  // A header changes just the columns it names. With "REGION,NOSUCH", REGION moves to position 0
  // while COUNTRY stays there, so both read "c0".
  const std::vector<Case> cases = {
      {"standard header", standard, "c0", "c1"},
      {"swapped COUNTRY and REGION", "#HDR REGION,COUNTRY", "c1", "c0"},
      // The separator is one character, whatever its bytes.
      {"tab separator", "#HDR\tREGION,COUNTRY", "c1", "c0"},
      {"no-break space separator", "#HDR\u00A0REGION,COUNTRY", "c1", "c0"},
      {"invalid byte separator", "#HDR\xFFREGION,COUNTRY", "c1", "c0"},
      {"unknown name ignored", "#HDR REGION,NOSUCH", "c0", "c0"},
      {"name compared with case", "#HDR region,country", "c0", "c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Phonebook pb;
    // One row stands before the header and one after it, with different ids so that the second is
    // not dropped as a duplicate.
    ASSERT_EQ(pb.ReadPopFile(dir.Write("p.txt", "#VER\n" + row + c.header + "\n" +
                                                    PopRow("Q", {{0, "c0"}, {1, "c1"}}))),
              0);
    ASSERT_EQ(pb.Pops().size(), 2u);
    EXPECT_EQ(pb.Pops()[0].COUNTRY(), "c0");  // the row before the header
    EXPECT_EQ(pb.Pops()[1].COUNTRY(), c.country);
    EXPECT_EQ(pb.Pops()[1].REGION(), c.region);
  }
}

TEST(ReadPopFileTest, QuotedCityHoldsComma) {
  TempDir dir;
  Phonebook pb;
  ASSERT_EQ(pb.ReadPopFile(dir.Write("p.txt", "#VER\n" + PopRow("P", {{2, "\"Washington, D.C.\""}}))), 0);
  ASSERT_EQ(pb.Pops().size(), 1u);
  EXPECT_EQ(pb.Pops()[0].CITY(), "Washington, D.C.");
  // The area code is the field after the city, so it would hold part of the city name if the
  // quoted comma had split the field.
  EXPECT_EQ(pb.Pops()[0].AREA_CODE(), "617");
}

// A device with the four files; `cities` absent when null.
struct Device {
  // Must be declared before `root`, which is built from its path; members are initialized in order
  // of declaration.
  TempDir dir;
  DeviceRoot root{dir.path()};
  RecordingMessageBox messages;
  Phonebook pb;

  void Write(std::string_view name, std::string_view content) { dir.Write(NomraFile(name), content); }
  std::string Read(std::string_view name) { return dir.Read(NomraFile(name)); }
  // Can be called again on the same Device: the second load replaces the lists and finds the city
  // file that the first one left.
  int Load(std::string_view location = "US") { return pb.LoadPhonebook(root, location, messages); }
};

// The fields are country code, region code, name and region key. "CA" is both a country code and
// the region code of California, so a mix-up of the two columns can show.
const char* kRegions =
    "CA,ON,Ontario,ON\n"
    "US,MA,Massachusetts,MA\n"
    "US,CA,California,CA\n"
    "US,NY,New York,NY\n";
// The rows differ in field count on purpose: the fifth field of US is ignored, the empty fourth
// field of DE reads as 0, and FR has three fields, one too few to be kept.
const char* kCountries =
    "CA,2,Canada,0\n"
    "US,1,United States,1,extra\n"
    "DE,49,Germany,\n"
    "FR,33,France\n";

TEST(LoadPhonebookTest, MissingFilesStopWithTheirMessage) {
  // A null `popText` stands for a valid phonebook with one row. `popsRead` tells whether the load
  // got as far as reading that row before it stopped.
  struct Case {
    const char* name;
    bool regions, pops, countries;
    const char* popText;
    std::string message;
    bool popsRead;
  };
  const std::string noPops = "POP database is empty; Please sync the phonebook.";
  // The expectations follow the load order. Without regions the load stops before it opens the
  // phonebook, so no row is there although the file is good; the country file comes last, so its
  // absence leaves the row loaded.
  const std::vector<Case> cases = {
      {"no region file", false, true, true, nullptr, noPops, false},
      {"no phonebook", true, false, true, nullptr, noPops, false},
      {"phonebook without version", true, true, true, "VER\n", noPops, false},
      {"no country file", true, true, false, nullptr, "Unable to open country file", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Device d;
    if (c.regions) d.Write("ceregion.txt", kRegions);
    if (c.pops) d.Write("cepbook.txt", c.popText ? std::string(c.popText) : "#VER\n" + PopRow("P1"));
    if (c.countries) d.Write("cecountry.txt", kCountries);
    EXPECT_EQ(d.Load(), 1);
    EXPECT_EQ(d.messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(d.messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(d.pb.Pops().size(), c.popsRead ? 1u : 0u);
  }
}

TEST(LoadPhonebookTest, ZeroBytePhonebookLoadsEmpty) {
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", "");
  d.Write("cecountry.txt", kCountries);
  // With no access points there are no cities, so DE is listed just because it is the dialing
  // location, and is marked 0.
  EXPECT_EQ(d.Load("DE"), 0);
  EXPECT_TRUE(d.messages.shown.empty());
  EXPECT_TRUE(d.pb.Pops().empty());
  EXPECT_TRUE(d.pb.Cities().empty());
  EXPECT_EQ(d.Read("cecity.txt"), "");
  ASSERT_EQ(d.pb.Countries().size(), 1u);
  EXPECT_EQ(d.pb.Countries()[0].shown, 0);
}

TEST(LoadPhonebookTest, DerivesSortedCitiesAndWritesThem) {
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", "#VER\n" + PopAt("US", "MA", "Boston", "617", "1") +
                             PopAt("US", "CA", "Fresno", "559", "2") + PopAt("US", "MA", "Boston", "617", "3") +
                             PopAt("CA", "ON", "Ottawa", "613", "4"));
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load(), 0);
  // The two Boston rows are not neighbours and both stay in the access point list, but they share
  // one city key and give one line here.
  EXPECT_EQ(d.Read("cecity.txt"), "CA,ON,Ottawa,ON\nUS,CA,Fresno,CA\nUS,MA,Boston,MA\n");
  ASSERT_EQ(d.pb.Cities().size(), 3u);
  EXPECT_EQ(d.pb.Cities()[0].cityName, "Ottawa");
  EXPECT_EQ(d.pb.Cities()[2].regionKey, "MA");

  // The written file is read back as it stands at the next start.
  d.Write("cecity.txt", "US,NY,Albany,NY\n# comment\nUS,NY,Albany,NY\nUS,NY,short\n");
  // The file now opens, so nothing is derived or sorted. The three-field line is dropped for its
  // field count.
  ASSERT_EQ(d.Load(), 0);
  ASSERT_EQ(d.pb.Cities().size(), 2u);  // file order, duplicates kept
  EXPECT_EQ(d.pb.Cities()[1].cityName, "Albany");
}

TEST(LoadPhonebookTest, DerivationKeysAndOrder) {
  Device d;
  // The region code "CA" exists for Canada-less key "XX" first: the key of the
  // first region with that code, of any country, is taken.
  d.Write("ceregion.txt", "DE,CA,Somewhere,XX\n" + std::string(kRegions));
  d.Write("cepbook.txt", "#VER\n" + PopAt("US", "NY", "Springfield", "", "1") +
                             PopAt("US", "MA", "Springfield", "", "2") + PopAt("US", "", "Zeta", "", "3") +
                             PopAt("US", "CA", "Fresno", "", "4") + PopAt("US", "ZZ", "Nowhere", "", "5") +
                             PopAt("US", "MA", "boston", "", "6") + PopAt("US", "MA", "Boston", "", "7"));
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load(), 0);
  // The empty region sorts first. Comparison is by byte, so "Springfield" comes before "boston".
  // Fresno gets key XX, as the DE line is the first with region code CA, and code ZZ, which no
  // region has, gives an empty key.
  EXPECT_EQ(d.Read("cecity.txt"),
            "US,,Zeta,\n"
            "US,CA,Fresno,XX\n"
            "US,MA,Boston,MA\n"
            "US,MA,Springfield,MA\n"
            "US,MA,boston,MA\n"
            "US,NY,Springfield,NY\n"
            "US,ZZ,Nowhere,\n");
}

// Thousands of access points with keys that share beginnings, differ only
// in case or length, hold non-ASCII text or an empty region: the derived list
// is the one the insertion into a sorted list gives.
TEST(LoadPhonebookTest, DerivationOfManyAccessPointsEqualsSortedInsertion) {
  // "U", "US" and "USA" begin alike; the zero byte after the country in a derived key makes the
  // shorter one sort first, as comparing the three texts one by one does.
  const std::vector<std::string> countries = {"US", "U", "USA", "CA", "\xC3\x9CK"};
  const std::vector<std::string> regions = {"", "MA", "M", "MA1", "\xC3\xA9"};
  // The sort compares sixteen bytes as numbers before it compares texts. For US and MA, six bytes
  // go to the codes and their zero bytes, so "Boston Harbour 1" and "Boston Harbour 2" both show
  // "Boston Har" there and need the text comparison.
  const std::vector<std::string> cities = {"Boston",      "boston",       "Bost",     "Boston Harbour 1",
                                           "Boston Harbour 2", "Z\xC3\xBCrich", "Zurich", "",
                                           "Springfield Village North", "Springfield Village South"};
  // A fixed start value other than zero: the rows repeat from run to run, and the shift-and-xor
  // steps below would turn zero into zero for ever.
  std::uint64_t state = 99;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::string file = "#VER\n";
  std::vector<std::tuple<std::string, std::string, std::string>> expected;
  // The derivation's table starts with 1024 slots and doubles at the 513th distinct key, so a few
  // hundred rows could never reach the step that moves the keys to a bigger table.
  for (int i = 0; i < 5000; ++i) {
    std::string c = countries[next() % countries.size()], r = regions[next() % regions.size()],
                y = cities[next() % cities.size()] + (next() % 3 == 0 ? std::to_string(next() % 40) : "");
    file += PopAt(c, r, y, "1", "P" + std::to_string(i));
    // The insertion the derivation stands for.
    auto key = std::make_tuple(c, r, y);
    // Finds the place where the key belongs; a key already there is left alone, which gives one
    // entry per city in sorted order.
    auto at = std::lower_bound(expected.begin(), expected.end(), key);
    if (at == expected.end() || *at != key) expected.insert(at, key);
  }
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", file);
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load(), 0);
  ASSERT_EQ(d.pb.Cities().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CityEntry& e = d.pb.Cities()[i];
    // Stops at the first difference, as one missing or extra entry would shift those after it.
    ASSERT_EQ(std::make_tuple(e.countryCode, e.regionCode, e.cityName), expected[i]) << i;
  }
}

TEST(LoadPhonebookTest, AwkwardCityNamesSurviveDeriveWriteRead) {
  const std::vector<std::string> names = {"Washington, D.C.", "\"Quoted\" Town", "Mid\"quote", "a,\"b"};
  std::string rows = "#VER\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Writes the name as a quoted field with inner quotes doubled: a,"b becomes "a,""b". The
    // closing quote is added when the row is built.
    std::string quoted = "\"";
    for (char c : names[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    rows += PopAt("US", "MA", quoted + "\"", "", std::to_string(i));
  }
  // Country codes that would begin a comment line come after a header that
  // moves COUNTRY off the first position.
  rows += "#HDR REGION,COUNTRY\n" + PopRow("h", {{0, ""}, {1, "#X"}, {2, "Hash"}}) +
          PopRow("b", {{0, ""}, {1, " X"}, {2, "Blank"}});
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", rows);
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load(), 0);
  // A copy, because the second load clears the list that Cities() refers to.
  std::vector<CityEntry> derived = d.pb.Cities();
  ASSERT_EQ(derived.size(), names.size() + 2);
  // In the city file the country code comes first on the line, so "#X" and " X" would be skipped
  // as comment or blank-led lines if they were written bare. Equal lists after this load show that
  // they, the commas and the quotes come back unchanged.
  ASSERT_EQ(d.Load(), 0);  // now from the written file
  ASSERT_EQ(d.pb.Cities().size(), derived.size());
  for (std::size_t i = 0; i < derived.size(); ++i) {
    EXPECT_EQ(d.pb.Cities()[i].countryCode, derived[i].countryCode);
    EXPECT_EQ(d.pb.Cities()[i].cityName, derived[i].cityName);
    EXPECT_EQ(d.pb.Cities()[i].regionKey, derived[i].regionKey);
  }
}

TEST(LoadPhonebookTest, CountriesAndRegionsWithCities) {
  Device d;
  // Each added line fails for a different reason: NOKEY is the key of no city, the Tokyo line has
  // a key in use but a country that is not listed, and the last line has too few fields to become
  // a region.
  d.Write("ceregion.txt", kRegions + std::string("US,XX,Keyless,NOKEY\nJP,13,Tokyo,MA\nshort,line\n"));
  d.Write("cepbook.txt", "#VER\n" + PopAt("US", "MA", "Boston", "617", "1") +
                             PopAt("CA", "ON", "Ottawa", "613", "2"));
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load("DE"), 0);

  struct Expect {
    std::string code;
    int tapi;
    std::string name;
    int placement, shown;
  };
  // In file order, not by code. A placement of 0 is stored as -1, which covers both the "0" of
  // Canada and the empty field of Germany; the 1 of the United States stays.
  const std::vector<Expect> countries = {
      {"CA", 2, "Canada", -1, 1}, {"US", 1, "United States", 1, 1}, {"DE", 49, "Germany", -1, 0}};
  ASSERT_EQ(d.pb.Countries().size(), countries.size());  // FR (3 fields) skipped
  for (std::size_t i = 0; i < countries.size(); ++i) {
    const CountryEntry& c = d.pb.Countries()[i];
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.code, countries[i].code);
    EXPECT_EQ(c.tapiCountryCode, countries[i].tapi);
    EXPECT_EQ(c.name, countries[i].name);
    EXPECT_EQ(c.allCityPlacement, countries[i].placement);
    EXPECT_EQ(c.shown, countries[i].shown);
  }

  std::map<std::string, int> hasCities;
  // Keyed by name, so a region kept by mistake would appear as an extra entry.
  for (const auto& r : d.pb.Regions()) hasCities[r.name] = r.hasCities;
  EXPECT_EQ(hasCities, (std::map<std::string, int>{{"Ontario", 1},
                                                   {"Massachusetts", 1},
                                                   {"California", 0},  // no city has its key
                                                   {"New York", 0},
                                                   {"Keyless", 0},
                                                   {"Tokyo", 0}}));  // key MA, country not listed
}

// An empty city file still opens, so the Boston row in the phonebook is not used to derive cities.
// US is then kept as the dialing location with 0, not with the 1 of a country that has cities.
TEST(LoadPhonebookTest, EmptyCityFileLeavesOnlyTheLocationCountry) {
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", "#VER\n" + PopRow("P1"));
  d.Write("cecity.txt", "");
  d.Write("cecountry.txt", kCountries);
  ASSERT_EQ(d.Load("US"), 0);
  EXPECT_TRUE(d.pb.Cities().empty());
  ASSERT_EQ(d.pb.Countries().size(), 1u);
  EXPECT_EQ(d.pb.Countries()[0].code, "US");
  EXPECT_EQ(d.pb.Countries()[0].shown, 0);
  EXPECT_EQ(d.Read("cecity.txt"), "");  // an existing file is never rewritten
}

TEST(LoadPhonebookTest, CountryLookupsAndTheirCaches) {
  Device d;
  d.Write("ceregion.txt", kRegions);
  d.Write("cepbook.txt", "#VER\n" + PopAt("US", "MA", "Boston", "617", "1") + PopAt("", "", "Nowhere", "", "2"));
  // The row without a code is kept because the access point "Nowhere" gives a city with an empty
  // country code. The two US rows both stay in the list, so the lookup has to choose between them.
  d.Write("cecountry.txt", ",0,Unnamed,0\nUS,1,United States,0\nUS,999,Duplicate,0\n");
  ASSERT_EQ(d.Load(), 0);
  const Phonebook& pb = d.pb;
  // Start from the caches a country load leaves (the load's last step used them).
  ASSERT_EQ(d.pb.LoadCountryList(d.root.Map("\\Program Files\\Nomra\\cecountry.txt"), "US"), 0);
  ASSERT_EQ(pb.Countries().size(), 3u);
  // Taken after the reload above, since a load replaces the entries and would leave earlier
  // pointers dangling.
  const CountryEntry* unnamed = &pb.Countries()[0];
  const CountryEntry* us = &pb.Countries()[1];

  // An empty key answers none while the cache still holds its empty key.
  EXPECT_EQ(pb.FindCountryByCode(""), nullptr);
  EXPECT_EQ(pb.FindCountryByCode("US"), us);  // the first of two
  // A miss does not touch the cache, so US is still the cached key for the next call.
  EXPECT_EQ(pb.FindCountryByCode("ZZ"), nullptr);
  EXPECT_EQ(pb.FindCountryByCode("US"), us);
  EXPECT_EQ(pb.FindCountryByCode(""), unnamed);  // found once another key was cached
  EXPECT_EQ(pb.FindCountryByCode("us"), nullptr);

  // Each lookup has its own cache.
  EXPECT_EQ(pb.FindCountryByName(""), nullptr);
  EXPECT_EQ(pb.FindCountryByName("United States"), us);
  EXPECT_EQ(pb.FindCountryOfPop(pb.Pops()[1]), nullptr);  // COUNTRY empty, cache empty
  EXPECT_EQ(pb.FindCountryOfPop(pb.Pops()[0]), us);
  EXPECT_EQ(pb.FindCountryOfPop(pb.Pops()[1]), unnamed);

  // Loading the country list again starts with empty caches.
  ASSERT_EQ(d.pb.LoadCountryList(d.root.Map("\\Program Files\\Nomra\\cecountry.txt"), "US"), 0);
  // Before the reload this cache held the empty key with the unnamed entry as its result, so a
  // cache left in place would answer with a pointer into the replaced list instead of nullptr.
  EXPECT_EQ(pb.FindCountryByCode(""), nullptr);
}

}  // namespace
}  // namespace corvane
