#include "agent/ReportRun.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "agent/TimingFile.h"
#include "agent/testsupport/CaptureServer.h"
#include "agent/testsupport/FakeHandheld.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ManualClock.h"
#include "platform/system/ProtectedData.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "platform/window/ManualScheduler.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using corvane::testing::FakePlatformInfo;
using corvane::testing::FakeRemoteAccess;
using corvane::testing::TempDir;

// 2026-12-18 10:30:00.005 plus three 100-ns ticks.
const FileTime kStart = ToFileTime(SystemTime{2026, 12, 5, 18, 10, 30, 0, 5}) + 3;
constexpr FileTime kSecond = 10000000;

using Fields = std::array<std::string, 39>;

// Takes exactly one record apart: the opening quote and the closing quote, CR and LF are dropped
// (four characters in all), and the rest is cut at each quote-comma-quote. Values are not escaped
// in the record, so a value holding that sequence would count as two fields.
Fields SplitRecord(const std::string& line) {
  Fields fields;
  EXPECT_TRUE(line.size() >= 3 && line.front() == '"' && line.ends_with("\"\r\n")) << line;
  std::string_view rest(line);
  rest = rest.substr(1, rest.size() - 4);
  std::size_t i = 0;
  for (;;) {
    std::size_t at = rest.find("\",\"");
    // Surplus fields are counted but not stored, so a record that is too long fails the count
    // check below instead of writing past the array.
    if (i < fields.size()) fields[i] = std::string(rest.substr(0, at));
    ++i;
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 3);
  }
  EXPECT_EQ(i, 39u) << line;
  return fields;
}

// The entry behind most expected RAS fields: 10 to 12 are the country, area code and number, 14 is
// the script without its directory ("login.scp"), and the compression option gives "1" in field
// 16. Field 17 is "1" as well, because kRaseoDisableLcpExtensions is not set.
RasEntry DialUpEntry() {
  RasEntry e;
  e.countryId = 1;
  e.areaCode = "408";
  e.localPhoneNumber = "5551234";
  e.script = "\\Windows\\login.scp";
  e.options = kRaseoSwCompression;
  return e;
}

// Member order matters here: device_ is built from dir_.path(), so dir_ has to be declared before
// it. Tests change clock_, ras_ and platform_ after services_ is built, and the run sees those
// changes.
class ReportRunTest : public ::testing::Test {
 protected:
  ReportRunTest() {
    // The timing and data files live in this directory, which a fresh TempDir does not have.
    std::filesystem::create_directories(dir_.path() / "Program Files" / "Nomra");
    files_ = {device_.Map(kTimingFilePath), device_.Map(kDataFilePath)};
  }

  // Stores the text as UTF-16LE, the form TakeTimingMarks() decodes. An empty text still matters:
  // the file then exists, so the run goes ahead and writes a record without times.
  void WriteTiming(const std::string& text) {
    ASSERT_TRUE(WriteFileAtomically(files_.timingFile, Utf8ToUtf16LeBytes(text)));
  }
  // The marker for an unreadable file cannot be mistaken for a record, since a record starts with
  // a quote.
  std::string DataFile() {
    std::string text;
    if (!ReadUtf16LeFile(files_.dataFile, text)) return "<missing>";
    return text;
  }
  int Run(const std::string& commandLine) {
    AgentCommand command = ParseAgentCommandLine(commandLine);
    EXPECT_EQ(command.action, AgentAction::Report);
    return RunReport(command.options, files_, services_);
  }

  TempDir dir_;
  DeviceRoot device_{dir_.path()};
  AgentFiles files_;
  // Now is 75.5 seconds after kStart. The end time therefore reads 10:31:15.505, and the elapsed
  // field shows 75 because the half second is dropped.
  ManualClock clock_{kStart + 75 * kSecond + kSecond / 2};
  FakeRemoteAccess ras_;
  FakePlatformInfo platform_;
  ReportServices services_{clock_, ras_, platform_, {}};
};

