#include "actions/RunEventActions.h"

#include <deque>

#include <gtest/gtest.h>

#include "actions/MacroTable.h"
#include "actions/RecordingProcessLauncher.h"
#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/RecordingDiagnostics.h"
#include "platform/window/WaitCursor.h"
#include "settings/CustomerProfile.h"
#include "settings/EventActionTable.h"

namespace corvane {
namespace {

// The services structure refers to the macros, launcher and cursor of the fixture, so a test can
// change them up to the moment it calls Run.
class RunEventActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { macros.InitMacroTable(customer); }

  void Add(int event, std::string commandLine, int mask = EventAction::kAnyPop, bool wait = false) {
    auto a = std::make_unique<EventAction>();
    a->eventNumber = event;
    a->commandLine = std::move(commandLine);
    a->popMask = mask;
    a->waitForExit = wait;
    table.List(event)->Append(std::move(a));
  }
  // The records live in a deque because adding at its end leaves references to earlier ones valid.
  const PopRecord& Pop(int fromPhonebook) { return pops.emplace_back(PopFields{.POP = "P", .fromPhonebook = fromPhonebook}, arena); }
  std::vector<std::string> Run(int event, const PopRecord* pop) {
    // Only the list of started programs is cleared, so that each call returns its own starts. The
    // log and the attempt counter run on.
    launcher.started.clear();
    RunEventActions(table, event, pop, services);
    return launcher.Arguments();
  }

  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  MacroTable macros;
  EventActionTable table;
  RecordingProcessLauncher launcher;
  CountingWaitCursor cursor;
  ActionLaunchServices services{macros, launcher, cursor, "/device/Program Files/Nomra/Flowmark.exe"};
  TextArena arena;
  std::deque<PopRecord> pops;
};

TEST_F(RunEventActionsTest, ArgumentsRunFromTheFirstDashOfTheExpandedCommandLine) {
  macros.SetMacro("<UserName>", "mary-ann");
  macros.SetMacro("<DialString>", "9,555");
  Add(1, "flowmark.exe <DialString> -b -d <DialString>");
  Add(1, "no options at all");
  Add(1, "run <UserName> -u <UserName>");
  Add(1, "<NotAMacro>-x <UserName>");
  Add(1, "");
  EXPECT_EQ(Run(1, &Pop(1)),
            (std::vector<std::string>{"-b -d 9,555", "", "-u mary-ann", "-x mary-ann", ""}));
  EXPECT_EQ(launcher.started[0].program, services.program);
  EXPECT_EQ(cursor.begun, 1);
  EXPECT_EQ(cursor.Count(), 0);
}

TEST_F(RunEventActionsTest, CommandLineAndArgumentsAreCutToTheirLimits) {
  Add(2, "x -b -" + std::string(600, 'a'));  // an option that does not fit goes whole
  Add(2, "x -b " + std::string(600, 'z'));   // text the agent skips is cut where it is
  Add(2, std::string(1030, 'w') + " -tail");
  EXPECT_EQ(Run(2, &Pop(1)), (std::vector<std::string>{"-b", "-b " + std::string(508, 'z'), ""}));
}

TEST_F(RunEventActionsTest, TheAccessPointMaskSelectsTheActions) {
  Add(3, "a -provider", EventAction::kProviderPop);
  Add(3, "a -customer", EventAction::kCustomerPop);
  Add(3, "a -any", EventAction::kAnyPop);
  // A mask of 0 shares no bit with either kind, so this action runs in neither case.
  Add(3, "a -none", 0);
  EXPECT_EQ(Run(3, &Pop(1)), (std::vector<std::string>{"-provider", "-any"}));
  EXPECT_EQ(Run(3, &Pop(0)), (std::vector<std::string>{"-customer", "-any"}));
}

TEST_F(RunEventActionsTest, WaitsForAnActionBeforeTheNextAndSkipsFailedStarts) {
  Add(4, "a -first", EventAction::kAnyPop, true);
  Add(4, "a -broken", EventAction::kAnyPop, true);
  Add(4, "a -second", EventAction::kAnyPop, false);
  Add(4, "a -third", EventAction::kAnyPop, true);
  Add(5, "a -other");
  // Attempts count from 0, so the second start, "-broken", fails.
  launcher.failing = {1};
  // The value -1 cannot come from the cursor, so the check below also fails if the callback is
  // never called.
  int countDuringWait = -1;
  launcher.onWait = [&](ProcessLauncher::ProcessId) { countDuringWait = cursor.Count(); };
  Run(4, &Pop(1));
  // "-broken" has its wait flag set but no wait entry, since there is no process to wait for, and
  // the later actions still run. The action of event 5 does not appear.
  EXPECT_EQ(launcher.log, (std::vector<std::string>{"start -first", "wait -first", "start -broken", "start -second",
                                                    "start -third", "wait -third"}));
  EXPECT_EQ(countDuringWait, 1);
  EXPECT_EQ(cursor.Count(), 0);
}

// An agent that outlives the wait's limit does not hold up the dialer: the
// next action starts, and the diagnostics say which event's agent runs on.
TEST_F(RunEventActionsTest, AWaitForExitIsBoundedAndNoted) {
  Add(6, "a -h hung -c", EventAction::kAnyPop, true);
  Add(6, "a -next", EventAction::kAnyPop, true);
  launcher.hanging = {"-h hung -c"};
  RecordingDiagnostics diagnostics;
  services.diagnostics = &diagnostics;
  Run(6, &Pop(1));
  EXPECT_EQ(launcher.log, (std::vector<std::string>{"start -h hung -c", "wait -h hung -c", "start -next", "wait -next"}));
  EXPECT_EQ(launcher.waitLimits, (std::vector<std::uint32_t>{kActionWaitLimitMs, kActionWaitLimitMs}));
  EXPECT_EQ(diagnostics.lines,
            (std::vector<std::string>{"EVENT 6 - agent 1 still running after 10000 ms, not waited for"}));
}

}  // namespace
}  // namespace corvane
