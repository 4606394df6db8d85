#include "collector/QualityFiguresFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "collector/RecordStoreColumns.h"
#include "collector/testsupport/MemoryRecordStore.h"
#include "phonebook/PhonebookTestFiles.h"
#include "platform/system/ManualClock.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

QualityRecordFields Rec(const std::string& pop, const char* error, const char* seconds, const char* dialStart) {
  static int serial = 0;
  QualityRecordFields f;
  f[FieldIndex("user_name")] = "u" + std::to_string(++serial);  // every record its own
  f[FieldIndex("pop_id")] = pop;
  f[FieldIndex("error_code")] = error;
  f[FieldIndex("connection_time")] = seconds;
  f[FieldIndex("dial_start")] = dialStart;
  return f;
}

std::int64_t Unix(FileTime t) { return static_cast<std::int64_t>((t - 116444736000000000ull) / 10000000ull); }

void SetModified(const fs::path& file, std::int64_t unixSeconds) {
  const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

std::vector<std::string> DotFiles(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
  return out;
}

class QualityFiguresFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = OpenRecordStore((dir_ / "records.db").string(), error);
    ASSERT_TRUE(store_) << error;
    fs::create_directories(dir_ / "phonebook");
    // The published phonebook: the figures are of its access points only.
    std::string pops = "#VER 1\n";
    for (const char* pop : {"GB0007", "US1001", "US1002", "US1005"}) pops += testing::PopRow(pop);
    dir_.Write("phonebook/cepbook.txt", pops);
  }
  void Add(const std::vector<QualityRecordFields>& records) {
    ASSERT_TRUE(store_->Add(records, "/servlet/SqmServlet", "2026-12-18 10:00:00").ok);
  }
  std::string File() const { return dir_.Read("phonebook/quality.txt"); }

  testing::TempDir dir_;
  std::unique_ptr<RecordStore> store_;
  ManualClock clock_{ToFileTime({2026, 12, 5, 18, 12, 0, 0, 0})};
};

TEST_F(QualityFiguresFileTest, WritesTheWindowsFiguresPerAccessPoint) {
  const char* in = "2026-12-01 09:30:00.00";
  std::vector<QualityRecordFields> records;
  // 7 of 8 connected, 10 to 70 s: 87.5%, median 40.
  for (const char* s : {"10", "20", "30", "40", "50", "60", "70"}) records.push_back(Rec("US1001", "0", s, in));
  records.push_back(Rec("US1001", "676", "", in));
  // Before the window (30 dates ending 2026-12-18 start at 2026-11-19): not counted.
  records.push_back(Rec("US1001", "678", "", "2026-11-18 23:59:59.00"));
  records.push_back(Rec("US1005", "0", "5", "2026-10-01 08:00:00.00"));
  // No connected call: an empty median.
  records.push_back(Rec("US1002", "676", "", "2026-11-19 00:00:00.00"));
  records.push_back(Rec("US1002", "691", "", "2026-12-18 11:59:00.00"));
  // Two of three connected, 10 and 11 s: 66.7%, the median 10.5 rounded.
  records.push_back(Rec("GB0007", "0", "10", in));
  records.push_back(Rec("GB0007", "0", "11", in));
  records.push_back(Rec("GB0007", "-103", "4", in));
  // Access points the published phonebook does not list (invented by an
  // upload): left out, however many.
  for (int i = 0; i < 50; ++i) records.push_back(Rec("ZZ" + std::to_string(i), "0", "1", in));
  // A POPID the line could not carry.
  records.push_back(Rec("US,1003", "0", "20", in));
  records.push_back(Rec("US1003\r\n", "0", "20", in));
  Add(records);

  QualityFiguresFile figures(*store_, dir_ / "phonebook", 30, clock_);
  EXPECT_EQ(figures.Window().fromDate, "2026-11-19");
  std::string error;
  ASSERT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;
  EXPECT_EQ(File(),
            "#quality 1\r\n"
            "GB0007,3,66.7,11\r\n"
            "US1001,8,87.5,40\r\n"
            "US1002,2,0.0,\r\n");
  EXPECT_EQ(fs::status(figures.Path()).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_TRUE(DotFiles(dir_ / "phonebook").empty());

  QualityFiguresFile oneDay(*store_, dir_ / "other", 1, clock_);
  EXPECT_EQ(oneDay.Window().fromDate, "2026-12-18");
  EXPECT_EQ(QualityFiguresFile::Text({}), "#quality 1\r\n");

  // Without a phonebook to list them, nothing is published: the file stays.
  fs::remove(dir_ / "phonebook" / "cepbook.txt");
  clock_.Advance(86400 * 1000ull);
  EXPECT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kFailed);
  EXPECT_NE(error.find("cepbook.txt lists the access points"), std::string::npos) << error;
  EXPECT_NE(File().find("US1001,8,87.5,40"), std::string::npos);
}

