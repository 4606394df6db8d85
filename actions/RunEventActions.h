#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace corvane {

class DeviceRoot;
class DiagnosticSink;
class EventActionTable;
class MacroTable;
class PopRecord;
class ProcessLauncher;
class WaitCursor;

// The program every action starts, on the handheld's file system.
inline constexpr const char* kFlowmarkProgram = "\\Program Files\\Nomra\\Flowmark.exe";
inline constexpr std::size_t kMaxActionCommandChars = 1023;
inline constexpr std::size_t kMaxActionArgumentChars = 511;
// The longest the dialer waits for an action with its wait-for-exit flag.
inline constexpr std::uint32_t kActionWaitLimitMs = 10000;

// What launching an event's actions needs.
struct ActionLaunchServices {
  const MacroTable& macros;
  ProcessLauncher& launcher;
  WaitCursor& waitCursor;
  std::filesystem::path program;  // kFlowmarkProgram mapped into the device root
  // Where a wait that reached its limit is noted; DefaultDiagnostics() when none.
  DiagnosticSink* diagnostics = nullptr;
  std::uint32_t waitLimitMs = kActionWaitLimitMs;
};

// kFlowmarkProgram in `root`.
std::filesystem::path FlowmarkProgramPath(const DeviceRoot& root);

// Runs the actions of event `eventNumber`, in list order, under the wait
// cursor: an action runs only when its access-point mask has the bit of
// `currentPop` (1 for fromPhonebook set, else 2); the agent is started with
// ExpandActionArguments of its command line: the expansion from its first "-"
// on (nothing without a "-"), whose options are the template's whatever the
// macro values hold. A start that fails is skipped silently; an action
// with its wait-for-exit flag is waited for, at most `waitLimitMs`, before the
// next one starts: an agent still running then goes on by itself, and the
// diagnostics say so.
void RunEventActions(const EventActionTable& table, int eventNumber, const PopRecord* currentPop,
                     const ActionLaunchServices& services);

}  // namespace corvane
