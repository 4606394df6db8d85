/*
 * Checks both fill functions on blocks built by varblock::Make, reading the results back through
 * the same field offsets that callers use. The cases sit at the size limits: a total larger than
 * the string, a block below the fixed part, one that holds exactly the fixed part, and one with
 * exactly enough room for the name.
 */
#include "platform/remote/TelephonyBlocks.h"

#include <gtest/gtest.h>

#include "platform/remote/RasRecords.h"
#include "platform/remote/TelephonyService.h"

namespace corvane {
namespace {

TEST(TelephonyBlocksTest, ConfigBlockKeepsTheCallersStringFormat) {
  for (std::uint32_t format : {varblock::kStringFormatAscii, varblock::kStringFormatBinary}) {
    std::string block = varblock::Make(64);
    ASSERT_EQ(FillConfigBlock(block, "9600,8N1", format), 0);
    EXPECT_EQ(varblock::Get(block, varblock::kStringFormat), format);
    // The 24-byte header plus the eight characters of "9600,8N1" make 32 used bytes, though the
    // block stays 64 long.
    EXPECT_EQ(varblock::Get(block, varblock::kUsedSize), 24u + 8u);
    EXPECT_EQ(varblock::ConfigString(block), "9600,8N1");
    EXPECT_EQ(block.size(), 64u);
  }
}

TEST(TelephonyBlocksTest, RejectsBlocksThatMisstateTheirRoom) {
  struct Case {
    std::string block;
    std::int32_t configResult;
    std::int32_t capsResult;
  };
  // Shortening the string leaves its size field at 300, so the block claims 200 bytes it does not
  // have.
  std::string overstated = varblock::Make(300);
  overstated.resize(100);
  // The 100-byte block separates the two functions: a one-character configuration needs 25 bytes
  // and fits, while the capabilities' fixed part alone takes 236.
  const Case cases[] = {
      {"", kLineErrInvalParam, kLineErrInvalParam},
      {overstated, kLineErrInvalParam, kLineErrInvalParam},
      {varblock::Make(20), kLineErrStructureTooSmall, kLineErrStructureTooSmall},
      {varblock::Make(100), 0, kLineErrStructureTooSmall},
  };
  for (const Case& c : cases) {
    std::string config = c.block;
    std::string caps = c.block;
    EXPECT_EQ(FillConfigBlock(config, "x", varblock::kStringFormatAscii), c.configResult) << c.block.size();
    EXPECT_EQ(FillLineCaps(caps, std::string("A\0\0\0", 4), kLineMediaModeDataModem), c.capsResult) << c.block.size();
  }
}

TEST(TelephonyBlocksTest, CapsWithoutRoomForTheNameGiveOnlyTheNeededSize) {
  // The explicit length keeps the embedded zero bytes: three UTF-16LE letters and the terminator,
  // eight bytes.
  const std::string name("C\0O\0M\0\0\0", 8);
  std::string small = varblock::Make(linecaps::kFixedSize);
  ASSERT_EQ(FillLineCaps(small, name, kLineMediaModeDataModem), 0);
  EXPECT_EQ(varblock::Get(small, varblock::kNeededSize), linecaps::kFixedSize + 8);
  EXPECT_EQ(varblock::Get(small, varblock::kUsedSize), linecaps::kFixedSize);
  EXPECT_EQ(varblock::Get(small, linecaps::kLineNameSize), 0u);
  EXPECT_EQ(varblock::Get(small, linecaps::kMediaModes), kLineMediaModeDataModem);

  // Needed size equal to total size must count as fitting.
  std::string room = varblock::Make(linecaps::kFixedSize + 8);
  ASSERT_EQ(FillLineCaps(room, name, kLineMediaModeDataModem), 0);
  EXPECT_EQ(varblock::Get(room, linecaps::kLineNameSize), 8u);
  EXPECT_EQ(room.substr(varblock::Get(room, linecaps::kLineNameOffset), 8), name);

  // Without a name the fixed part is all that is needed, and the offset stays 0 instead of
  // pointing at the block's end.
  std::string unnamed = varblock::Make(linecaps::kFixedSize);
  ASSERT_EQ(FillLineCaps(unnamed, "", kLineMediaModeDataModem), 0);
  EXPECT_EQ(varblock::Get(unnamed, varblock::kUsedSize), linecaps::kFixedSize);
  EXPECT_EQ(varblock::Get(unnamed, linecaps::kLineNameOffset), 0u);
}

}  // namespace
}  // namespace corvane