TEST_F(QualityFiguresFileTest, RefreshesAtMostOnceADay) {
  const fs::path file = dir_ / "phonebook" / "quality.txt";
  std::string error;
  {
    QualityFiguresFile figures(*store_, dir_ / "phonebook", 30, clock_);
    ASSERT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;  // missing
    EXPECT_EQ(File(), "#quality 1\r\n");
    Add({Rec("US1001", "0", "30", "2026-12-18 11:00:00.00")});
    clock_.Advance((86400 - 60) * 1000ull);
    EXPECT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kNotDue);
    EXPECT_EQ(File(), "#quality 1\r\n");
    clock_.Advance(60 * 1000ull);
    ASSERT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;
    EXPECT_EQ(File(), "#quality 1\r\nUS1001,1,100.0,30\r\n");
  }
  // At start: a file written less than a day ago stays; an older one, or one
  // from the future, is written anew.
  struct Case {
    std::int64_t age;
    QualityFiguresFile::Outcome outcome;
  } cases[] = {{2 * 3600, QualityFiguresFile::Outcome::kNotDue},
               {25 * 3600, QualityFiguresFile::Outcome::kWritten},
               {-2 * 3600, QualityFiguresFile::Outcome::kWritten}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    dir_.Write("phonebook/quality.txt", "#quality 1\r\nOLD,1,0.0,\r\n");
    SetModified(file, Unix(clock_.Now()) - c.age);
    QualityFiguresFile restarted(*store_, dir_ / "phonebook", 30, clock_);
    EXPECT_EQ(restarted.RefreshIfDue(error), c.outcome);
    EXPECT_EQ(File().find("OLD") == std::string::npos, c.outcome == QualityFiguresFile::Outcome::kWritten);
  }

  // A folder it cannot write to: said, and tried again an hour later, not at once.
  QualityFiguresFile nowhere(*store_, dir_ / "missing", 30, clock_);
  EXPECT_EQ(nowhere.RefreshIfDue(error), QualityFiguresFile::Outcome::kFailed);
  EXPECT_NE(error.find("missing/"), std::string::npos) << error;
  EXPECT_EQ(nowhere.RefreshIfDue(error), QualityFiguresFile::Outcome::kNotDue);
  fs::create_directories(dir_ / "missing");
  fs::copy_file(dir_ / "phonebook" / "cepbook.txt", dir_ / "missing" / "cepbook.txt");
  clock_.Advance(3600 * 1000ull);
  EXPECT_EQ(nowhere.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;
}

TEST_F(QualityFiguresFileTest, AStoreThatCannotBeReadLeavesThePublishedFigures) {
  MemoryRecordStore broken;
  broken.FailReads(true);
  dir_.Write("phonebook/quality.txt", "#quality 1\r\nUS1001,9,88.9,30\r\n");
  SetModified(dir_ / "phonebook" / "quality.txt", Unix(clock_.Now()) - 2 * 86400);
  QualityFiguresFile figures(broken, dir_ / "phonebook", 30, clock_);
  std::string error;
  EXPECT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kFailed);
  EXPECT_NE(error.find("cannot read the records: file is not a database"), std::string::npos) << error;
  EXPECT_EQ(File(), "#quality 1\r\nUS1001,9,88.9,30\r\n");
  EXPECT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kNotDue);  // an hour later
}

