#include "platform/remote/SerialLineSettings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Flow = SerialLineSettings::Flow;

// The binary text has no comma, so all of it is the speed field and fails the digit test; flow and
// init are then empty.
TEST(SerialLineSettings, ParsesWhatItUnderstandsAndDefaultsTheRest) {
  struct Case {
    const char* text;
    SerialLineSettings want;
  } cases[] = {
      {"115200,8N1,hardware", {115200, Flow::Hardware, ""}},
      {"57600,8N1,software,AT&F&C1&D2", {57600, Flow::Software, "AT&F&C1&D2"}},
      {" 9600 , 8N1 , NONE , ATX3,S7=60 ", {9600, Flow::None, "ATX3,S7=60"}},  // commas stay in the init
      {"12345,8N1,hardware", {115200, Flow::Hardware, ""}},                  // not a line speed
      {"", {}},
      {"\x01\x02 binary block of another line", {}},
      {"38400,8N1,xonxoff,AT\rATH\n", {38400, Flow::Software, "ATATH"}},  // no line ends into the modem
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SerialLineSettings::Parse(c.text), c.want);
  }
}

TEST(SerialLineSettings, TextRoundTrips) {
  // Each field differs from its default, so one lost in either direction breaks the comparison.
  SerialLineSettings s{230400, Flow::None, "AT&F"};
  EXPECT_EQ(s.ToString(), "230400,8N1,none,AT&F");
  EXPECT_EQ(SerialLineSettings::Parse(s.ToString()), s);
  EXPECT_EQ(SerialLineSettings{}.ToString(), "115200,8N1,hardware");
}

TEST(SerialLineSettings, TheTextKeepsTheFieldsAsWritten) {
  struct Case {
    const char* text;
    SerialLineSettings::Text parsed;
    const char* composed;
  };
  const Case cases[] = {
      {"115200,8N1,hardware", {"115200", "8N1", "hardware", ""}, "115200,8N1,hardware"},
      {"9600,7E1,none,ATX3,S7=60", {"9600", "7E1", "none", "ATX3,S7=60"}, "9600,7E1,none,ATX3,S7=60"},
      {"", {}, "115200,8N1,hardware"},
      {"57600", {"57600", "8N1", "hardware", ""}, "57600,8N1,hardware"},
      {",,software", {"115200", "8N1", "software", ""}, "115200,8N1,software"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialLineSettings::Text::Parse(c.text), c.parsed) << c.text;
    EXPECT_EQ(SerialLineSettings::Text::Parse(c.text).Compose(), c.composed) << c.text;
  }
}

}  // namespace
}  // namespace corvane
