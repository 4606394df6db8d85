// Writers killed with SIGKILL at random points: after every kill the stored
// content is the previous version or the next one, whole.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "agent/QualityRecord.h"
#include "agent/ReportRun.h"
#include "hardening/KillHarness.h"
#include "phonebook/Phonebook.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/system/FakeProtectedData.h"
#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"
#include "settings/BookmarkStore.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/StartupSettings.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using std::chrono::microseconds;

// Forking a process under AddressSanitizer costs far more; fewer rounds keep
// the sanitizer run as short as the plain one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 20;
#else
// ExpectSound compares the harness's count with this number, so each test must pass it to its
// harness.
constexpr int kRounds = 60;
#endif
// One fixed seed for every harness, so that what is drawn from it repeats from run to run.
constexpr unsigned kSeed = 20261218;

// The writers pass the write number plus one: write 0 gives Tag(1) = 'b', which differs from the
// version 'a' that the set-up stored, and later writes alternate.
char Tag(long write) { return write % 2 ? 'b' : 'a'; }

std::string ReadBytes(const std::filesystem::path& path) {
  std::string bytes;
  ReadFileBytes(path, bytes);
  return bytes;
}

// `extra` is put right after the last count, so it has to bring its own separator.
void Report(const char* writer, const KillHarness::Result& r, const std::string& extra = "") {
  std::cout << "[kills] " << writer << ": " << r.killed << " of " << r.rounds
            << " rounds killed, " << r.failures << " damaged" << extra << "\n";
}

// A round whose writer was not killed proves nothing about kills, so every round must have ended
// in one, besides leaving no damage.
void ExpectSound(const KillHarness::Result& r) {
  EXPECT_EQ(r.rounds, kRounds);
  EXPECT_EQ(r.killed, r.rounds);
  EXPECT_EQ(r.failures, 0) << r.firstFailure;
}

// The three records of start-up over one hive connection.
struct PreferenceRecords {
  // Opens a connection of its own and loads at once, so each new object shows what is stored at
  // that moment.
  explicit PreferenceRecords(const std::filesystem::path& hivePath)
      : hive(OpenSqliteRegistryHive(hivePath)), settings(*hive, protector) {
    settings.Load();
  }
  // The order of the members matters: the settings are built from the hive and the protector, so
  // both must be declared first, and they are then destroyed after the settings.
  std::unique_ptr<RegistryHive> hive;
  FakeProtectedData protector;
  StartupSettings settings;
};

// Every field is derived from the tag, so any single field tells which version it came from. The
// column widths start with 97, 98 for 'a' and with 98, 99 for 'b'.
void FillPreferences(UserPreferences& p, char tag) {
  p.userName = std::string(40, tag);
  p.domain = std::string(20, tag);
  p.device = std::string(50, tag);
  p.location.access = std::string(4, tag);
  p.country = std::string(2, tag);
  p.region = std::string(10, tag);
  p.city = std::string(30, tag);
  p.areaCode = std::string(3, tag);
  p.selectedPop = tag;
  p.colWidth = {tag, tag + 1, 0, 0};  // the last two are always stored as 0
}

// "" when every field written back holds the same one of the two versions.
std::string PreferencesProblem(const UserPreferences& p) {
  // The user name picks the version and all other fields must agree with it. Forty times 'a' in
  // the name with a city of 'b's is reported as a mix of versions around 'a'.
  for (char tag : {'a', 'b'}) {
    if (p.userName != std::string(40, tag)) continue;
    bool whole = p.domain == std::string(20, tag) && p.device == std::string(50, tag) &&
                 p.location.access == std::string(4, tag) && p.country == std::string(2, tag) &&
                 p.region == std::string(10, tag) && p.city == std::string(30, tag) &&
                 p.areaCode == std::string(3, tag) && p.selectedPop == tag &&
                 p.colWidth[0] == tag && p.colWidth[1] == tag + 1;
    return whole ? "" : std::string("a mix of versions around '") + tag + "'";
  }
  // Reached when the name matches neither tag, for example when it is empty because the stored
  // values were lost.
  return "user name \"" + p.userName + "\" is neither version";
}

TEST(CrashSafety, SaveUserPreferences) {
  corvane::testing::TempDir dir;
  const auto hivePath = dir / "registry.hive";
  {
    // The block closes this connection before the harness starts its writers; an open SQLite
    // connection must not be carried over a fork.
    PreferenceRecords first(hivePath);
    FillPreferences(first.settings.prefs, 'a');
    first.settings.prefs.SaveUserPreferences();
  }
  std::unique_ptr<PreferenceRecords> child;
  KillHarness harness(kRounds, microseconds(4000), kSeed);
  auto result = harness.Run(
      [&](int, long write) {
        // Opened at the first write and not before the run, so that the connection belongs to the
        // writer's process. Later writes in that process use it again.
        if (!child) child = std::make_unique<PreferenceRecords>(hivePath);
        FillPreferences(child->settings.prefs, Tag(write + 1));
        child->settings.prefs.SaveUserPreferences();
      },
      [&] {
        // A new connection reads the file the way the next start would, after SQLite has dealt
        // with any transaction the kill cut off.
        PreferenceRecords now(hivePath);
        return PreferencesProblem(now.settings.prefs);
      });
  Report("SaveUserPreferences", result);
  ExpectSound(result);
}

