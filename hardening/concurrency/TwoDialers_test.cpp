// Two dialer processes of one device write their preferences, bookmarks and
// remote-access entries at the same time, each over its own hive connection
// as the program holds it: afterwards the hive is a sound database and every
// write that reported success is there whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hardening/concurrency/ChildProcesses.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/PollScheduler.h"
#include "platform/remote/emulated/EmulatedHandheld.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/FakeProtectedData.h"
#include "platform/system/TextFormat.h"
#include "settings/BookmarkStore.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/StartupSettings.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::ForkChild;
using corvane::testing::TempDir;
using corvane::testing::WaitExit;

constexpr int kDialers = 2;
constexpr int kRounds = 40;

// What one dialer process holds for its whole run.
struct Dialer {
  explicit Dialer(const DeviceRoot& device)
      : hive(OpenSqliteRegistryHive(device.HivePath())),
        settings(*hive, protector),
        handheld(device, *hive, protector, scheduler) {
    settings.Load();
  }
  std::unique_ptr<RegistryHive> hive;
  FakeProtectedData protector;
  StartupSettings settings;
  SystemClock clock;
  PollScheduler scheduler{clock};
  EmulatedHandheld handheld;
};

std::string Tag(int dialer, int round) { return Format("d%d-r%02d", dialer, round); }

void FillPreferences(UserPreferences& p, const std::string& tag) {
  p.userName = "user " + tag;
  p.domain = "dom " + tag;
  p.device = "modem " + tag;
  p.country = "country " + tag;
  p.region = "region " + tag;
  p.city = "city " + tag;
  p.areaCode = tag.substr(1, 1) + tag.substr(4, 2);
}

// The tag every field written back shares, or nullopt for a mix.
std::optional<std::string> PreferencesTag(const UserPreferences& p) {
  if (!p.userName.starts_with("user ")) return std::nullopt;
  const std::string tag = p.userName.substr(5);
  const bool whole = p.domain == "dom " + tag && p.device == "modem " + tag &&
                     p.country == "country " + tag && p.region == "region " + tag &&
                     p.city == "city " + tag && p.areaCode == tag.substr(1, 1) + tag.substr(4, 2);
  return whole ? std::optional(tag) : std::nullopt;
}

RasEntry EntryFor(const std::string& tag) {
  RasEntry e;
  e.options = 0x10;
  e.countryCode = 1;
  e.areaCode = tag.substr(4, 2);
  e.localPhoneNumber = "555 " + tag;
  e.deviceType = "modem";
  e.deviceName = "Hayes " + tag;
  return e;
}

std::string EntryName(const std::string& tag) { return "Entry " + tag; }

std::string BookmarkName(const std::string& tag) { return "bm " + tag; }

// One dialer's run: every round writes an entry with its dial parameters,
// saves the preferences and rewrites the bookmark file from what it holds.
// The exit status counts the writes that reported failure.
int DialerRun(const DeviceRoot& device, int dialer) {
  Dialer d(device);
  BookmarkStore bookmarks(device.Root() / kBookmarkFileName);
  int failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string tag = Tag(dialer, round);
    auto& ras = d.handheld.RemoteAccess();
    if (ras.SetEntryProperties(EntryName(tag), EntryFor(tag), kRasEntrySize, "") != 0) ++failures;
    RasDialParams params;
    params.entryName = EntryName(tag);
    params.userName = "user " + tag;
    params.password = "pw " + tag;
    if (ras.SetDialParams(params, true) != 0) ++failures;

    FillPreferences(d.settings.prefs, tag);
    d.settings.prefs.SaveUserPreferences();

    auto bookmark = std::make_unique<Bookmark>(BookmarkName(tag), "POP" + tag, "1 555 " + tag);
    if (bookmarks.Add(bookmark, false) != 0 || !bookmarks.Save()) ++failures;
  }
  return failures > 100 ? 100 : failures;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

TEST(TwoDialers, WritingAtOnceLeaveTheHiveSoundAndEveryWriteWhole) {
  TempDir dir;
  const DeviceRoot device(dir / "device");
  ASSERT_TRUE(device.EnsureExists());  // a first start: both create the hive at once

  std::array<pid_t, kDialers> dialers{};
  for (int i = 0; i < kDialers; ++i) dialers[i] = ForkChild([&] { return DialerRun(device, i); });
  for (pid_t pid : dialers) EXPECT_EQ(WaitExit(pid), 0) << "writes reported failure";

  EXPECT_EQ(IntegrityCheck(device.HivePath()), "ok");
  // A hive SQLite could not open would have been moved aside beside it.
  for (const auto& entry : std::filesystem::directory_iterator(device.Root())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "registry.hive" || name == "registry.hive-wal" || name == "registry.hive-shm" ||
                name == "registry.hive.lock" ||
                name == kBookmarkFileName)
        << name;
  }

  Dialer after(device);
  auto& ras = after.handheld.RemoteAccess();
  int wrongEntries = 0, wrongParams = 0;
  for (int dialer = 0; dialer < kDialers; ++dialer) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string tag = Tag(dialer, round);
      RasEntry entry;
      std::uint32_t size = kRasEntrySize;
      if (ras.GetEntryProperties(EntryName(tag), &entry, &size, nullptr, nullptr) != 0 ||
          !(entry == EntryFor(tag)))
        ++wrongEntries;
      RasDialParams params;
      bool hasPassword = false;
      if (ras.GetDialParams(EntryName(tag), params, hasPassword) != 0 || params.userName != "user " + tag ||
          !hasPassword)
        ++wrongParams;
    }
  }
  EXPECT_EQ(wrongEntries, 0);
  EXPECT_EQ(wrongParams, 0);

  // The preferences are one whole save, and the last of one of the dialers.
  const auto tag = PreferencesTag(after.settings.prefs);
  ASSERT_TRUE(tag) << "a mix of saves: user name \"" << after.settings.prefs.userName << "\"";
  EXPECT_TRUE(*tag == Tag(0, kRounds - 1) || *tag == Tag(1, kRounds - 1)) << *tag;

  // The bookmark file is one dialer's last save, whole: it is replaced, never
  // merged, so it holds every bookmark of its writer in order (and perhaps
  // some the other had saved before the writer first read the file).
  BookmarkStore bookmarks(device.Root() / kBookmarkFileName);
  std::array<int, kDialers> next{};
  for (std::size_t i = 0; i < bookmarks.Count(); ++i) {
    const Bookmark& b = bookmarks.At(i);
    ASSERT_TRUE(b.name.starts_with("bm d")) << b.name;
    const std::string tag = b.name.substr(3);
    EXPECT_EQ(b.popId, "POP" + tag);
    EXPECT_EQ(b.dialString, "1 555 " + tag);
    const int dialer = tag[1] - '0';
    ASSERT_TRUE(dialer >= 0 && dialer < kDialers) << b.name;
    EXPECT_EQ(tag, Tag(dialer, next[dialer])) << "out of order";
    ++next[dialer];
  }
  EXPECT_TRUE(next[0] == kRounds || next[1] == kRounds) << next[0] << " and " << next[1];
}

}  // namespace
}  // namespace corvane
