/*
 * Builds one record per row of a table of boundary cases, all with the same arena, and then
 * compares what each record returns with the row it came from. Building and checking are separate
 * passes, so a record is read only after the later ones have put their texts into the arena. A
 * record that overwrote or shared its neighbour's storage would therefore show up as a wrong
 * field.
 */
#include "phonebook/PopRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// A million access points cost 32 MB of records, not 72.
TEST(PopRecordTest, IsThirtyTwoBytes) { EXPECT_LE(sizeof(PopRecord), 32u); }

// Every field of a record reads back as it was given, on both sides of each
// packed range (texts of 255 and 256 bytes together, integers at and past the
// ends of 16 bits, flags other than 0 and 1), with records of both forms
// mixed in one arena.
TEST(PopRecordTest, EveryFieldReadsBackOnBothSidesOfThePackedRanges) {
  struct Case {
    const char* what;
    std::size_t cityBytes;  // the other texts take 33 bytes
    std::int32_t maxSpeed, allCity, sortOrder, staticDns, isdn, timeStart, timeEnd, fromPhonebook;
    // areaCode is the text that must come back unchanged, and areaValue is the number
    // AreaCodeValue() must give for it. The two differ on purpose in some rows: " -5x" stays as
    // written but counts as -5, the leading blank and the trailing letter being passed over, and
    // an empty text counts as 0.
    const char* areaCode;
    std::int32_t areaValue;
  };
  const Case cases[] = {
      {"typical", 12, 56000, 0, 3, 1, 0, 0, 2359, 1, "617", 617},
      {"packed limits", 222, 65535, 1, 32767, 0, 1, -32768, 32767, 0, "65535", 65535},
      {"texts of 256 bytes", 223, 0, 0, 0, 0, 0, 0, 0, 1, "617", 617},
      {"MAX_SPEED past 16 bits", 0, 65536, 0, 0, 0, 0, 0, 0, 1, "1", 1},
      {"negative MAX_SPEED", 0, -1, 0, 0, 0, 0, 0, 0, 1, "1", 1},
      {"flags of other values", 5, 0, -1, 0, 2, 7, 0, 0, 5, "1", 1},
      {"SORT_ORDER past 16 bits", 5, 0, 0, 32768, 0, 0, 0, 0, 1, "1", 1},
      {"times past 16 bits", 5, 0, 0, -32769, 0, 0, -40000, 2147483647, 1, "1", 1},
      {"area code past 16 bits", 5, 0, 0, 0, 0, 0, 0, 0, 1, "65536", 65536},
      {"negative area code", 5, 0, 0, 0, 0, 0, 0, 0, 1, " -5x", -5},
      {"empty texts", 0, 0, 0, 0, 0, 0, 0, 0, 1, "", 0},
  };
  TextArena arena;
  // Holds the generated city names until the second pass, which compares against them by index;
  // cities, records and cases must stay in step.
  std::vector<std::string> cities;
  std::vector<PopRecord> records;
  records.reserve(std::size(cases));
  for (const Case& c : cases) {
    cities.push_back(std::string(c.cityBytes, 'c'));
    // True only for the last row, where the city and the area code are both empty. The "MAX_SPEED
    // past 16 bits" row also has a city of 0 bytes, but its area code "1" keeps the other texts
    // filled.
    const bool noTexts = c.cityBytes == 0 && std::string_view(c.areaCode).empty();
    records.emplace_back(PopFields{.POP = noTexts ? "" : "P1",
                                   .COUNTRY = noTexts ? "" : "US",
                                   .REGION = noTexts ? "" : "MA",
                                   .CITY = cities.back(),
                                   .AREA_CODE = c.areaCode,
                                   .PHONE_NUMBER = noTexts ? "" : "5551234",
                                   .SUPPORT_PHONE = noTexts ? "" : "555",
                                   .MAX_SPEED = c.maxSpeed,
                                   .SCRIPT = noTexts ? "" : "a.scp",
                                   .PREFIX = noTexts ? "" : "p",
                                   .SUFFIX = noTexts ? "" : "s",
                                   .ALL_CITY = c.allCity,
                                   .SORT_ORDER = c.sortOrder,
                                   .STATIC_DNS = c.staticDns,
                                   .DNS_IP = noTexts ? "" : "1.2.3.4",
                                   .ISDN = c.isdn,
                                   .TIME_START = c.timeStart,
                                   .TIME_END = c.timeEnd,
                                   .MEDIA = noTexts ? "" : "MODEM",
                                   .BILL_CODE = "",
                                   .fromPhonebook = c.fromPhonebook},
                         arena);
  }
  // Runs after all records exist, so each check also covers the effect of later records on earlier
  // ones.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const PopRecord& r = records[i];
    // Adds the name of the row to a failure message, since the same expectations run for every
    // row.
    SCOPED_TRACE(c.what);
    // Must be the same condition as in the first pass, or the expected texts would not be those
    // given to the record.
    const bool noTexts = c.cityBytes == 0 && std::string_view(c.areaCode).empty();
    EXPECT_EQ(r.POP(), noTexts ? "" : "P1");
    EXPECT_EQ(r.COUNTRY(), noTexts ? "" : "US");
    EXPECT_EQ(r.REGION(), noTexts ? "" : "MA");
    EXPECT_EQ(r.CITY(), cities[i]);
    EXPECT_EQ(r.AREA_CODE(), c.areaCode);
    EXPECT_EQ(r.PHONE_NUMBER(), noTexts ? "" : "5551234");
    EXPECT_EQ(r.SUPPORT_PHONE(), noTexts ? "" : "555");
    EXPECT_EQ(r.SCRIPT(), noTexts ? "" : "a.scp");
    EXPECT_EQ(r.PREFIX(), noTexts ? "" : "p");
    EXPECT_EQ(r.SUFFIX(), noTexts ? "" : "s");
    EXPECT_EQ(r.DNS_IP(), noTexts ? "" : "1.2.3.4");
    EXPECT_EQ(r.MEDIA(), noTexts ? "" : "MODEM");
    // Given empty in every row, so most records mix an empty text with filled ones.
    EXPECT_EQ(r.BILL_CODE(), "");
    EXPECT_EQ(r.MAX_SPEED(), c.maxSpeed);
    EXPECT_EQ(r.ALL_CITY(), c.allCity);
    EXPECT_EQ(r.SORT_ORDER(), c.sortOrder);
    EXPECT_EQ(r.STATIC_DNS(), c.staticDns);
    EXPECT_EQ(r.ISDN(), c.isdn);
    EXPECT_EQ(r.TIME_START(), c.timeStart);
    EXPECT_EQ(r.TIME_END(), c.timeEnd);
    EXPECT_EQ(r.fromPhonebook(), c.fromPhonebook);
    EXPECT_EQ(r.AreaCodeValue(), c.areaValue);
    // A copy has to give the same values as its source; one text and one integer stand for the
    // rest.
    const PopRecord copy = r;
    EXPECT_EQ(copy.CITY(), cities[i]);
    EXPECT_EQ(copy.TIME_END(), c.timeEnd);
  }
}

}  // namespace
}  // namespace corvane