// The entries are changed in place through At, so the store has to be told that it is modified
// before it is saved.
void FillBookmarks(BookmarkStore& store, char tag) {
  for (std::size_t i = 0; i < store.Count(); ++i) {
    store.At(i).popId = std::string(20, tag);
    store.At(i).dialString = std::string(80, tag);
  }
  store.SetModified();
}

TEST(CrashSafety, BookmarkSave) {
  corvane::testing::TempDir dir;
  const auto file = dir / kBookmarkFileName;
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "bookmark " + std::to_string(i) + "|p|d\n";
  dir.Write(kBookmarkFileName, lines);
  std::string versions[2];
  // Both versions are saved once through the store itself, so the comparison below is with the
  // exact bytes that Save writes. Version 'a' goes to versions[0] and 'b' to versions[1].
  for (char tag : {'b', 'a'}) {  // leaves version a in the file
    BookmarkStore store(file);
    ASSERT_EQ(store.Count(), 300u);
    FillBookmarks(store, tag);
    ASSERT_TRUE(store.Save());
    versions[tag - 'a'] = ReadBytes(file);
  }
  std::unique_ptr<BookmarkStore> child;
  KillHarness harness(kRounds, microseconds(4000), kSeed);
  auto result = harness.Run(
      [&](int, long write) {
        if (!child) child = std::make_unique<BookmarkStore>(file);
        FillBookmarks(*child, Tag(write + 1));
        child->Save();
      },
      [&]() -> std::string {
        // The bytes are compared before any parsing, so a cut-off line or a mix of both versions
        // cannot pass as a readable bookmark file.
        std::string now = ReadBytes(file);
        if (now == versions[0] || now == versions[1]) return "";
        return "a file of " + std::to_string(now.size()) + " bytes that is neither version";
      });
  Report("bookmark save", result);
  ExpectSound(result);
}

const char* kImportKey = "Software\\Nomra\\Hardening";
constexpr int kImportValues = 200;

// Both versions have the same key and value names and differ only in the data, so an import
// overwrites all values of the other version and adds none.
std::string ImportText(char tag) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Nomra\\Hardening]\r\n";
  for (int i = 0; i < kImportValues; ++i)
    text += "\"v" + std::to_string(i) + "\"=\"" + std::string(40, tag) + "\"\r\n";
  return text;
}

TEST(CrashSafety, RegistryImport) {
  corvane::testing::TempDir dir;
  const auto hivePath = dir / "registry.hive";
  RegFileError error;
  // Parsed once before the run, so the writers spend their time in ApplyTo, where the kill is
  // meant to fall.
  std::optional<RegFile> files[2] = {RegFile::Parse(ImportText('a'), error),
                                     RegFile::Parse(ImportText('b'), error)};
  ASSERT_TRUE(files[0] && files[1]) << error.line << ": " << error.message;
  {
    auto hive = OpenSqliteRegistryHive(hivePath);
    ASSERT_TRUE(files[0]->ApplyTo(*hive));
  }
  std::unique_ptr<RegistryHive> child;
  KillHarness harness(kRounds, microseconds(4000), kSeed);
  auto result = harness.Run(
      [&](int, long write) {
        if (!child) child = OpenSqliteRegistryHive(hivePath);
        // Write 0 applies files[1], the 'b' version, over the 'a' version imported above. The
        // check passes only if all values of one import take effect together.
        files[(write + 1) % 2]->ApplyTo(*child);
      },
      [&]() -> std::string {
        auto hive = OpenSqliteRegistryHive(hivePath);
        auto values = hive->EnumValues(kImportKey);
        // The count comes first: it finds missing values and also makes sure that there is a front
        // element to read below.
        if (values.size() != kImportValues) return std::to_string(values.size()) + " values";
        // The first value decides which version is expected; a single value that differs from it
        // means that an import was stored in part.
        std::string first = values.front().second.AsString().value_or("");
        if (first != std::string(40, 'a') && first != std::string(40, 'b')) return "a foreign value";
        for (const auto& [name, value] : values)
          if (value.AsString().value_or("") != first) return "value " + name + " of the other version";
        return "";
      });
  Report("registry import", result);
  ExpectSound(result);
}