TEST_F(QualityFiguresFileTest, OneClientWeighsAtMostATenthOfAnAccessPoint) {
  const char* in = "2026-12-10 09:30:00.00";
  // 20 devices, 5 calls each: 4 connected in 30 s, 1 refused.
  for (int device = 0; device < 20; ++device) {
    std::vector<QualityRecordFields> calls;
    for (int call = 0; call < 5; ++call) calls.push_back(Rec("US1001", call < 4 ? "0" : "676", "30", in));
    ASSERT_TRUE(store_->Add(calls, "/", "t", "198.51.100." + std::to_string(device)).ok);
  }
  std::string error;
  QualityFiguresFile figures(*store_, dir_ / "phonebook", 30, clock_);
  ASSERT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;
  EXPECT_EQ(File(), "#quality 1\r\nUS1001,100,80.0,30\r\n");

  // One address uploads 400 calls of its choosing: its tenth, no more. A
  // dozen addresses of one call each are a dozen clients' word.
  const struct {
    const char* name;
    const char* error;
    const char* seconds;
    int addresses;
    int calls;
    const char* published;
  } attacks[] = {
      {"all refused", "678", "", 1, 400, "US1001,111,72.0,30"},           // 80 of 111.1
      {"all connected at once", "0", "1", 1, 400, "US1001,111,82.0,30"},  // 91.1 of 111.1; the median holds
      {"a dozen addresses, a call each", "678", "", 12, 12, "US1001,112,71.4,30"},
  };
  for (const auto& attack : attacks) {
    SCOPED_TRACE(attack.name);
    testing::TempDir other;
    std::string openError;
    auto store = OpenRecordStore((other / "records.db").string(), openError);
    ASSERT_TRUE(store) << openError;
    for (int device = 0; device < 20; ++device) {
      std::vector<QualityRecordFields> honest;
      for (int call = 0; call < 5; ++call) honest.push_back(Rec("US1001", call < 4 ? "0" : "676", "30", in));
      ASSERT_TRUE(store->Add(honest, "/", "t", "198.51.100." + std::to_string(device)).ok);
    }
    for (int i = 0; i < attack.calls; ++i) {
      ASSERT_TRUE(store
                      ->Add({Rec("US1001", attack.error, attack.seconds, in)}, "/", "t",
                            "203.0.113." + std::to_string(i % attack.addresses))
                      .ok);
    }
    EXPECT_EQ(QualityFiguresFile::Text(QualityFiguresFile::Weigh(store->AccessPointCalls({}, readError))),
              std::string("#quality 1\r\n") + attack.published + "\r\n");
  }
  EXPECT_EQ(readError, "");
}

// The database of mobile operators and the bundle's mobile.xml: their
// plans are published as the phonebook's access points are; an APN that is
// no plan (MMS), an operator neither lists and a file that cannot be read
// are not.
TEST_F(QualityFiguresFileTest, PublishesThePlansOfTheDatabaseAndTheBundlesMobileXml) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<serviceproviders format=\"2.0\">\n";
  dir_.Write("serviceproviders.xml",
             head +
                 "<country code=\"de\"><provider><name>Telekom</name><gsm><network-id mcc=\"262\" mnc=\"01\"/>"
                 "<apn value=\"internet.telekom\"><usage type=\"internet\"/></apn>"
                 "<apn value=\"mms.t-d1.de\"><usage type=\"mms\"/></apn></gsm></provider></country>\n"
                 "</serviceproviders>\n");
  dir_.Write("phonebook/mobile.xml",
             head +
                 "<country code=\"es\"><provider><name>Móvil Uno</name><gsm><network-id mcc=\"214\" mnc=\"07\"/>"
                 "<apn value=\"movil.uno\"/></gsm></provider></country>\n</serviceproviders>\n");
  const char* in = "2026-12-18 09:30:00.00";
  Add({Rec("26201:internet.telekom", "0", "20", in), Rec("26201:internet.telekom", "679", "", in),
       Rec("26201:mms.t-d1.de", "0", "5", in), Rec("21407:movil.uno", "0", "9", in),
       Rec("99999:invented", "0", "1", in), Rec("US1001", "0", "30", in)});

  auto write = [&](const fs::path& database) {
    fs::remove(dir_ / "phonebook" / "quality.txt");
    QualityFiguresFile figures(*store_, dir_ / "phonebook", 30, clock_, database);
    std::string error;
    EXPECT_EQ(figures.RefreshIfDue(error), QualityFiguresFile::Outcome::kWritten) << error;
    return std::pair(File(), figures.MobileNotice());
  };
  const std::string database = (dir_ / "serviceproviders.xml").string();
  EXPECT_EQ(write(database), std::pair(std::string("#quality 1\r\n21407:movil.uno,1,100.0,9\r\n"
                                                   "26201:internet.telekom,2,50.0,20\r\nUS1001,1,100.0,30\r\n"),
                                       std::string()));
  // No database on the collector's host: the bundle's plans still.
  EXPECT_EQ(write(dir_ / "none.xml"),
            std::pair(std::string("#quality 1\r\n21407:movil.uno,1,100.0,9\r\nUS1001,1,100.0,30\r\n"), std::string()));
  // A bundle file that cannot be read lists nothing, and says so.
  dir_.Write("phonebook/mobile.xml", "<serviceproviders><country code=\"es\">");
  const auto [text, notice] = write(database);
  EXPECT_EQ(text, "#quality 1\r\n26201:internet.telekom,2,50.0,20\r\nUS1001,1,100.0,30\r\n");
  EXPECT_NE(notice.find("mobile.xml"), std::string::npos) << notice;
}

}  // namespace
}  // namespace corvane