// Pins the complete layout of 39 fields. No -d is given, so the entry fields come from the live
// modem connection's entry. The -l text is split at its commas over the last three fields, where
// "USA" comes out as "US". Milliseconds are not padded: 5 ms prints as ".05".
TEST_F(ReportRunTest, RecordIsWrittenByteForByte) {
  WriteTiming(FormatTimeLine(kStart) + FormatTimeLine(kStart + 42 * kSecond));
  ras_.connections = {{"NomraConnect", "modem", "Hayes Compatible on COM1:"}};
  ras_.entries["NomraConnect"] = DialUpEntry();

  EXPECT_EQ(Run("-u alice -e 0 -v 2.1 -i PROF -o POP7 -m 5551234 -p PSTN -f \"Alice A\" "
                "-l \"USA,CA,San Jose\""),
            1);

  EXPECT_EQ(DataFile(),
            "\"alice\",\"WIN_CE 4.20.1081 SP1\",\"Nxr_CE 3.01\",\"\",\"Hayes Compatible on COM1:\","
            "\"modem\",\"\",\"\",\"\",\"1\",\"408\",\"5551234\",\"POP7\",\"login.scp\",\"Regular\","
            "\"1\",\"1\",\"2026-12-18 10:30:00.05\",\"2026-12-18 10:31:15.505\",\"75\","
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"2.1\",\"PROF\",\"Alice A\","
            "\"5551234\",\"2026-12-18 10:30:42.05\",\"PSTN\",\"US\",\"CA\",\"San Jose\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(files_.timingFile));
  EXPECT_EQ(clock_.SleptMs(), 0u);  // no servlet address, no pause
}

// One row of the table. The setUp function changes the fakes after the timing file is written and
// before the run.
struct ReportCase {
  const char* name;
  std::string timing;
  std::string commandLine;
  std::function<void(FakeRemoteAccess&, FakePlatformInfo&)> setUp;
  std::map<int, std::string> fields;  // field number -> expected; the rest as in Defaults()
};

// The fields of a run with no RAS connection and no -d: everything empty
// except the versions, the flags and the error code.
Fields Defaults() {
  // Indexes here are one below the field numbers: f[29] is field 30, the error code, which is -100
  // when no connection is found.
  Fields f;
  f[1] = "WIN_CE 4.20.1081 SP1";
  f[2] = "Nxr_CE 3.01";
  f[15] = "0";
  f[16] = "0";
  f[29] = "-100";
  return f;
}

std::vector<ReportCase> ReportCases() {
  const std::string start = FormatTimeLine(kStart);
  const std::string negotiation = FormatTimeLine(kStart + 42 * kSecond);
  auto noRas = [](FakeRemoteAccess&, FakePlatformInfo&) {};
  auto withEntry = [](FakeRemoteAccess& ras, FakePlatformInfo&) {
    ras.entries["NomraConnect"] = DialUpEntry();
  };
  const std::map<int, std::string> startOnly = {{15, "Regular"},
                                                {18, "2026-12-18 10:30:00.05"},
                                                {19, "2026-12-18 10:31:15.505"},
                                                {20, "75"}};
  auto with = [](std::map<int, std::string> base, std::map<int, std::string> more) {
    for (auto& [k, v] : more) base[k] = v;
    return base;
  };
  const std::string fortyDigits = "1234567890123456789012345678901234567890";

  return {
      {"StartMarkOnly", start, "", noRas, startOnly},
      {"BothMarks", start + negotiation, "", noRas,
       with(startOnly, {{35, "2026-12-18 10:30:42.05"}})},
      {"MalformedMarksLeaveTimesEmpty", "garbage\n" + negotiation, "-u bob", noRas, {{1, "bob"}}},
      {"EmptyTimingFile", "", "", noRas, {}},
      {"MalformedSecondLine", start + "x y\n", "", noRas, startOnly},
      {"StartMarkInTheFutureTruncatesTowardZero", FormatTimeLine(kStart + 77 * kSecond), "", noRas,
       {{15, "Regular"}, {18, "2026-12-18 10:31:17.05"}, {19, "2026-12-18 10:31:15.505"}, {20, "-1"}}},
      {"NoConnectionReportsMinus100AndTheNamedEntry", "", "-e 678 -d NomraConnect", withEntry,
       {{10, "1"}, {11, "408"}, {12, "5551234"}, {14, "login.scp"}, {16, "1"}, {17, "1"}}},
      {"CancelWithLiveModem", "", "-c -d Other",
       [](FakeRemoteAccess& ras, FakePlatformInfo&) {
         ras.connections = {{"NomraConnect", "modem", "Modem on COM1:"}};
         ras.entries["NomraConnect"] = DialUpEntry();
       },
       {{5, "Modem on COM1:"}, {6, "modem"}, {10, "1"}, {11, "408"}, {12, "5551234"},
        {14, "login.scp"}, {16, "1"}, {17, "1"}, {30, "-103"}}},
      {"VpnOnlyReportsTheDashDEntry", "", "-e 5 -d NomraConnect",
       [](FakeRemoteAccess& ras, FakePlatformInfo&) {
         ras.connections = {{"NomraConnectVpn", "vpn", "PPTP"}};
         RasEntry vpn;
         vpn.localPhoneNumber = "10.0.0.1";
         ras.entries["NomraConnectVpn"] = vpn;
         ras.entries["NomraConnect"] = DialUpEntry();
       },
       {{10, "1"}, {11, "408"}, {12, "5551234"}, {14, "login.scp"}, {16, "1"}, {17, "1"}, {30, "5"}}},
      {"FirstDialUpConnectionIgnoringCase", "", "-e 0",
       [](FakeRemoteAccess& ras, FakePlatformInfo&) {
         ras.connections = {{"Tunnel", "vpn", "PPTP"}, {"Isdn", "ISDN", "Adapter"},
                            {"Modem", "modem", "Modem"}};
         RasEntry e;
         e.countryId = 49;
         e.areaCode = "0123456789012";
         e.localPhoneNumber = "1234567890123456789012345678901234567890";
         e.script = "plain.scp";
         e.options = kRaseoDisableLcpExtensions;
         ras.entries["Isdn"] = e;
       },
       {{5, "Adapter"}, {6, "ISDN"}, {10, "49"}, {11, "0123456789"},
        {12, fortyDigits.substr(8)}, {14, "plain.scp"}, {16, "0"}, {17, "0"}, {30, "0"}}},
      {"EnumerationFailureKeepsDashE", "", "-e 678 -d NomraConnect",
       [](FakeRemoteAccess& ras, FakePlatformInfo&) {
         ras.enumResult = 610;
         ras.entries["NomraConnect"] = DialUpEntry();
       },
       {{30, "678"}}},
      {"StatusFailureLeavesRasFieldsEmpty", "", "-e 7 -d NomraConnect",
       [](FakeRemoteAccess& ras, FakePlatformInfo&) {
         ras.connections = {{"NomraConnect", "modem", "Modem"}};
         ras.statusResult = kRasErrNoConnection;
         ras.entries["NomraConnect"] = DialUpEntry();
       },
       {{30, "7"}}},
      {"MissingEntryLeavesEntryFieldsEmpty", "", "-d Nowhere", noRas, {}},
      {"OtherPlatformKind", "", "",
       [](FakeRemoteAccess&, FakePlatformInfo& platform) {
         platform.version = PlatformVersion{5, 1, 2600, 2, ""};
       },
       {{2, "WIN 5.1.2600 "}}},
      {"ANamedSystemReportsItsNameAndRelease", "", "",
       [](FakeRemoteAccess&, FakePlatformInfo& platform) {
         platform.version = PlatformVersion{6, 1, 0, kPlatformIdNamed, "", "Linux 6.1.0-18-amd64"};
       },
       {{2, "Linux 6.1.0-18-amd64"}}},
      {"AFailedVersionQueryLeavesTheFieldEmpty", "", "",
       [](FakeRemoteAccess&, FakePlatformInfo& platform) { platform.version.reset(); },
       {{2, ""}}},
      {"QuotesAndCommasUnescaped", "", "-u \"a,b\" -f x\"y", noRas, {{1, "a,b"}, {33, "x\"y"}}},
  };
}

class ReportTable : public ReportRunTest, public ::testing::WithParamInterface<ReportCase> {};

// Compares the whole line, so a field that a row does not mention must still hold its default.
TEST_P(ReportTable, WritesTheFields) {
  const ReportCase& c = GetParam();
  WriteTiming(c.timing);
  c.setUp(ras_, platform_);
  EXPECT_EQ(Run(c.commandLine), 1);

  Fields expected = Defaults();
  for (const auto& [number, value] : c.fields) expected[number - 1] = value;
  std::string line;
  for (std::size_t i = 0; i < expected.size(); ++i) line += (i ? "\",\"" : "\"") + expected[i];
  line += "\"\r\n";
  EXPECT_EQ(DataFile(), line);
}

// The row names become test names, which googletest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Agent, ReportTable, ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportRunTest, NoTimingFileWritesAndUploadsNothing) {
  corvane::testing::CaptureServer server;
  EXPECT_EQ(Run(Format("-h 127.0.0.1:%u/p -u alice", server.Port())), 0);
  EXPECT_EQ(DataFile(), "<missing>");
  EXPECT_EQ(clock_.SleptMs(), 0u);
  EXPECT_TRUE(server.Requests().empty());

  // A folder in the timing file's place is no timing file either.
  ASSERT_TRUE(std::filesystem::create_directory(files_.timingFile));
  EXPECT_EQ(Run(Format("-h 127.0.0.1:%u/p -u alice", server.Port())), 0);
  EXPECT_EQ(DataFile(), "<missing>");
  EXPECT_EQ(clock_.SleptMs(), 0u);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(std::filesystem::is_directory(files_.timingFile));
}

