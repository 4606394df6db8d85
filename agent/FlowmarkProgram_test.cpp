#include "agent/FlowmarkProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "agent/AgentCommandLine.h"
#include "agent/TimingFile.h"
#include "agent/testsupport/FakeHandheld.h"
#include "platform/system/ManualClock.h"
#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

struct CommandCase {
  const char* name;
  std::vector<std::string> runs;    // command lines, run in order, one second apart
  std::vector<int> exitCodes;       // one per run
  std::vector<int> marksFromRuns;   // which runs' times the timing file holds, in order
  bool timingFileExists;
  AgentAction lastAction;           // ParseAgentCommandLine of the last run
  AgentOptions lastOptions;
};

std::vector<CommandCase> Cases() {
  // Twenty-one servlet options go onto the line and the expected list holds h1 to h20: the last is
  // ignored and does not displace an earlier one.
  std::vector<std::string> hosts;
  for (int i = 1; i <= 21; ++i) hosts.push_back("h" + std::to_string(i));
  std::string manyHosts;
  for (const auto& h : hosts) manyHosts += "-h " + h + " ";
  AgentOptions twenty;
  twenty.servletAddresses.assign(hosts.begin(), hosts.begin() + 20);

  AgentOptions bob;
  bob.errorCode = -103;
  bob.userName = "bob";
  // Also expected for "-c-u bob": -c swallows the dash after it, so the u no longer starts an
  // option.
  AgentOptions cancelled;
  cancelled.errorCode = -103;
  // The country keeps two characters, so USA becomes US, and without quotes the value ends at the
  // blank before Jose.
  AgentOptions sanUnquoted;
  sanUnquoted.countryCode = "US";
  sanUnquoted.regionCode = "CA";
  sanUnquoted.city = "San";
  AgentOptions sanQuoted = sanUnquoted;
  sanQuoted.city = "San Jose";
  // A value may follow a blank, as in -e 678, or directly, as in -dNomraConnect. The unknown -x
  // and its word leave no trace.
  AgentOptions all;
  all.servletAddresses = {"host:8080/servlet/SqmServlet"};
  all.errorCode = 678;
  all.entryName = "NomraConnect";
  all.userName = "Jane Doe";
  all.fullUserName = "jdoe";
  all.dialerVersion = "2.1";
  all.profileId = "P1";
  all.accessPointId = "POP7";
  all.modemNumber = "5551234";
  all.accessPointType = "PSTN";
  // A value is taken even when it starts with a dash: -b is the user name here, and no start mark
  // is written.
  AgentOptions dashUser;
  dashUser.userName = "-b";
  // The limits count characters, not bytes: 25 p's come down to 20, and ÄÖÜ to ÄÖ, which is four
  // bytes in UTF-8.
  AgentOptions cut;
  cut.accessPointType = std::string(20, 'p');
  cut.countryCode = "ÄÖ";
  cut.regionCode = "r";
  cut.city = "c";
  AgentOptions unterminated;
  unterminated.userName = "abc def";

  return {
      {"TwoStartMarksKeepTheLater", {"-b", "-b"}, {1, 1}, {1}, true, AgentAction::StartMark, {}},
      {"SIsAStartMarkToo", {"-s"}, {1}, {0}, true, AgentAction::StartMark, {}},
      {"NegotiationWithoutFileWritesNothing", {"-n"}, {0}, {}, false,
       AgentAction::NegotiationMark, {}},
      {"StartThenTwoNegotiationMarks", {"-b", "-n", "-n"}, {1, 1, 1}, {0, 1, 2}, true,
       AgentAction::NegotiationMark, {}},
      {"OptionsBeforeStartMarkDropped", {"-u alice -b"}, {1}, {0}, true, AgentAction::StartMark, {}},
      {"OptionsAfterStartMarkNotRead", {"-b -u alice"}, {1}, {0}, true, AgentAction::StartMark, {}},
      {"CancelThenUser", {"-c -u bob"}, {0}, {}, false, AgentAction::Report, bob},
      {"CancelConsumesNextCharacter", {"-cx"}, {0}, {}, false, AgentAction::Report, cancelled},
      {"CancelConsumesADash", {"-c-u bob"}, {0}, {}, false, AgentAction::Report, cancelled},
      {"CancelAtTheEnd", {"-c"}, {0}, {}, false, AgentAction::Report, cancelled},
      {"TwentyFirstServletIgnored", {manyHosts}, {0}, {}, false, AgentAction::Report, twenty},
      {"LocationOfTwoFieldsStaysEmpty", {"-l US,CA"}, {0}, {}, false, AgentAction::Report, {}},
      {"LocationUnquotedEndsAtBlank", {"-l USA,CA,San Jose"}, {0}, {}, false, AgentAction::Report,
       sanUnquoted},
      {"LocationQuoted", {"-l \"USA,CA,San Jose\""}, {0}, {}, false, AgentAction::Report, sanQuoted},
      {"EveryTextOption",
       {"-h host:8080/servlet/SqmServlet -e 678 -dNomraConnect -u \"Jane Doe\" -f jdoe -v 2.1 "
        "-i P1 -o POP7 -m 5551234 -p PSTN -x ignored"},
       {0}, {}, false, AgentAction::Report, all},
      {"DashValueIsAValue", {"-u -b"}, {0}, {}, false, AgentAction::Report, dashUser},
      {"CapacitiesCutInCharacters", {"-p " + std::string(25, 'p') + " -l ÄÖÜ,r,c"}, {0}, {}, false,
       AgentAction::Report, cut},
      {"UnterminatedQuoteRunsToTheEnd", {"-u \"abc def"}, {0}, {}, false, AgentAction::Report,
       unterminated},
      {"LoneDashAtTheEnd", {"x -"}, {0}, {}, false, AgentAction::Report, {}},
      {"EmptyLineIsAReport", {""}, {0}, {}, false, AgentAction::Report, {}},
      {"UsageEndsWithOne", {"-u alice -? -b"}, {1}, {}, false, AgentAction::Usage, {}},
  };
}

