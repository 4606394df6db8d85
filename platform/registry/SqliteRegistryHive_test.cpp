/*
 * Exercises the SQLite hive through the RegistryHive interface against real files on disk. The
 * tests cover reopening, two processes writing at once, files that are not hives, and the
 * read-only copy with the paths it must refuse. Each test or table case builds its files in a
 * temporary folder, opens a hive there, and then judges both the answers and what is left in the
 * folder. CorruptFiles and Listing supply that second view, so a side effect on disk fails a test
 * even when the values read back are right.
 */
#include "platform/registry/SqliteRegistryHive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "testing/TempDir.h"

namespace corvane {
namespace {

using namespace std::string_literals;

// Finds hives that were moved aside, by the start of their name. Log and shared-memory companions
// are skipped, so one displaced hive counts once.
std::vector<std::filesystem::path> CorruptFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("registry.hive.corrupt-") &&
        !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm"))
      found.push_back(entry.path());
  return found;
}

TEST(SqliteRegistryHiveTest, KeepsEverythingAcrossReopenInAPrivateFile) {
  testing::TempDir dir;
  auto file = dir / "registry.hive";
  // The s suffix keeps all ten bytes; built from a plain C string, the value would end after "a".
  RegValue multi{RegType::MultiString, "a\0\0\0b\0\0\0\0\0"s};
  {
    // The hive closes at the end of this block, so the checks below read what reached the file.
    auto hive = OpenSqliteRegistryHive(file);
    ASSERT_NE(hive, nullptr);
    ASSERT_TRUE(hive->SetValue("Software\\Nomra", "List", multi));
    ASSERT_TRUE(hive->SetValue("Software\\Nomra", "", RegValue::String("d")));
    ASSERT_TRUE(hive->OpenKey("Software\\Empty", true));
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto hive = OpenSqliteRegistryHive(file);
  ASSERT_NE(hive, nullptr);
  // Key and value names are asked for in another case than they were written in, and must still
  // match.
  EXPECT_EQ(hive->QueryValue("software\\nomra", "list"), multi);
  EXPECT_EQ(hive->QueryValue("software\\nomra", ""), RegValue::String("d"));
  // Subkeys come back with their original spelling and in order of creation: "Nomra" precedes
  // "Empty", which sorting would reverse.
  EXPECT_EQ(hive->EnumSubkeys("software"), (std::vector<std::string>{"Nomra", "Empty"}));
  EXPECT_TRUE(CorruptFiles(dir.path()).empty());
}

TEST(SqliteRegistryHiveTest, TwoProcessesWritingAtOnceLoseNothing) {
  testing::TempDir dir;
  auto file = dir / "registry.hive";
  constexpr int kWrites = 200;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    // The parent opens its own hive only after both children have ended, because an SQLite
    // connection must not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Both children open a hive that does not exist yet, then write to
      // one shared key, singly and in small transactions.
      bool ok = true;
      auto hive = OpenSqliteRegistryHive(file);
      // _exit skips destructors, so a child does not remove the temporary folder while its sibling
      // still writes there. Code 3 means the hive did not open, code 1 that a write failed.
      if (!hive) _exit(3);
      for (int i = 0; i < kWrites; ++i) {
        std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
        // Of the 200 rounds, i = 0, 10, up to 190 run in a transaction, 20 per child; the other
        // 180 write without one.
        if (i % 10 == 0) {
          RegistryHive::Transaction t(*hive);
          ok &= hive->SetValue("shared", name, RegValue::Dword(i));
          ok &= hive->SetValue("own" + std::to_string(c), name, RegValue::String(name));
          ok &= t.Commit();
        } else {
          ok &= hive->SetValue("shared", name, RegValue::Dword(i));
          ok &= hive->SetValue("own" + std::to_string(c), name, RegValue::String(name));
        }
      }
      _exit(ok ? 0 : 1);
    }
    children[c] = pid;
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  auto hive = OpenSqliteRegistryHive(file);
  ASSERT_NE(hive, nullptr);
  // The names carry the child's number, so the two never overwrite each other and 2 * 200 = 400
  // values must remain.
  EXPECT_EQ(hive->EnumValues("shared").size(), 2u * kWrites);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kWrites; ++i) {
      std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
      ASSERT_EQ(hive->QueryValue("shared", name), RegValue::Dword(i)) << name;
      ASSERT_EQ(hive->QueryValue("own" + std::to_string(c), name), RegValue::String(name)) << name;
    }
  }
}

