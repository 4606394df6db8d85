// Runs the built corvane-ctl tapi against a device root in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/ProgramRun.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ProgramRun;

// Runs the tapi verb as a separate program and compares its exit status and exact output. The
// helper puts "tapi" before the words and points CORVANE_ROOT at a folder inside the test's
// temporary one, so an emulator.ini must be written there before the call.
ProgramRun Tapi(const testing::TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "tapi");
  return testing::RunCtl(dir.path(), std::move(args), {{"CORVANE_ROOT", (dir / "device").string()}});
}

TEST(TapiCommand, ListsTheConfiguredLines) {
  testing::TempDir dir;
  dir.Write("device/Windows/emulator.ini",
            "[Line 0]\nName=Modem \"A\"\nConfig=57600\n[Line 1]\nMediaModes=4\nVersion=0x00010004\n");
  ProgramRun run = Tapi(dir, {"lines"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "[\n"
            "  {\"index\": 0, \"name\": \"Modem \\\"A\\\"\", \"mediaModes\": 16, \"version\": \"0x00020000\", "
            "\"defaultConfig\": \"57600\", \"config\": \"57600\"},\n"
            "  {\"index\": 1, \"name\": \"\", \"mediaModes\": 4, \"version\": \"0x00010004\", "
            "\"defaultConfig\": \"\", \"config\": \"\"}\n"
            "]\n");
}

TEST(TapiCommand, UsageAndHelp) {
  testing::TempDir dir;
  EXPECT_EQ(Tapi(dir, {"--help"}).status, 0);
  EXPECT_EQ(Tapi(dir, {"lines", "--help"}).status, 0);
  EXPECT_EQ(Tapi(dir, {}).status, 2);
  EXPECT_EQ(Tapi(dir, {"phones"}).status, 2);
}

}  // namespace
}  // namespace corvane