// The first run has no -h and leaves its record in the data file; the second appends its own and
// sends both in one body. After the successful upload the data file is gone.
TEST_F(ReportRunTest, RecordsAccumulateAndUploadAfterThePause) {
  WriteTiming("");
  EXPECT_EQ(Run("-u first"), 1);
  WriteTiming(FormatTimeLine(kStart));
  corvane::testing::CaptureServer server;
  // The upload is converted to the OEM code page. In the fake's ANSI code page 1252 the é would be
  // 0xE9 rather than 0x82.
  platform_.oemCodePage = 850;
  EXPECT_EQ(Run(Format("-h 127.0.0.1:%u/servlet/SqmServlet -u José", server.Port())), 1);

  EXPECT_EQ(clock_.SleptMs(), 2000u);
  // The server records a request on its own thread once the client has closed, which can be after
  // Run() returns, so the request list must not be read before this wait.
  ASSERT_TRUE(server.WaitForRequests(1));
  const std::string request = server.Requests()[0];
  EXPECT_EQ(request.rfind("POST /servlet/SqmServlet HTTP/1.0\r\nContent-Length: ", 0), 0u);
  EXPECT_NE(request.find("\r\n\r\n\"first\","), std::string::npos);
  EXPECT_NE(request.find("\"Jos\x82\","), std::string::npos);  // é in code page 850
  EXPECT_EQ(DataFile(), "<missing>");
}