TEST(CrashSafety, DerivedCityFile) {
  corvane::testing::TempDir dir;
  std::string pops = "#VER\n";
  // Each row has a city name of its own, so 3000 rows give 3000 cities, spread over 50 regions of
  // 60 each. The 22 commas after the key fill the row up to 28 fields.
  for (int i = 0; i < 3000; ++i) {
    pops += "US,R" + std::to_string(i % 50) + ",City " + std::to_string(i) + ",617,5550100,P" +
            std::to_string(i) + std::string(22, ',') + "\n";
  }
  const auto popFile = dir.Write("cepbook.txt", pops);
  const auto cityFile = dir / "cecity.txt";
  std::string expected;
  {
    Phonebook book;
    ASSERT_EQ(book.ReadPopFile(popFile), 0);
    // The city file does not exist yet, so this call derives the list from the access points and
    // writes it. Those bytes are what every later version of the file must equal.
    book.LoadCityList(cityFile);
    ASSERT_EQ(book.Cities().size(), 3000u);
    expected = ReadBytes(cityFile);
    ASSERT_FALSE(expected.empty());
  }
  std::unique_ptr<Phonebook> child;
  KillHarness harness(kRounds, microseconds(4000), kSeed);
  auto result = harness.Run(
      [&](int, long) {
        // The access points are read once for each writer process; after that each write only
        // removes the city file and derives it again.
        if (!child) {
          child = std::make_unique<Phonebook>();
          child->ReadPopFile(popFile);
        }
        // Missing: the list is derived again and written.
        ::unlink(cityFile.c_str());
        child->LoadCityList(cityFile);
      },
      [&]() -> std::string {
        // No file is a sound state: the kill can fall after the old file is removed and before the
        // new one is in place, and the next load derives the list again.
        if (!std::filesystem::exists(cityFile)) return "";
        std::string now = ReadBytes(cityFile);
        if (now != expected) return "a city file of " + std::to_string(now.size()) + " bytes";
        // What the dialer reads back is the whole list.
        Phonebook reader;
        reader.LoadCityList(cityFile);
        return reader.Cities().size() == 3000u ? "" : "the list reads back short";
      });
  // A kill before the temporary file gets its final name leaves it behind. These files are counted
  // for the report only and do not fail the test.
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with(".cecity.txt.tmp-")) ++leftovers;
  Report("derived city file", result, ", " + std::to_string(leftovers) + " temporary files left");
  ExpectSound(result);
}

TEST(CrashSafety, AgentRecordAppend) {
  corvane::testing::TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  QualityRecord record;
  record.userName = "ann@example";
  record.fullUserName = "Ann Example";
  record.accessPointId = "P1";
  record.modemNumber = "5550100";
  record.city = "Boston";
  record.errorCode = 678;
  record.dialStart = SystemTime{2026, 12, 5, 18, 10, 20, 30, 400};
  record.stop = SystemTime{2026, 12, 5, 18, 10, 21, 30, 400};
  // Every append writes this same record, so a sound file is nothing but repetitions of these
  // bytes.
  const std::string one = Utf8ToUtf16LeBytes(FormatQualityRecord(record));
  ASSERT_FALSE(one.empty());

  // Both are counted in the check, which runs in the test's own process; counts made in a killed
  // writer would be lost.
  long checked = 0;
  int torn = 0;
  KillHarness harness(kRounds, microseconds(3000), kSeed);
  auto result = harness.Run(
      [&](int, long) { AppendQualityRecord(dataFile, record); },
      [&]() -> std::string {
        std::string now = ReadBytes(dataFile);
        // What readers take are the whole records; a kill inside write(2) may
        // leave the start of one more, which the next append must drop.
        std::size_t whole = WholeRecordBytes(now);
        // If a record had 400 bytes and the file 1000, the whole part would be 800 bytes: two
        // records to compare, and a tail of 200 bytes that must match the start of a record.
        if (whole % one.size() != 0) return "a damaged record (" + std::to_string(whole) + " bytes)";
        for (std::size_t at = 0; at < whole; at += one.size()) {
          if (now.compare(at, one.size(), one) != 0) return "a damaged record";
          ++checked;
        }
        std::string_view tail = std::string_view(now).substr(whole);
        // A file with a torn tail is kept as it is, so its whole records are checked and counted
        // again after the next round. Without a tail the file is emptied.
        if (!tail.empty()) {
          if (!one.starts_with(tail)) return "a tail that is no record's start";
          ++torn;  // left for the next round's first append
        } else {
          ::truncate(dataFile.c_str(), 0);
        }
        return "";
      });
  Report("agent record append", result,
         ", " + std::to_string(checked) + " records checked, " + std::to_string(torn) + " torn tails");
  ExpectSound(result);
  // An empty file passes the check, so this makes sure that at least one record was really written
  // and compared.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace corvane
