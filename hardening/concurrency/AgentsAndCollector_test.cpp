// Many agent processes of one device run report runs with uploads at the same
// time, all to the real collector program: every record must be received or
// still wait in the data file, exactly once and whole.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "agent/AgentCommandLine.h"
#include "agent/ReportRun.h"
#include "agent/TimingFile.h"
#include "collector/RecordStore.h"
#include "collector/QualityRecordFields.h"
#include "hardening/concurrency/ChildProcesses.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/emulated/EmulatedHandheld.h"
#include "platform/remote/PollScheduler.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Where the reads report; the figures read are checked, so a failed read shows.
std::string readError;

using corvane::testing::ForkChild;
using corvane::testing::ReadLine;
using corvane::testing::SpawnProgram;
using corvane::testing::TempDir;
using corvane::testing::WaitExit;

constexpr int kAgents = 20;
constexpr int kRunsPerAgent = 50;

// The collector program on a free loopback port, stopped by SIGTERM.
class CollectorProcess {
 public:
  // The program's log of every exchange goes to `log`.
  CollectorProcess(const std::filesystem::path& db, const std::filesystem::path& log) {
    int out = -1;
    pid_ = SpawnProgram(COLLECTOR_PATH, {"--listen", "127.0.0.1:0", "--db", db.string()}, &out, log.string());
    if (pid_ > 0) {
      const std::string line = ReadLine(out);  // "listening on 127.0.0.1:PORT"
      ::close(out);
      const auto colon = line.rfind(':');
      if (line.starts_with("listening on ") && colon != std::string::npos)
        port_ = static_cast<unsigned>(std::stoul(line.substr(colon + 1)));
    }
  }
  ~CollectorProcess() { Stop(); }

  unsigned Port() const { return port_; }
  // The program's exit status.
  int Stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    status_ = WaitExit(pid_);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  unsigned port_ = 0;
  int status_ = -1;
};

// One agent process: `runs` report runs, each as the program does it (a start
// mark, then the report's command line with the servlet address) but without
// the pause that lets a real link settle. Agents share the device's hive and
// data file; each keeps its own timing file so that every run reports.
int AgentRuns(const DeviceRoot& device, int agent, int runs, const std::string& servlets) {
  SystemClock clock;
  const std::filesystem::path timing = device.Root() / Format("timing-%d.tmp", agent);
  int failures = 0;
  for (int run = 0; run < runs; ++run) {
    if (WriteStartMark(timing, clock) != 1) ++failures;
    const AgentCommand command = ParseAgentCommandLine(
        Format("-u a%d-r%d -e 0 -l US,CA,SanJose ", agent, run) + servlets);
    auto hive = OpenSqliteRegistryHive(device.HivePath());
    if (!hive) return 1;
    NoProtectedData noSecrets;
    PollScheduler scheduler(clock);
    EmulatedHandheld handheld(device, *hive, noSecrets, scheduler);
    ReportServices services{clock, handheld.RemoteAccess(), handheld.Info(), {}, 0};
    services.upload.timeout.seconds = 20;
    if (RunReport(command.options, {timing, device.Map(kDataFilePath)}, services) != 1) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

std::size_t ColumnIndex(std::string_view name) {
  const auto& columns = QualityRecordColumns();
  return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
}

// A loopback port that refuses every connection while the object lives: a
// servlet that is down.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
      port_ = ntohs(sa.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  unsigned Port() const { return port_; }

 private:
  int fd_ = -1;
  unsigned port_ = 0;
};

// With a second servlet that is down, the upload of a run goes to one or the
// other by the second it starts in: records pile up in the data file and go
// out with a later upload.
class AgentsAndCollector : public ::testing::TestWithParam<bool> {};

TEST_P(AgentsAndCollector, EveryRecordArrivesOrWaitsExactlyOnceAndWhole) {
  const bool oneServletDown = GetParam();
  TempDir dir;
  const DeviceRoot device(dir / "device");
  std::filesystem::create_directories(device.Map(kDataFilePath).parent_path());
  CollectorProcess collector(dir / "records.db", dir / "collector.log");
  ASSERT_NE(collector.Port(), 0u) << "the collector did not start";
  RefusingPort down;
  ASSERT_NE(down.Port(), 0u);
  std::string servlets = Format("-h 127.0.0.1:%u/servlet/SqmServlet", collector.Port());
  if (oneServletDown) servlets += Format(" -h 127.0.0.1:%u/servlet/SqmServlet", down.Port());

  std::vector<pid_t> agents;
  for (int a = 0; a < kAgents; ++a)
    agents.push_back(ForkChild([&] { return AgentRuns(device, a, kRunsPerAgent, servlets); }));
  for (pid_t agent : agents) EXPECT_EQ(WaitExit(agent), 0);
  ASSERT_EQ(collector.Stop(), 0) << dir.Read("collector.log");

  std::string error;
  auto store = OpenRecordStore((dir / "records.db").string(), error);
  ASSERT_TRUE(store) << error;
  std::vector<StoredRecord> received;
  store->ForEachRecord(
      {},
      [&](const StoredRecord& r) {
        received.push_back(r);
        return true;
      },
      readError);

  std::vector<QualityRecordFields> waiting;
  if (std::filesystem::exists(device.Map(kDataFilePath))) {
    std::string text;
    ASSERT_TRUE(ReadUtf16LeFile(device.Map(kDataFilePath), text));
    auto split = SplitQualityRecords(text);
    ASSERT_TRUE(split) << "the data file holds a torn record";
    waiting = *split;
  }

  const std::size_t user = ColumnIndex("user_name");
  const std::size_t city = ColumnIndex("city");
  const std::size_t country = ColumnIndex("country");
  std::map<std::string, int> seen;
  int unexpected = 0;
  auto count = [&](const QualityRecordFields& fields) {
    ++seen[fields[user]];
    if (fields[city] != "SanJose" || fields[country] != "US") ++unexpected;
  };
  for (const auto& r : received) count(r.fields);
  for (const auto& fields : waiting) count(fields);

  int missing = 0, duplicated = 0;
  for (int a = 0; a < kAgents; ++a) {
    for (int r = 0; r < kRunsPerAgent; ++r) {
      auto it = seen.find(Format("a%d-r%d", a, r));
      if (it == seen.end()) {
        ++missing;
        continue;
      }
      duplicated += it->second > 1;
      seen.erase(it);
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(duplicated, 0);
  EXPECT_TRUE(seen.empty()) << seen.size() << " records of no run, first " << seen.begin()->first;
  EXPECT_EQ(unexpected, 0);
  EXPECT_EQ(received.size() + waiting.size(), std::size_t{kAgents * kRunsPerAgent});
  std::cout << "[concurrency] " << (oneServletDown ? "one servlet down: " : "") << received.size()
            << " records received, " << waiting.size() << " left in the data file\n";
}

INSTANTIATE_TEST_SUITE_P(Servlets, AgentsAndCollector, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OneOfTwoDown" : "AllUp"; });

}  // namespace
}  // namespace corvane