// For tests in which the report must not be reached: a call fails the test.
int NoReport(const AgentOptions&, const AgentFiles&) {
  ADD_FAILURE() << "no report run expected";
  return -1;
}

class CommandLineTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTable, RunsAndParses) {
  const CommandCase& c = GetParam();
  corvane::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Program Files" / "Nomra");
  DeviceRoot device(dir.path());
  ManualClock clock(130000000000000000ull);
  corvane::testing::FakeRemoteAccess ras;
  corvane::testing::FakePlatformInfo platform;
  ReportServices services{clock, ras, platform, {}};
  auto report = [&](const AgentOptions& o, const AgentFiles& f) { return RunReport(o, f, services); };

  std::vector<FileTime> times;
  for (std::size_t i = 0; i < c.runs.size(); ++i) {
    // The clock moves before each run, so every mark has its own time and the file's content tells
    // which run wrote it.
    clock.Advance(1000);
    times.push_back(clock.Now());
    std::ostringstream out;
    EXPECT_EQ(RunFlowmark(c.runs[i], device, clock, report, out), c.exitCodes[i]) << "run " << i;
  }

  const auto timingFile = device.Map(kTimingFilePath);
  ASSERT_EQ(std::filesystem::exists(timingFile), c.timingFileExists);
  if (c.timingFileExists) {
    std::string expected;
    // For "-b", "-b" only times[1] is expected, since a second start mark replaces the first; for
    // "-b", "-n", "-n" all three lines follow in order.
    for (int run : c.marksFromRuns) expected += FormatTimeLine(times[run]);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(timingFile, bytes));
    EXPECT_EQ(bytes, Utf8ToUtf16LeBytes(expected));
  }
  EXPECT_FALSE(std::filesystem::exists(device.Map(kDataFilePath)));

  // RunFlowmark gives back only an exit code, so the last line is parsed again to see its options.
  // For "-u alice -b" they must be empty.
  AgentCommand parsed = ParseAgentCommandLine(c.runs.back());
  EXPECT_EQ(parsed.action, c.lastAction);
  EXPECT_EQ(parsed.options, c.lastOptions);
}

INSTANTIATE_TEST_SUITE_P(Agent, CommandLineTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlowmarkProgram, UsageGoesToOutputWithTitle) {
  corvane::testing::TempDir dir;
  DeviceRoot device(dir.path());
  ManualClock clock;
  std::ostringstream out;
  EXPECT_EQ(RunFlowmark("-?", device, clock, NoReport, out), 1);
  EXPECT_EQ(out.str().rfind("Nomra SQM Agent\n", 0), 0u);
  EXPECT_NE(out.str().find("-u"), std::string::npos);
}

// The arguments a POSIX shell hands to "flowmark" for `commandLine`.
std::vector<std::string> ShellWords(const std::string& commandLine) {
  const std::string script = "flowmark() { printf '%s\\0' \"$@\"; }; " + commandLine;
  std::vector<std::string> words;
  FILE* shell = ::popen(script.c_str(), "r");
  EXPECT_NE(shell, nullptr);
  if (!shell) return words;
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(shell), 0) << commandLine;
  for (std::size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
    words.push_back(out.substr(at, end - at));
  return words;
}

