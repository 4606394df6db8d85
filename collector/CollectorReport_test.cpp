/*
 * Checks the text and JSON reports by storing hand-made records in a fresh database, rendering the
 * report into memory and searching the output for exact fragments. Rec builds a record, the
 * fixture owns the store and turns a report into a string, and the last test runs the collector
 * program itself and has Python parse what it prints. The expected figures follow from the records
 * added at the top of each test, so a changed record means recomputing the counts, rates and
 * medians below it. Column spacing inside the expected strings is part of what is checked.
 */
#include "collector/CollectorReport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "collector/RecordStoreColumns.h"
#include "platform/system/Utf8.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

// Equal arguments give identical records, so calls meant to count separately must differ
// somewhere: the two 676 calls of the first test differ only in their user. An empty `seconds`
// stands for a call without a connection time.
QualityRecordFields Rec(const char* pop, const char* error, const char* seconds, const char* user = "ann") {
  QualityRecordFields f;
  f[FieldIndex("user_name")] = user;
  f[FieldIndex("pop_id")] = pop;
  f[FieldIndex("error_code")] = error;
  f[FieldIndex("connection_time")] = seconds;
  // One fixed start puts the records of a test in a single day row and a single 09:00 hour row.
  // The first test receives them at 10:00, so its hour figures show that dial start is what
  // counts.
  f[FieldIndex("dial_start")] = "2026-12-18 09:30:00.00";
  f[FieldIndex("country")] = "US";
  f[FieldIndex("region")] = "MA";
  f[FieldIndex("city")] = "Boston";
  return f;
}

class CollectorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store_ = OpenRecordStore((dir_ / "records.db").string(), error);
    ASSERT_TRUE(store_) << error;
  }
  // Renders the report of the current store. A failed write or read is recorded as a test failure,
  // but whatever text was produced is still returned.
  std::string Report(bool json, bool withRecords = true) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    EXPECT_TRUE(json ? WriteCollectorReportJson(*store_, out, withRecords, readError)
                     : WriteCollectorReport(*store_, out, withRecords, readError));
    // The stream sets `bytes` and `size` for certain only on a flush or close, so it is closed
    // before they are read. The buffer then belongs to the caller, hence the free below.
    std::fclose(out);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
  }
  // Declared before the store: members are destroyed in reverse order, so the store closes before
  // its directory object goes.
  testing::TempDir dir_;
  std::unique_ptr<RecordStore> store_;
};

TEST_F(CollectorReportTest, ListsTheRecordsThenTheFiguresWorstFirst) {
  // The whole output is compared, so an empty store must give the count line and no empty
  // sections.
  EXPECT_EQ(Report(false), "0 records received\n");
  EXPECT_NE(Report(true).find("\"records\": [],"), std::string::npos);
  ASSERT_TRUE(store_
                  ->Add({Rec("US1001", "0", "10", "a"), Rec("US1001", "0", "30", "b"), Rec("US1002", "676", "", "c"),
                         Rec("US1001", "-103", "4", "d"), Rec("US1003", "0", "20", "e"), Rec("US1002", "676", "", "f")},
                        "/servlet/SqmServlet", "2026-12-18 10:00:00")
                  .ok);
  const std::string text = Report(false);
  EXPECT_TRUE(text.starts_with("6 records received\n")) << text;
  EXPECT_NE(text.find("2026-12-18 10:00:00  US1001        a           "), std::string::npos) << text;
  EXPECT_NE(text.find("US, MA, Boston"), std::string::npos) << text;
  // Both US1002 calls failed with 676: 2 of 2 is 100.0%, and with no connected call the median is
  // a dash.
  const std::size_t worst = text.find("  US1002        2         0          2       100.0%  -           US, MA, Boston\n");
  // US1001 has 10 s and 30 s connected and one -103 failure: 1 of 3 is 33.3%, and the median of
  // the two connected times is 20.
  const std::size_t next = text.find("  US1001        3         2          1       33.3%   20          US, MA, Boston\n");
  EXPECT_NE(worst, std::string::npos) << text;
  EXPECT_NE(next, std::string::npos) << text;
  EXPECT_LT(worst, next);
  EXPECT_NE(text.find("failures by error code\n  676     2\n  -103    1\n"), std::string::npos) << text;
  // Connected calls only: 10, 20, 30 (the cancelled call's 4 s do not count).
  EXPECT_NE(text.find("median connection time: 20 s over 3 connected calls\n"), std::string::npos) << text;
  // Of 10, 20 and 30 just two fall here, so the bucket includes only one of its two bounds.
  EXPECT_NE(text.find("  10-30 s         2\n"), std::string::npos) << text;
  // The three failures are the two 676 calls and the -103 one: a cancelled call counts as failed
  // here.
  EXPECT_NE(text.find("  2026-12-18        6         3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  2026-12-18 09:00  6         3\n"), std::string::npos) << text;

  const std::string json = Report(true);
  EXPECT_TRUE(json.starts_with("{\"count\": 6,\n \"records\": [\n  {\"id\": 1, \"received\": \"2026-12-18 10:00:00\", "
                               "\"path\": \"/servlet/SqmServlet\", \"user_name\": \"a\""))
      << json;
  EXPECT_NE(json.find("\"accessPoints\": [\n  {\"popId\": \"US1002\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"failures\": [{\"errorCode\": 676, \"count\": 2}, {\"errorCode\": -103, \"count\": 1}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"medianConnectionSeconds\": 20,"), std::string::npos) << json;
  // The last bucket is listed even when it holds nothing.
  EXPECT_NE(json.find("{\"fromSeconds\": 3600, \"toSeconds\": null, \"count\": 0}]"), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with("\"hours\": [\n  {\"hour\": \"2026-12-18 09:00\", \"attempts\": 6, \"failures\": 3}]}\n"))
      << json;

  // Without the records: the same figures.
  const std::string figures = Report(false, false);
  EXPECT_EQ(figures.find("US1001        a"), std::string::npos) << figures;
  // Everything from the access point heading to the end must reappear unchanged. Were the heading
  // absent from `text`, substr would throw.
  EXPECT_NE(figures.find(text.substr(text.find("\nattempts per access point"))), std::string::npos) << figures;
  const std::string jsonFigures = Report(true, false);
  EXPECT_TRUE(jsonFigures.starts_with("{\"count\": 6,\n \"accessPoints\": [")) << jsonFigures;
  EXPECT_EQ(jsonFigures.find("\"records\""), std::string::npos);
}

