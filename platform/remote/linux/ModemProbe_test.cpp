#include "platform/remote/linux/ModemProbe.h"

#include <gtest/gtest.h>

#include "platform/remote/linux/testing/FakeModemProcess.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

TEST(ModemProbe, ReportsWhichLinesAnswerOk) {
  corvane::testing::TempDir dir;
  struct Case {
    std::vector<std::string> modem;
    bool isModem;
    const char* answer;
  } cases[] = {
      {{}, true, "OK"},
      {{"--init-reply", "silence"}, false, "silent"},
      {{"--init-reply", "ERROR"}, false, "unexpected answer"},
  };
  for (const Case& c : cases) {
    corvane::testing::FakeModemProcess modem(c.modem, dir / "modem.log");
    ProbeResult r = ProbeSerialLine({"m", modem.Path()}, {}, 200, dir.path());
    EXPECT_EQ(r.modem, c.isModem) << c.answer;
    EXPECT_EQ(r.answer, c.answer);
  }
  EXPECT_EQ(ProbeSerialLine({"gone", dir / "ttyUSB9"}, {}, 200, dir.path()).answer, "no such device");
}

}  // namespace
}  // namespace corvane
