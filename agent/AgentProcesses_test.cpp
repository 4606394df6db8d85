// The agent as separate processes: the program's own command-line sources,
// and many agents sharing one data file while uploads run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>

#include "agent/CodePageConverter.h"
#include "agent/QualityRecord.h"
#include "agent/QualityUpload.h"
#include "agent/TimingFile.h"
#include "agent/testsupport/CaptureServer.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ManualClock.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "testing/TempDir.h"

extern char** environ;

namespace corvane {
namespace {

using corvane::testing::CaptureServer;
using corvane::testing::TempDir;

// Starts a program with the given arguments and the test's own environment plus the extra entries.
// Returns -1 if the start fails, a value that Wait accepts.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, so they are taken only once that vector has
  // stopped growing. The same holds for `env` below.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnvironment);
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    // Both variables steer the agent, so inherited ones are removed and the child sees them only
    // when a test passes them.
    if (!entry.starts_with("FLOWMARK_ARGS=") && !entry.starts_with("CORVANE_ROOT="))
      env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The usage text of -? is not the test's output.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit code of the child, or -1 if it was not started, could not be waited for or was ended by
// a signal.
int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the agent to its end with the temporary directory as its device root. Without
// `flowmarkArgs` the variable is not set at all.
int RunFlowmarkProcess(const TempDir& root, const std::vector<std::string>& arguments,
                       const char* flowmarkArgs = nullptr) {
  std::vector<std::string> env = {"CORVANE_ROOT=" + root.path().string()};
  if (flowmarkArgs) env.push_back(std::string("FLOWMARK_ARGS=") + flowmarkArgs);
  return Wait(Spawn(FLOWMARK_PATH, arguments, env));
}

// The steps build on one another through the files in the device root: two mark runs fill the
// timing file, a report run uses it up, and the last report run finds none. Their order therefore
// matters.
TEST(FlowmarkProcess, TakesItsCommandLineFromArgumentsOrEnvironment) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "Program Files" / "Nomra");
  DeviceRoot device(root.path());
  const auto timing = device.Map(kTimingFilePath);
  const auto data = device.Map(kDataFilePath);

  // No arguments: FLOWMARK_ARGS is the command line.
  EXPECT_EQ(RunFlowmarkProcess(root, {}, "-b"), 1);
  EXPECT_TRUE(std::filesystem::exists(timing));
  // Several arguments are joined by blanks; the environment is then ignored.
  EXPECT_EQ(RunFlowmarkProcess(root, {"-u", "alice", "-n"}, "-x"), 1);
  std::string marks;
  ASSERT_TRUE(ReadUtf16LeFile(timing, marks));
  // One line from each mark run, so the second run added to the file instead of replacing it.
  EXPECT_EQ(std::count(marks.begin(), marks.end(), '\n'), 2);

  // One argument is the whole line; a fresh device has no RAS connection.
  EXPECT_EQ(RunFlowmarkProcess(root, {"-u \"Jane Doe\" -e 678"}, "-b"), 1);
  // The report run has removed the timing file, which sets up the next step.
  EXPECT_FALSE(std::filesystem::exists(timing));
  std::string record;
  ASSERT_TRUE(ReadUtf16LeFile(data, record));
  // The record begins with the user name, whose blank survived because the quotes were part of the
  // single argument.
  EXPECT_EQ(record.rfind("\"Jane Doe\",\"WIN_CE ", 0), 0u) << record;
  EXPECT_NE(record.find(",\"-100\","), std::string::npos) << record;

  // Without a timing file a report run does nothing.
  EXPECT_EQ(RunFlowmarkProcess(root, {}, "-u bob"), 0);
  std::string after;
  ASSERT_TRUE(ReadUtf16LeFile(data, after));
  // Comparing the whole content shows that the second report run neither added to nor rewrote the
  // data file.
  EXPECT_EQ(after, record);
  EXPECT_EQ(RunFlowmarkProcess(root, {"-?"}), 1);
}

