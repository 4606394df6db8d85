// A mobile call's record from the dialer's macros to the collector's store:
// the sample bundle's report action expanded for a mobile plan's access
// point, the real agent's record in its data file, and the same record as
// the real collector stores it from the agent's upload.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "actions/MacroTable.h"
#include "actions/RecordingProcessLauncher.h"
#include "actions/RunEventActions.h"
#include "agent/AgentCommandLine.h"
#include "collector/QualityRecordFields.h"
#include "collector/RecordStore.h"
#include "collector/RecordStoreColumns.h"
#include "mobile/MobilePlanBook.h"
#include "platform/registry/RegFile.h"
#include "platform/system/Utf8.h"
#include "platform/window/WaitCursor.h"
#include "settings/CustomerProfile.h"
#include "settings/EventActionTable.h"
#include "settings/LoadEventActions.h"
#include "testing/ProgramRun.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MobileCallRecordTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (collector_.pid > 0) {
      kill(collector_.pid, SIGKILL);
      waitpid(collector_.pid, nullptr, 0);
    }
  }

  // The report action of a failed dial (event 7), expanded as the dialer
  // does with the macros a call on `pop` sets.
  std::string ReportArguments(const PopRecord& pop) {
    auto hive = MakeMemoryRegistryHive();
    RegFileError error;
    auto config = RegFile::Parse(ReadFile(fs::path(SAMPLE_BUNDLE_DIR) / "config.reg"), error);
    EXPECT_TRUE(config && config->ApplyTo(*hive)) << error.line << ": " << error.message;
    SettingsProfile profile;
    CustomerProfile customer(*hive, profile);
    customer.LoadCustomerProfile();
    MacroTable macros;
    macros.InitMacroTable(customer);
    EventActionTable table;
    LoadEventActions(table, *hive, profile, customer.StoreName());
    // As the connection controller sets them for the access point it dials.
    macros.SetMacro("<PopID>", pop.POP());
    macros.SetMacro("<City>", pop.CITY());
    macros.SetMacro("<Region>", pop.REGION());
    macros.SetMacro("<Country>", pop.COUNTRY());
    macros.SetMacro("<ModemPhone>", std::string(pop.AREA_CODE()) + "/" + std::string(pop.PHONE_NUMBER()));
    macros.SetMacro("<UserName>", "ann lee");
    macros.SetMacro("<Login>", "ann lee");
    macros.SetMacro("<RasErrorCode>", "679");
    RecordingProcessLauncher launcher;
    CountingWaitCursor cursor;
    RunEventActions(table, 7, &pop, {macros, launcher, cursor, "/device/Program Files/Nomra/Flowmark.exe"});
    const auto arguments = launcher.Arguments();
    EXPECT_EQ(arguments.size(), 1u);
    return arguments.empty() ? std::string() : arguments[0];
  }

  int RunAgent(const std::string& arguments) {
    return testing::RunProgram(dir_.path(), {FLOWMARK_PATH, arguments},
                               {{"CORVANE_ROOT", Root().string()}, {"FLOWMARK_ARGS", std::nullopt}})
        .status;
  }
  fs::path Root() const { return dir_ / "device"; }
  fs::path DataFile() const { return Root() / "Program Files" / "Nomra" / "Thruput.dat"; }

  int StartCollector() {
    collector_ = testing::StartProgram(dir_.path(), "collector",
                                       {COLLECTOR_PATH, "--listen", "127.0.0.1:0", "--db",
                                        (dir_ / "records.db").string(), "--ready-file", (dir_ / "port").string()});
    testing::WaitUntil([this] { return fs::exists(dir_ / "port"); }, {.boundMs = 10000});
    return std::atoi(dir_.Read("port").c_str());
  }

  testing::TempDir dir_;
  testing::StartedProgram collector_;
};

TEST_F(MobileCallRecordTest, APlansRecordReachesTheCollectorAsTheAgentWroteIt) {
  // An operator's name with a blank and a character outside ASCII, an id
  // with a colon, "*99#" as the number.
  MobilePlanBook book;
  book.Assign({MobilePlan{
      .countryCode = "es", .operatorName = "Telefónica Móviles", .mccmnc = "21407", .apn = {.apn = "movistar.es"}}});
  const PopRecord& pop = book.Pops().front();

  const std::string arguments = ReportArguments(pop);
  const AgentOptions o = ParseAgentCommandLine(arguments).options;
  EXPECT_EQ(o.accessPointId, "21407:movistar.es") << arguments;
  EXPECT_EQ(o.modemNumber, "/*99#") << arguments;
  EXPECT_EQ(o.countryCode + "|" + o.regionCode + "|" + o.city, "ES|Telefónica Móviles|Telefónica Móviles") << arguments;
  EXPECT_EQ(o.userName, "ann lee");
  EXPECT_EQ(o.accessPointType, "");  // the sample actions pass no -p

  const std::string servlet = "-h 127.0.0.1:8931/servlet/SqmServlet ";
  ASSERT_NE(arguments.find(servlet), std::string::npos) << arguments;
  std::string local = arguments;
  local.erase(local.find(servlet), servlet.size());

  // The first attempt's record stays in the data file: no servlet.
  fs::create_directories(Root() / "Program Files" / "Nomra");
  ASSERT_EQ(RunAgent("-b"), 1);
  ASSERT_EQ(RunAgent(local), 1);
  const auto written = SplitQualityRecords(Utf16LeBytesToUtf8(ReadFile(DataFile())));
  ASSERT_TRUE(written && written->size() == 1u) << ReadFile(DataFile());
  const QualityRecordFields& record = written->front();
  EXPECT_EQ(record[FieldIndex("pop_id")], "21407:movistar.es");
  EXPECT_EQ(record[FieldIndex("modem_phone")], "/*99#");
  EXPECT_EQ(record[FieldIndex("country")], "ES");
  EXPECT_EQ(record[FieldIndex("region")], "Telefónica Móviles");
  EXPECT_EQ(record[FieldIndex("city")], "Telefónica Móviles");
  EXPECT_EQ(record[FieldIndex("pop_type")], "");

  // The second attempt's run uploads both records.
  const int port = StartCollector();
  ASSERT_GT(port, 0) << dir_.Read("collector.err");
  std::string uploading = arguments;
  uploading.replace(uploading.find(servlet), servlet.size(),
                    "-h 127.0.0.1:" + std::to_string(port) + "/servlet/SqmServlet ");
  ASSERT_EQ(RunAgent("-b"), 1);
  ASSERT_EQ(RunAgent(uploading), 1);
  EXPECT_FALSE(fs::exists(DataFile())) << "the upload was not taken: " << dir_.Read("collector.err");

  kill(collector_.pid, SIGTERM);
  EXPECT_EQ(testing::FinishProgram(collector_).status, 0);
  collector_.pid = -1;
  std::string error;
  auto store = OpenRecordStore((dir_ / "records.db").string(), error);
  ASSERT_TRUE(store) << error;
  std::vector<StoredRecord> stored;
  ASSERT_TRUE(store->ForEachRecord(
      {},
      [&](const StoredRecord& r) {
        stored.push_back(r);
        return true;
      },
      error))
      << error;
  ASSERT_EQ(stored.size(), 2u);
  for (std::size_t i : StoredFieldIndexes()) EXPECT_EQ(stored[0].fields[i], record[i]) << QualityRecordColumns()[i];
  for (const char* column : {"pop_id", "modem_phone", "country", "region", "city", "user_name"})
    EXPECT_EQ(stored[1].fields[FieldIndex(column)], record[FieldIndex(column)]) << column;
}

}  // namespace
}  // namespace corvane
