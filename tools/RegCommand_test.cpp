// Runs the built corvane-ctl against a device root in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/system/Utf8.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using namespace std::string_literals;

using testing::ProgramRun;

// Runs the reg verb as a separate process and checks its exit status, stdout and stderr, so the
// tests see what a caller of the program sees. Reg passes root_ to the program as CORVANE_ROOT,
// and Export builds on it to take a whole device as text. State carries over between runs through
// the hive under root_, so the order of calls within a test matters. Pointing root_ at another
// folder halfway through a test moves the later runs to a fresh device.
class RegCommandTest : public ::testing::Test {
 protected:
  // corvane-ctl reg ARGS with the device root in the test's folder.
  ProgramRun Reg(std::vector<std::string> args, std::string_view input = {}) {
    args.insert(args.begin(), "reg");
    return testing::RunCtl(dir_.path(), std::move(args), {{"CORVANE_ROOT", root_.string()}}, input);
  }

  std::string Export() {
    ProgramRun run = Reg({"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  testing::TempDir dir_;
  // Built from dir_, so it has to stay declared after it.
  std::filesystem::path root_ = dir_ / "device";  // made by corvane-ctl
};

// Has no root name in front: the tests use it both with HKEY_CURRENT_USER added and as it stands,
// and both must reach the same key.
const std::string kProfileKey = "software\\Nomra\\NomraDialer\\config.ini\\Profile";
// Eight lines with CRLF ends, one value for each registry type under test. The malformed-file test
// appends a ninth and expects that number in the message, so adding a line here changes it too.
const std::string kProvisioning =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\software\\Nomra\\NomraDialer\\config.ini\\Profile]\r\n"
    "\"Name\"=\"Nomra \\\"Connect\\\" caf\xC3\xA9\"\r\n"
    "\"Retries\"=dword:0000000c\r\n"
    "\"Blob\"=hex:de,ad,be,ef\r\n"
    "\"Servers\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\r\n"
    "\"Path\"=hex(2):25,00,52,00,25,00,00,00\r\n";

TEST_F(RegCommandTest, ImportThenExportGivesTheValuesBack) {
  ProgramRun imported = Reg({"import", dir_.Write("profile.reg", kProvisioning).string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(std::filesystem::is_directory(root_));

  std::string exported = Export();
  for (const char* line : {"[HKEY_CURRENT_USER\\software\\Nomra\\NomraDialer\\config.ini\\Profile]\n",
                           "\"Name\"=\"Nomra \\\"Connect\\\" caf\xC3\xA9\"\n", "\"Retries\"=dword:0000000c\n",
                           "\"Blob\"=hex:de,ad,be,ef\n",
                           "\"Servers\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\n",
                           "\"Path\"=hex(2):25,00,52,00,25,00,00,00\n"})
    EXPECT_NE(exported.find(line), std::string::npos) << line << "\n" << exported;

  // The get output differs from the export form: dword 0000000c prints as 12 and the hex(2) value
  // as the text %R%, while the hex(7) value stays a byte list. Asking for name finds the stored
  // Name.
  struct Get {
    const char* name;
    std::string shown;
  } gets[] = {
      {"name", "Nomra \"Connect\" caf\xC3\xA9\n"},
      {"Retries", "12\n"},
      {"Blob", "de,ad,be,ef\n"},
      {"Servers", "61,00,00,00,62,00,63,00,00,00,00,00\n"},
      {"Path", "%R%\n"},
  };
  for (const auto& g : gets) {
    ProgramRun run = Reg({"get", "HKEY_CURRENT_USER\\" + kProfileKey, g.name});
    EXPECT_EQ(run.status, 0) << g.name << run.err;
    EXPECT_EQ(run.out, g.shown) << g.name;
  }

  // The export imported into a fresh device gives the same hive again, and
  // so does a subtree's export read from standard input.
  root_ = dir_ / "second";
  ASSERT_EQ(Reg({"import", dir_.Write("export.reg", exported).string()}).status, 0);
  EXPECT_EQ(Export(), exported);
  ProgramRun subtree = Reg({"export", "software\\nomra\\nomradialer"});
  ASSERT_EQ(subtree.status, 0);
  root_ = dir_ / "third";
  ASSERT_EQ(Reg({"import", "-"}, subtree.out).status, 0);
  // The two exports name the subtree in different case, so equal text means the printed key does
  // not follow the spelling of the argument.
  EXPECT_EQ(Reg({"export", "software\\Nomra\\NomraDialer"}).out, subtree.out);
}

TEST_F(RegCommandTest, UnicodeImportFile) {
  std::string utf16 = "\xFF\xFE"s + Utf8ToUtf16LeBytes(kProvisioning);
  ASSERT_EQ(Reg({"import", dir_.Write("profile.reg", utf16).string()}).status, 0);
  EXPECT_EQ(Reg({"get", kProfileKey, "Name"}).out, "Nomra \"Connect\" caf\xC3\xA9\n");
}

TEST_F(RegCommandTest, MalformedFileStoresNothingAndNamesTheLine) {
  ASSERT_EQ(Reg({"set", "keep", "v", "1"}).status, 0);
  std::string before = Export();
  // The eight good lines come first, so an importer that stored values as it read them would leave
  // some behind.
  std::string bad = kProvisioning + "\"Broken\"=dword:xyz\r\n";
  auto path = dir_.Write("bad.reg", bad).string();
  ProgramRun run = Reg({"import", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, path + ":9: dword: needs 1 to 8 hex digits\n");
  EXPECT_EQ(Export(), before);
}

TEST_F(RegCommandTest, SetGetDelete) {
  EXPECT_EQ(Reg({"set", "a\\b", "Greeting", "hello world"}).status, 0);
  EXPECT_EQ(Reg({"set", "a\\b", "@", "default"}).status, 0);
  EXPECT_EQ(Reg({"get", "A\\B", "GREETING"}).out, "hello world\n");
  // An empty name and @ both mean the key's default value.
  EXPECT_EQ(Reg({"get", "a\\b", ""}).out, "default\n");
  EXPECT_EQ(Reg({"delete", "a\\b", "greeting"}).status, 0);
  EXPECT_EQ(Reg({"get", "a\\b", "Greeting"}).status, 1);
  EXPECT_EQ(Reg({"get", "a\\b", "@"}).status, 0);
  // Deleting a takes the subkey a\b with it, so its default value is gone as well.
  EXPECT_EQ(Reg({"delete", "a"}).status, 0);
  EXPECT_EQ(Reg({"get", "a\\b", "@"}).status, 1);
  EXPECT_EQ(Reg({"export", "a"}).status, 1);
}

TEST_F(RegCommandTest, ExitCodes) {
  // Gives the failing cases a key that exists, so that get k missing fails for the value and not
  // for the key.
  ASSERT_EQ(Reg({"set", "k", "v", "x"}).status, 0);
  // Status 0 is help, 2 a wrong set of words, and 1 a well-formed request that cannot be met. The
  // HKEY_LOCAL_MACHINE get fails although k has a v under the default root.
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"import", "--help"}, 0},
      {{"export", "--help"}, 0},
      {{"get", "--help"}, 0},
      {{"set", "-h"}, 0},
      {{"delete", "--help"}, 0},
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"import"}, 2},
      {{"import", "a.reg", "b.reg"}, 2},
      {{"export", "k", "extra"}, 2},
      {{"get", "k"}, 2},
      {{"set", "k", "v"}, 2},
      {{"delete"}, 2},
      {{"delete", "k", "v", "extra"}, 2},
      {{"import", (dir_ / "missing.reg").string()}, 1},
      {{"get", "k", "missing"}, 1},
      {{"get", "missing", "v"}, 1},
      {{"delete", "k", "missing"}, 1},
      {{"delete", "missing"}, 1},
      {{"delete", "HKEY_CURRENT_USER"}, 1},
      {{"export", "missing"}, 1},
      {{"get", "HKEY_LOCAL_MACHINE\\k", "v"}, 1},
      {{"set", "HKEY_CLASSES_ROOT\\k", "v", "x"}, 1},
      {{"set", "Hkey_Local_Machine\\k", "v", "x"}, 1},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& a : c.args) words += " " + a;
    ProgramRun run = Reg(c.args);
    EXPECT_EQ(run.status, c.status) << words << "\n" << run.err;
    if (c.status == 0) {
      EXPECT_NE(run.out.find("usage: corvane-ctl reg"), std::string::npos) << words;
    } else if (c.status == 1) {
      // A user error is one line on stderr.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << words << "\n" << run.err;
    } else {
      EXPECT_NE(run.err.find("usage:"), std::string::npos) << words;
    }
  }
  EXPECT_EQ(Reg({"get", "k", "v"}).out, "x\n");  // nothing above changed it
}

}  // namespace
}  // namespace corvane