// An agent killed while its upload hangs leaves its records in flight; the
// data file stays free meanwhile, and the next agent's upload takes them back.
TEST(FlowmarkProcess, AKilledUploadsRecordsGoOutWithTheNextOne) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "Program Files" / "Nomra");
  DeviceRoot device(root.path());
  const auto data = device.Map(kDataFilePath);
  CaptureServer hanging;
  std::mutex mutex;
  std::condition_variable changed;
  bool arrived = false, released = false;
  hanging.SetOnRequest([&] {
    std::unique_lock lock(mutex);
    arrived = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
  });

  ASSERT_EQ(RunFlowmarkProcess(root, {"-b"}), 1);
  const std::string hangingLine = Format("-h 127.0.0.1:%u/servlet -u killed", hanging.Port());
  const pid_t agent = Spawn(FLOWMARK_PATH, {hangingLine},
                            {"CORVANE_ROOT=" + root.path().string()});
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return arrived; }));
  }
  ::kill(agent, SIGKILL);
  Wait(agent);
  {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::string inFlight;
  ASSERT_TRUE(ReadUtf16LeFile(data.string() + ".sending", inFlight));
  EXPECT_EQ(inFlight.rfind("\"killed\",", 0), 0u) << inFlight;
  EXPECT_FALSE(std::filesystem::exists(data));

  CaptureServer good;
  ASSERT_EQ(RunFlowmarkProcess(root, {"-b"}), 1);
  ASSERT_EQ(RunFlowmarkProcess(root, {Format("-h 127.0.0.1:%u/servlet -u next", good.Port())}), 1);
  ASSERT_TRUE(good.WaitForRequests(1));
  const std::string request = good.Requests()[0];
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  EXPECT_EQ(body.find("\"killed\","), 0u) << body;
  EXPECT_NE(body.find("\r\n\"next\","), std::string::npos) << body;
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(std::filesystem::exists(data.string() + ".sending"));
}

// 20 processes append 50 records each and upload every 10th time, all at
// once: every record must reach the servlet exactly once and whole.
TEST(FlowmarkProcess, ConcurrentAgentsLoseAndTearNoRecord) {
  // Together 20 * 50 = 1000 different records.
  constexpr int kProcesses = 20;
  constexpr int kRecords = 50;
  TempDir dir;
  const auto dataFile = dir / "Thruput.dat";
  CaptureServer server;
  const std::string address = Format("127.0.0.1:%u/servlet/SqmServlet", server.Port());

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p)
    children.push_back(Spawn(AGENT_LOAD_HELPER_PATH,
                             {dataFile.string(), std::to_string(p), std::to_string(kRecords), "10",
                              address},
                             {}));
  // All children must have ended before the final upload, so that no record can be appended after
  // it.
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);
  // What the last uploads left behind.
  ManualClock clock;
  // The file is missing when the last upload by a child already took everything, so there may be
  // nothing left to send.
  if (std::filesystem::exists(dataFile)) {
    EXPECT_EQ(UploadDataFile({address}, dataFile, clock, {}), UploadOutcome::Delivered);
  }
  // The requests are read only after the server has finished with them.
  ASSERT_TRUE(server.WaitUntilIdle());

  // Maps the full text of each record, line end included, to the number of times it arrived.
  std::map<std::string, int> expected;
  for (int p = 0; p < kProcesses; ++p) {
    for (int r = 0; r < kRecords; ++r) {
      QualityRecord record;
      // Process and record number make each line unique, so a repeated line means a record that
      // was delivered twice.
      record.userName = Format("p%d-r%d", p, r);
      record.agentVersion = kAgentVersion;
      // A comma and quotes inside a field make the formatter's quoting part of the comparison.
      record.city = "San Jose, \"CA\"";
      expected[FormatQualityRecord(record)] = 0;
    }
  }
  int unexpected = 0;
  for (const std::string& request : server.Requests()) {
    const std::size_t headEnd = request.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // The body begins behind the four bytes of the blank line that ends the head.
    const std::string body = request.substr(headEnd + 4);
    if (!body.empty()) {
      EXPECT_NE(request.find(Format("Content-Length: %zu\r\n", body.size())), std::string::npos);
    }
    std::size_t at = 0;
    while (at < body.size()) {
      std::size_t end = body.find("\r\n", at);
      // Every record has to end in a line break, so a body that stops without one was cut within a
      // record.
      ASSERT_NE(end, std::string::npos) << "torn record at the end of a body";
      std::string line = body.substr(at, end + 2 - at);
      auto it = expected.find(line);
      // Lines are looked up by their exact text, so two records mixed together or a damaged one is
      // counted here.
      if (it == expected.end()) ++unexpected;
      else ++it->second;
      at = end + 2;
    }
  }
  EXPECT_EQ(unexpected, 0);
  int missing = 0, duplicated = 0;
  for (const auto& [line, count] : expected) {
    // The comparisons add 0 or 1. Zero arrivals mean a lost record, more than one a duplicate.
    missing += count == 0;
    duplicated += count > 1;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(duplicated, 0);
  // Once everything is delivered, no data file may remain.
  EXPECT_FALSE(std::filesystem::exists(dataFile));
}

}  // namespace
}  // namespace corvane
