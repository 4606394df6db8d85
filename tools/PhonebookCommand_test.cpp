// corvane-ctl phonebook manifest: the sequence each publication carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/TextFiles.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "update/BundleManifest.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(PhonebookManifestCommand, EachPublicationFollowsTheFolderSequenceUnlessOneIsGiven) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "pb", pub = dir.path() / "provider.pub", secret = dir.path() / "provider.secret";
  fs::create_directories(folder);
  std::ofstream(folder / "cepbook.txt") << "#VER 1\n";
  ASSERT_EQ(testing::RunCtl(dir.path(), {"phonebook", "keygen", pub.string(), secret.string()}).status, 0);
  auto publish = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"phonebook", "manifest", folder.string(), "--key", secret.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return testing::RunCtl(dir.path(), args);
  };
  auto published = [&]() -> std::optional<BundleManifest> {
    std::string text, error, key;
    if (!ReadFileBytes(folder / BundleManifest::kFileName, text) || !ReadFileBytes(pub, key)) return std::nullopt;
    key.resize(key.find_last_not_of("\n") + 1);
    return BundleManifest::Parse(text, key, error);
  };
  struct Case {
    std::vector<std::string> args;
    std::uint64_t sequence;
    const char* version;  // nullptr: the time
  } cases[] = {
      {{}, 1, nullptr},
      {{"--version", "2027.01"}, 2, "2027.01"},
      {{"--sequence", "40"}, 40, nullptr},
      {{"--version", "2027.01"}, 41, "2027.01"},  // the same free text, a later publication
  };
  for (const Case& c : cases) {
    const testing::ProgramRun r = publish(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto m = published();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sequence, c.sequence);
    if (c.version) {
      EXPECT_EQ(m->version, c.version);
    }
    EXPECT_NE(r.out.find("sequence " + std::to_string(c.sequence) + ","), std::string::npos) << r.out;
  }
  for (const char* bad : {"0", "-1", "x", "18446744073709551616"})
    EXPECT_EQ(publish({"--sequence", bad}).status, 2) << bad;

  // A folder whose manifest cannot be read for its sequence needs one given.
  std::ofstream(folder / BundleManifest::kFileName) << "not a manifest\n";
  const testing::ProgramRun r = publish({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("give --sequence N"), std::string::npos) << r.err;
  EXPECT_EQ(publish({"--sequence", "7"}).status, 0);
  EXPECT_EQ(published()->sequence, 7u);
}

}  // namespace
}  // namespace corvane
