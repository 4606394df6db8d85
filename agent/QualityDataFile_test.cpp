#include "agent/QualityDataFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "agent/QualityUpload.h"
#include "agent/testsupport/CaptureServer.h"
#include "platform/system/Clock.h"
#include "platform/system/ManualClock.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::CaptureServer;
using corvane::testing::TempDir;

const std::string kA = "\"a\",\"1\"\r\n";
const std::string kB = "\"b\",\"2\"\r\n";
const std::string kC = "\"c\",\"3\"\r\n";

std::string Wide(const std::string& text) { return Utf8ToUtf16LeBytes(text); }

// Another process's hold on a file's lock, as flock sees it.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { ::close(fd_); }

 private:
  int fd_;
};

std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

class DataFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::filesystem::path& path) {
    return std::filesystem::exists(path) ? dir.Read(path.filename().string()) : "(none)";
  }
  UploadOutcome Upload(CaptureServer& server) {
    return UploadDataFile({Format("127.0.0.1:%u/servlet", server.Port())}, dataFile, clock, {});
  }

  TempDir dir;
  std::filesystem::path dataFile = dir / "Thruput.dat";
  ManualClock clock;
  QualityDataFile store{dataFile, clock};
};

// While the records are on the wire the data file is free: an agent appends
// without waiting (a lock wait of 0 would set its record aside), and what it
// appended stays behind the records that go back after a failure.
TEST_F(DataFileTest, AppendsDuringAnUploadDoNotWaitAndFailedRecordsGoBackFirst) {
  for (const bool delivered : {true, false}) {
    SCOPED_TRACE(delivered ? "200" : "404");
    std::filesystem::remove(dataFile);
    dir.Write("Thruput.dat", Wide(kA));
    CaptureServer server(delivered ? "HTTP/1.0 200 OK\r\n\r\n" : "HTTP/1.0 404 Not Found\r\n\r\n");
    QualityDataFile::AppendOutcome during{};
    std::string inFlight, dataDuring;
    server.SetOnRequest([&] {
      ManualClock other;
      during = QualityDataFile(dataFile, other, 0).Append(Wide(kB));
      inFlight = Read(store.SendingPath());
      dataDuring = Read(dataFile);
    });

    EXPECT_EQ(Upload(server), delivered ? UploadOutcome::Delivered : UploadOutcome::Rejected);
    EXPECT_EQ(during, QualityDataFile::AppendOutcome::Appended);
    EXPECT_EQ(inFlight, Wide(kA));
    EXPECT_EQ(dataDuring, Wide(kB));
    EXPECT_EQ(Read(dataFile), delivered ? Wide(kB) : Wide(kA + kB));
    EXPECT_FALSE(std::filesystem::exists(store.SendingPath()));
  }
}

// A killed agent's in-flight records, then the data file's, then the late
// ones: one request carries them all, once, in that order; a failure puts
// them into the data file in the same order.
TEST_F(DataFileTest, TheNextUploadTakesBackWhatAKilledAgentLeftInFlight) {
  for (const bool delivered : {true, false}) {
    for (const bool others : {true, false}) {
      SCOPED_TRACE(std::string(delivered ? "200" : "500") + (others ? ", with newer records" : ", alone"));
      std::filesystem::remove(dataFile);
      const std::string torn = Wide(kC).substr(0, 5);
      dir.Write("Thruput.dat.sending", Wide(kA) + torn);
      if (others) {
        dir.Write("Thruput.dat", Wide(kB));
        HeldLock busy(dataFile);
        ASSERT_EQ(QualityDataFile(dataFile, clock, 50).Append(Wide(kC)), QualityDataFile::AppendOutcome::SetAside);
      }
      const std::string all = others ? kA + kB + kC : kA;
      CaptureServer server(delivered ? "HTTP/1.0 200 OK\r\n\r\n" : "HTTP/1.0 500 Busy\r\n\r\n");

      EXPECT_EQ(Upload(server), delivered ? UploadOutcome::Delivered : UploadOutcome::Rejected);
      ASSERT_TRUE(server.WaitForRequests(1));
      EXPECT_EQ(Body(server.Requests()[0]), all);
      if (delivered) EXPECT_FALSE(std::filesystem::exists(dataFile));
      else EXPECT_EQ(Wide(all), dir.Read("Thruput.dat").substr(0, Wide(all).size()));  // a torn tail may follow
      EXPECT_FALSE(std::filesystem::exists(store.SendingPath()));
      EXPECT_TRUE(store.LateRecordFiles().empty());
    }
  }
}

TEST_F(DataFileTest, AnotherUploadOrABusyDataFileLeavesTheRecordsWhereTheyAre) {
  dir.Write("Thruput.dat", Wide(kA));
  CaptureServer server;
  {
    HeldLock uploading(store.LockPath());
    EXPECT_EQ(Upload(server), UploadOutcome::Busy);
  }
  {
    HeldLock appending(dataFile);
    UploadSettings settings;
    settings.lockWaitMs = 300;
    EXPECT_EQ(UploadDataFile({Format("127.0.0.1:%u/p", server.Port())}, dataFile, clock, settings),
              UploadOutcome::Busy);
    EXPECT_GE(clock.SleptMs(), 300u);
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(Read(dataFile), Wide(kA));
  EXPECT_FALSE(std::filesystem::exists(store.SendingPath()));
}

// An append waits for the lock only so long; its record is then set aside,
// never lost, and the next append merges the set-aside records in order.
TEST_F(DataFileTest, AnAppendWhoseWaitExpiresIsSetAsideAndMergedNext) {
  dir.Write("Thruput.dat", Wide(kA));
  {
    HeldLock busy(dataFile);
    EXPECT_EQ(store.Append(Wide(kB)), QualityDataFile::AppendOutcome::SetAside);
    EXPECT_GE(clock.SleptMs(), QualityDataFile::kLockWaitMs);  // the whole bound, on the manual clock
    clock.Advance(1);
    EXPECT_EQ(store.Append(Wide(kC)), QualityDataFile::AppendOutcome::SetAside);
  }
  EXPECT_EQ(store.LateRecordFiles().size(), 2u);
  EXPECT_EQ(Read(dataFile), Wide(kA));

  EXPECT_EQ(store.Append(Wide(kA)), QualityDataFile::AppendOutcome::Appended);
  EXPECT_EQ(Read(dataFile), Wide(kA + kB + kC + kA));
  EXPECT_TRUE(store.LateRecordFiles().empty());
}

}  // namespace
}  // namespace corvane