TEST_F(ReportRunTest, FailedUploadStillEndsWithOne) {
  WriteTiming("");
  // Borrowing the port of a server that is already destroyed gives an address where nothing
  // listens. The record must survive the failed upload.
  std::uint16_t port;
  { corvane::testing::CaptureServer gone; port = gone.Port(); }
  EXPECT_EQ(Run(Format("-h 127.0.0.1:%u/p", port)), 1);
  EXPECT_NE(DataFile(), "<missing>");
}

// -c wins over "no connection" only while the emulated handheld has a live
// dial-up link; after the hang-up the same run reports -100.
TEST_F(ReportRunTest, LiveEmulatedModemConnection) {
  std::vector<std::string> warnings;
  EmulatorConfig config =
      EmulatorConfig::Parse("[Timing]\nStepMs=1\nDialMs=1\nAuthMs=1\n", "emulator.ini", warnings);
  auto hive = MakeMemoryRegistryHive();
  SodiumProtectedData protect(dir_ / "keys");
  ManualScheduler scheduler;
  EmulatedRemoteAccess emulated(config, *hive, protect, scheduler);
  RasEntry entry = DialUpEntry();
  // DialUpEntry() leaves the device unset, since the fake takes it from its connection list. Here
  // the expected fields 5 and 6 match these two values.
  entry.deviceType = "modem";
  entry.deviceName = EmulatorConfig::kDefaultLineName;
  ASSERT_EQ(emulated.SetEntryProperties("NomraConnect", entry, kRasEntrySize, ""), 0u);
  RasDialParams params;
  params.entryName = "NomraConnect";
  params.userName = "alice";
  RasConnHandle handle = 0;
  ASSERT_EQ(emulated.Dial(params, RasNotifier{}, handle), 0u);
  // Dial() only starts the connection; the steps to the connected state wait in the manual
  // scheduler until it is run.
  ASSERT_TRUE(scheduler.RunAll());
  ReportServices services{clock_, emulated, platform_, {}};

  // Run() would use the fake services, so this calls RunReport() with the emulated ones. Each run
  // consumes the timing file, and the old data file is removed because SplitRecord() expects a
  // single record.
  auto run = [&](const std::string& commandLine) {
    WriteTiming("");
    std::filesystem::remove(files_.dataFile);
    EXPECT_EQ(RunReport(ParseAgentCommandLine(commandLine).options, files_, services), 1);
    return SplitRecord(DataFile());
  };
  Fields live = run("-c -d Other");
  EXPECT_EQ(live[29], "-103");
  EXPECT_EQ(live[4], EmulatorConfig::kDefaultLineName);
  EXPECT_TRUE(EqualsNoCase(live[5], "modem")) << live[5];
  // The number belongs to the live connection's entry, since "Other" has none. After the hang-up
  // the same number comes through -d instead.
  EXPECT_EQ(live[11], "5551234");
  EXPECT_EQ(live[13], "login.scp");

  ASSERT_EQ(emulated.HangUpConnection(handle), 0u);
  scheduler.RunAll();
  Fields gone = run("-c -d NomraConnect");
  EXPECT_EQ(gone[29], "-100");
  EXPECT_EQ(gone[4], "");
  EXPECT_EQ(gone[11], "5551234");
}

// A writer killed inside its write can leave the first pages of a record; the
// next append cuts that tail back instead of running on from it.
TEST(AppendQualityRecordTest, DropsATornRecordBeforeAppending) {
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  QualityRecord record;
  record.userName = "ann";
  record.city = "Boston";
  const std::string one = Utf8ToUtf16LeBytes(FormatQualityRecord(record));
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"no file", "", one},
      {"whole records kept", one, one + one},
      {"torn first record", one.substr(0, 10), one},
      {"torn after a whole one", one + one.substr(0, one.size() - 2), one + one},
      {"odd byte count", one + one.substr(0, 7), one + one},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dataFile);
    if (!c.before.empty()) dir.Write("Thruput.dat", c.before);
    ASSERT_TRUE(AppendQualityRecord(dataFile, record)) << c.what;
    EXPECT_EQ(dir.Read("Thruput.dat"), c.after) << c.what;
  }
}

}  // namespace
}  // namespace corvane