TEST_F(CollectorReportTest, MobileCallsByOperatorAndApnBesideTheAccessPoints) {
  // Overlays a record with a mobile dial string and the operator's name as region and city. The id
  // is the operator's number, a colon and the APN, which the report shows apart.
  auto plan = [](const char* id, const char* country, const char* op, const char* error, const char* seconds) {
    QualityRecordFields f = Rec(id, error, seconds);
    f[FieldIndex("modem_phone")] = "/*99#";
    f[FieldIndex("country")] = country;
    f[FieldIndex("region")] = op;
    f[FieldIndex("city")] = op;
    return f;
  };
  ASSERT_TRUE(store_
                  ->Add({Rec("US1001", "0", "10", "a"), plan("21407:movistar.es", "ES", "Telefónica Móviles", "0", "8"),
                         plan("26201:internet.telekom", "DE", "Telekom Deutschland", "0", "6"),
                         plan("26201:internet.telekom", "DE", "Telekom Deutschland", "679", ""),
                         plan("26201:internet.v6.telekom", "DE", "Telekom Deutschland", "718", "")},
                        "/servlet/SqmServlet", "2026-12-18 10:00:00")
                  .ok);
  // A plan's id is wider than the records list's column: the columns stay apart.
  const std::string records = Report(false);
  // US1001 is padded to 14 characters in this list; this id has 25 and must still be followed by a
  // space.
  EXPECT_NE(records.find("  26201:internet.v6.telekom ann         /*99#"), std::string::npos) << records;
  EXPECT_NE(records.find("DE, Telekom Deutschland, Telekom Deutschland 718"), std::string::npos) << records;
  const std::string text = Report(false, false);
  const std::size_t points = text.find("\nattempts per access point"),
                    mobile = text.find("\nmobile calls per operator and APN\n");
  // Must stop the test on failure, since the slice below is computed from this position.
  ASSERT_NE(mobile, std::string::npos) << text;
  const std::string pointsPart = text.substr(points, mobile - points);
  EXPECT_NE(pointsPart.find("  US1001        1"), std::string::npos) << text;
  EXPECT_EQ(pointsPart.find("26201:"), std::string::npos) << text;
  // Each operator once, its APNs under it, worst first.
  EXPECT_NE(text.find("  Telekom Deutschland (26201), DE\n"
                      "    internet.v6.telekom       1         0          1       100.0%  -\n"
                      "    internet.telekom          2         1          1       50.0%   6\n"
                      "  Telefónica Móviles (21407), ES\n"
                      "    movistar.es               1         1          0       0.0%    8\n"
                      "\nfailures by error code\n"),
            std::string::npos)
      << text;

  const std::string json = Report(true, false);
  // The bracket closing right after US1001 shows that no plan is among the access points. The rate
  // is a fraction here, 1 where the text report prints 100.0%.
  EXPECT_NE(
      json.find(
          "\"accessPoints\": [\n  {\"popId\": \"US1001\", \"country\": \"US\", \"region\": \"MA\", "
          "\"city\": \"Boston\", \"attempts\": 1, \"connected\": 1, \"failed\": 0, \"failureRate\": 0, "
          "\"medianConnectionSeconds\": 10}],\n \"mobilePlans\": [\n  {\"popId\": \"26201:internet.v6.telekom\", "
          "\"country\": \"DE\", \"operator\": \"Telekom Deutschland\", \"mccmnc\": \"26201\", "
          "\"apn\": \"internet.v6.telekom\", \"attempts\": 1, \"connected\": 0, \"failed\": 1, \"failureRate\": 1, "
          "\"medianConnectionSeconds\": null},"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find("\"operator\": \"Telefónica Móviles\", \"mccmnc\": \"21407\", \"apn\": \"movistar.es\""),
            std::string::npos)
      << json;
}

TEST_F(CollectorReportTest, EscapesControlsAndReplacesWhatIsNotText) {
  // An escape sequence, a C1 control (U+009B), a byte that is not UTF-8, a
  // quote and a backslash.
  ASSERT_TRUE(store_->Add({Rec("US1001", "0", "10", "ev\x1b[2Jil\xC2\x9B\xFF\"q\\")}, "/\x07", "t").ok);
  const std::string text = Report(false);
  EXPECT_NE(text.find("ev\\x1b[2Jil\\u009b\xEF\xBF\xBD\"q\\"), std::string::npos) << text;
  // The cast matters where char is signed: bytes of multibyte UTF-8 characters would be negative
  // and fail the comparison.
  for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  EXPECT_EQ(SanitizeUtf8(text), text);

  const std::string json = Report(true);
  // Unlike the text report, JSON keeps the C1 control as it is, since it is valid UTF-8; the
  // escape character, quote and backslash are escaped.
  EXPECT_NE(json.find("\"user_name\": \"ev\\u001b[2Jil\xC2\x9B\xEF\xBF\xBD\\\"q\\\\\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"path\": \"/\\u0007\""), std::string::npos) << json;
  EXPECT_EQ(SanitizeUtf8(json), json);
}

// The program's report subcommand over a store holding text that is not
// UTF-8: its JSON is read by a JSON parser, with and without the records.
TEST_F(CollectorReportTest, TheProgramsJsonIsAlwaysValid) {
  // The second pop_id ends in a lone lead byte. Its only call failed, so it sorts first, which is
  // why the script looks for it at index 0.
  ASSERT_TRUE(store_->Add({Rec("US1001", "0", "10", "\xFF\xFE\x01\"\\"), Rec("US\xC3", "676", "")}, "/x", "t").ok);
  const std::string db = (dir_ / "records.db").string();
  const std::string check =
      "import json, sys\n"
      "r = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
      "assert r['count'] == 2, r\n"
      "assert r['accessPoints'][0]['popId'] == 'US\\ufffd', r\n"
      "if 'records' in r: assert r['records'][0]['user_name'] == '\\ufffd\\ufffd\\x01\"\\\\', r\n";
  dir_.Write("check.py", check);
  for (bool records : {true, false}) {
    std::vector<std::string> args = {COLLECTOR_PATH, "report", "--json", "--db", db};
    if (records) args.push_back("--records");
    auto run = testing::RunProgram(dir_.path(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    auto parsed = testing::RunProgram(dir_.path(), {"/usr/bin/python3", (dir_ / "check.py").string()}, {}, run.out);
    EXPECT_EQ(parsed.status, 0) << parsed.err << run.out;
  }
  auto missing = testing::RunProgram(dir_.path(), {COLLECTOR_PATH, "report", "--db", (dir_ / "none.db").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no database"), std::string::npos) << missing.err;
  // Reporting on a database that does not exist must not create one.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.db"));
  // An unknown option exits with 2, apart from the 1 of a missing database.
  EXPECT_EQ(testing::RunProgram(dir_.path(), {COLLECTOR_PATH, "report", "--csv"}).status, 2);
}

}  // namespace
}  // namespace corvane