// A file written by another SQLite program: a database, but not a hive.
std::string ForeignDatabase(const std::filesystem::path& at) {
  sqlite3* db = nullptr;
  sqlite3_open(at.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
  // Closed before the file is read, so the bytes returned are those of a finished database.
  sqlite3_close(db);
  std::ifstream in(at, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SqliteRegistryHiveTest, AFileThatIsNoHiveIsMovedAsideAndANewHiveBegins) {
  testing::TempDir scratch;
  // The cases fail at different depths: text and garbage have no SQLite header, the damaged file
  // has the right first 16 bytes and nonsense after them, and the foreign database is valid SQLite
  // with somebody else's table.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text", "this is not a database\n"},
      {"garbage", std::string(4096, '\xA5')},
      {"foreign database", ForeignDatabase(scratch / "foreign.db")},
      {"damaged header", "SQLite format 3\0"s + std::string(200, '\xFF')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto file = dir.Write("registry.hive", c.bytes);
    ::testing::internal::CaptureStderr();
    auto hive = OpenSqliteRegistryHive(file);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(hive, nullptr);
    EXPECT_NE(err.find("moved it to"), std::string::npos) << err;

    ASSERT_TRUE(hive->SetValue("k", "v", RegValue::Dword(7)));
    EXPECT_EQ(hive->QueryValue("k", "v"), RegValue::Dword(7));
    // The folder is new for each case, so exactly one file may have been moved aside, and it must
    // still hold the original bytes.
    auto kept = CorruptFiles(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.bytes);
  }
}

// Each name of a folder with its size and modification time.
std::map<std::string, std::string> Listing(const std::filesystem::path& folder) {
  // The map sorts by name, so two listings compare equal whatever order the folder is read in.
  // lstat describes a link itself, not its target.
  std::map<std::string, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    names[entry.path().filename().string()] =
        std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return names;
}

// What another process has committed but not yet checkpointed lives in the
// write-ahead log; the copy must see it and leave the folder untouched.
TEST(SqliteRegistryHiveTest, ACopyReadsTheCommittedLogAndLeavesTheFolderAsItWas) {
  testing::TempDir dir;
  const auto file = dir / "device" / "registry.hive";
  std::filesystem::create_directories(file.parent_path());
  // The writer stays open to the end of the test: when the last connection closes, SQLite folds
  // the log into the database and removes it, and the copy would have no log to read.
  auto writer = OpenSqliteRegistryHive(file);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->SetValue("Software\\Vpn", "ServerIp", RegValue::String("169.254.0.1")));
  ASSERT_TRUE(std::filesystem::file_size(file.string() + "-wal") > 0) << "the value is in the log only";
  const auto before = Listing(file.parent_path());

  std::string error;
  auto copy = OpenSqliteRegistryHiveCopy(file, error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(copy->QueryValue("software\\vpn", "serverip"), RegValue::String("169.254.0.1"));
  EXPECT_TRUE(copy->SetValue("Software\\Vpn", "Copy", RegValue::Dword(1)));
  // The copy is gone before the folder is compared, so its cleanup is covered as well.
  copy.reset();

  EXPECT_EQ(Listing(file.parent_path()), before);
  EXPECT_EQ(writer->QueryValue("Software\\Vpn", "Copy"), std::nullopt) << "writes reach the copy only";
}

TEST(SqliteRegistryHiveTest, ACopyFollowsNoLinkAndOpensOnlyARegularHive) {
  testing::TempDir dir;
  const auto outside = dir / "outside";
  std::filesystem::create_directories(outside);
  // The returned hive is destroyed at the end of this statement, which leaves real.hive closed for
  // the cases that link to it or copy it.
  ASSERT_NE(OpenSqliteRegistryHive(outside / "real.hive"), nullptr);
  const auto real = outside / "real.hive";
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& device)> make;  // makes the device folder
    const char* error;                                              // nullptr: nothing there
  } cases[] = {
      {"a link to a file that does not exist",
       [&](const auto& d) {
         // The link dangles, so an open that followed it and created its target would show up as
         // made.hive in the outside folder.
         std::filesystem::create_directories(d);
         std::filesystem::create_symlink(outside / "made.hive", d / "registry.hive");
       },
       "registry.hive is a symbolic link, which is not followed"},
      {"a link to a hive",
       [&](const auto& d) {
         std::filesystem::create_directories(d);
         std::filesystem::create_symlink(real, d / "registry.hive");
       },
       "registry.hive is a symbolic link"},
      {"a linked device folder", [&](const auto& d) { std::filesystem::create_directory_symlink(outside, d); },
       "device is a symbolic link"},
      {"a linked log",
       [&](const auto& d) {
         // The hive here is genuine and only its log is a link, so checking the hive's own name is
         // not enough.
         std::filesystem::create_directories(d);
         std::filesystem::copy_file(real, d / "registry.hive");
         std::filesystem::create_symlink(outside / "made.wal", d / "registry.hive-wal");
       },
       "registry.hive-wal is a symbolic link"},
      {"a pipe",
       [&](const auto& d) {
         std::filesystem::create_directories(d);
         // Opening a pipe to read normally waits for a writer, so this case would hang if the file
         // type were looked at too late.
         ASSERT_EQ(::mkfifo((d / "registry.hive").c_str(), 0600), 0);
       },
       "registry.hive is not a regular file"},
      {"text",
       [&](const auto& d) {
         std::filesystem::create_directories(d);
         std::ofstream(d / "registry.hive") << "not a database\n";
       },
       "registry.hive is not a registry hive"},
      {"no hive", [&](const auto& d) { std::filesystem::create_directories(d); }, nullptr},
      {"no device folder", [&](const auto&) {}, nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the parent is made here, because some cases need "device" itself to be a link or to be
    // absent.
    const auto device = dir / ("case" + std::to_string(n++)) / "device";
    std::filesystem::create_directories(device.parent_path());
    c.make(device);
    const auto outsideBefore = Listing(outside);
    // Old text in the string must be emptied when there is simply no hive, not left to look like a
    // reason.
    std::string error = "not cleared";
    EXPECT_EQ(OpenSqliteRegistryHiveCopy(device / "registry.hive", error), nullptr);
    if (c.error == nullptr) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(Listing(outside), outsideBefore) << "nothing made or changed through a link";
    std::error_code ec;
    // is_directory follows links, so a linked device folder has to be excluded separately: listing
    // it would show real.hive from outside. The error_code forms keep a missing folder from
    // throwing.
    if (std::filesystem::is_directory(device, ec) && !std::filesystem::is_symlink(device, ec)) {
      for (const auto& [name, stamp] : Listing(device))
        EXPECT_TRUE(name == "registry.hive" || name == "registry.hive-wal") << "made beside the hive: " << name;
    }
  }
}

// The parent folder is missing and is not created for the caller, so opening yields nullptr.
TEST(SqliteRegistryHiveTest, NoHiveWhereNoFileCanBeMade) {
  testing::TempDir dir;
  EXPECT_EQ(OpenSqliteRegistryHive(dir / "missing-folder" / "registry.hive"), nullptr);
}

}  // namespace
}  // namespace corvane