// The options the shell's words stand for: an option word, then its value
// word (a value in double quotes is the text inside them). One word is the
// whole command line.
std::vector<AgentOptionToken> OptionsOfWords(const std::vector<std::string>& words) {
  if (words.size() == 1) return ScanAgentCommandLine(words[0]);
  std::vector<AgentOptionToken> options;
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_TRUE(words[i].size() == 2 && words[i][0] == '-') << words[i];
    AgentOptionToken& option = options.emplace_back();
    option.letter = words[i].substr(1);
    if (std::string_view("?bsnc").find(option.letter) != std::string_view::npos) continue;
    std::string value = i + 1 < words.size() ? words[++i] : "";
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    option.value = value;
    option.hasValue = true;
  }
  return options;
}

std::string Shown(const std::vector<AgentOptionToken>& options) {
  std::string text;
  for (const AgentOptionToken& o : options) text += "-" + o.letter + (o.hasValue ? "[" + o.value + "] " : " ");
  return text;
}

// The examples of the usage text and of the manual page, typed into a shell,
// give the agent the options they show, a user name with a blank included.
TEST(FlowmarkProgram, ExamplesWorkAsTypedInAShell) {
  std::vector<std::string> examples;
  std::istringstream usage(AgentUsageText());
  for (std::string line; std::getline(usage, line);)
    if (line.starts_with("  flowmark ")) examples.push_back(line.substr(2));
  std::ifstream page(FLOWMARK_MAN_PAGE);
  ASSERT_TRUE(page) << FLOWMARK_MAN_PAGE;
  bool inExamples = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with("# "))
      inExamples = line == "# EXAMPLES";
    else if (inExamples && line.starts_with("    flowmark "))
      examples.push_back(line.substr(4));
  }
  int withBlankInName = 0;
  for (const std::string& example : examples) {
    std::vector<std::string> words = ShellWords(example);
    ASSERT_FALSE(words.empty()) << example;
    const std::string commandLine = AssembleCommandLine(words, nullptr);
    EXPECT_EQ(Shown(ScanAgentCommandLine(commandLine)), Shown(OptionsOfWords(words))) << example;
    if (ParseAgentCommandLine(commandLine).options.userName.find(' ') != std::string::npos) ++withBlankInName;
  }
  EXPECT_GE(withBlankInName, 2) << "no example quotes a user name with a blank in both texts";
}

TEST(FlowmarkProgram, TimingRunWithoutFolderEndsWithZero) {
  corvane::testing::TempDir dir;
  DeviceRoot device(dir.path());  // no "Program Files\Nomra"
  ManualClock clock;
  std::ostringstream out;
  EXPECT_EQ(RunFlowmark("-b", device, clock, NoReport, out), 0);
}

// A single argument is used as it is, several are joined with blanks, and the environment's line
// counts only when there are no arguments.
TEST(AssembleCommandLine, OneArgumentSeveralOrEnvironment) {
  EXPECT_EQ(AssembleCommandLine({"-u alice -e 0"}, "-b"), "-u alice -e 0");
  EXPECT_EQ(AssembleCommandLine({"-u", "alice", "-e", "0"}, nullptr), "-u alice -e 0");
  EXPECT_EQ(AssembleCommandLine({}, "-h host -u bob"), "-h host -u bob");
  EXPECT_EQ(AssembleCommandLine({}, nullptr), "");
}

TEST(TimingLine, FormatsLowThenHighHalf) {
  EXPECT_EQ(FormatTimeLine((FileTime{7} << 32) | 4294967295u), "4294967295 7\n");
  // The length is given because the literal holds zero bytes, and the literal is split so that \0
  // and the 1 after it are not read as one octal escape.
  EXPECT_EQ(Utf8ToUtf16LeBytes(FormatTimeLine((FileTime{1} << 32) | 2)),
            std::string("2\0 \0" "1\0\n\0", 8));
}

// Two numbers must open the line; leading blanks and trailing text are allowed. A number too large
// is capped at 0xFFFFFFFF: dropping the high bits of 99999999999 would have given 1215752191.
TEST(TimingLine, ParsesTwoUnsignedNumbers) {
  struct {
    const char* line;
    std::optional<FileTime> time;
  } cases[] = {
      {"2 1\n", (FileTime{1} << 32) | 2},
      {"  2\t 1 trailing", (FileTime{1} << 32) | 2},
      {"21", std::nullopt},
      {"2 x", std::nullopt},
      {"x 2 1", std::nullopt},
      {"", std::nullopt},
      {"-1 0", FileTime{0xFFFFFFFFu}},
      {"99999999999 0", FileTime{0xFFFFFFFFu}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTimeLine(c.line), c.time) << c.line;
}

}  // namespace
}  // namespace corvane
