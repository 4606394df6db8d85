// The login and VPN passwords and the SIM's PIN stay out of the hive file's
// bytes, the diagnostic lines, every process's command line and
// `corvane-ctl settings`;
// the outside-request socket refuses another user.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "actions/MacroTable.h"
#include "actions/PosixProcessLauncher.h"
#include "actions/RunEventActions.h"
#include "connection/ConnectionController.h"
#include "connection/ConnectionTestWorld.h"
#include "connection/ConnectionWindow.h"
#include "connection/PrepareRasEntries.h"
#include "connection/RecordingConnectionWindow.h"
#include "hardening/ForeignUser.h"
#include "hardening/RuntimeFolder.h"
#include "phonebook/PopRecord.h"
#include "phonebook/TextArena.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/emulated/EmulatedRemoteAccess.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFiles.h"
#include "platform/system/Utf8.h"
#include "platform/window/LocalSockets.h"
#include "platform/window/ManualScheduler.h"
#include "platform/window/ManualWindowTimers.h"
#include "platform/window/OutsideRequests.h"
#include "platform/window/Scheduler.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/WindowTimers.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/StartupSettings.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Plants recognisable passwords and a PIN through the dialer's own saving, calling and launching
// paths, then searches what those paths leave behind or expose. StoreSecrets fills a hive for the
// hive-file and corvane-ctl tests; the call and event-action tests hand the passwords over as
// settings and macros. Those four tests end in ExpectNoSecrets, and each also asserts that
// something real was produced, so an empty output cannot pass for a good one. The socket test
// stands apart: it needs root, and plays the server while a forked child acts as another user.
constexpr const char* kLoginPassword = "Lp-7fq2Kx!login";
constexpr const char* kVpnPassword = "Vp-9zR4wt#tunnel";
constexpr const char* kSimPin = "73914682";
const std::string kRoot = "software\\Nomra\\NomraDialer\\";

// Where `secret` shows in `bytes`, as UTF-8 or as UTF-16LE; "" when nowhere.
std::string FindSecret(std::string_view bytes, std::string_view secret) {
  if (bytes.find(secret) != std::string_view::npos) return "as UTF-8";
  // Plain ASCII text in UTF-16LE has a zero byte after each character, so "Lp" is stored as 4C 00
  // 70 00 and the UTF-8 search above would miss it.
  if (bytes.find(Utf8ToUtf16LeBytes(secret)) != std::string_view::npos) return "as UTF-16LE";
  return "";
}

void ExpectNoSecrets(std::string_view bytes, const std::string& where) {
  // Every secret is looked for in every place, so a password that turns up somewhere unexpected is
  // caught as well. EXPECT lets the loop go on, and one run reports all the leaks of a place.
  for (const char* secret : {kLoginPassword, kVpnPassword, kSimPin}) {
    EXPECT_EQ(FindSecret(bytes, secret), "") << secret << " in " << where;
  }
}

// An older version's clear-text login password, as an earlier session of
// the dialer left it.
void StoreClearTextLogin(const std::filesystem::path& hivePath) {
  auto hive = OpenSqliteRegistryHive(hivePath);
  ASSERT_NE(hive, nullptr);
  // Written straight to the hive, past StartupSettings and the protector, which is what leaves the
  // value in the clear.
  hive->SetValue(kRoot + "userpref.ini\\Login", "Password", RegValue::String(kLoginPassword));
  hive->SetValue(kRoot + "userpref.ini\\Login", "SavePassword", RegValue::String("1"));
}

// Saves both passwords the ways the dialer keeps them: the user's saved
// login (an older clear-text value is rewritten, or removed when the user no
// longer saves it), and the dial parameters of the two RAS entries.
void StoreSecrets(RegistryHive& hive, ProtectedData& protector, bool savePassword = true) {
  StartupSettings records(hive, protector);
  // Load comes before the assignments, so that the test's values replace whatever the hive held
  // and are what gets saved.
  records.Load();
  records.prefs.userName = "alice";
  records.prefs.password = kLoginPassword;
  // Governs the login password and, as the hive test expects after reloading, the SIM's PIN too.
  // The VPN password has its own flag, which stays on in every case.
  records.prefs.savePassword = savePassword;
  records.prefs.simPin = kSimPin;
  records.prefs.vpnUserName = "vpn-alice";
  records.prefs.vpnPassword = kVpnPassword;
  records.prefs.vpnSavePassword = true;
  records.prefs.SaveUserPreferences();

  EmulatorConfig config;
  ManualScheduler scheduler;
  // Works on the same hive and protector as the preferences above, so the entries' passwords land
  // in the same file and fall under the same search.
  EmulatedRemoteAccess remote(config, hive, protector, scheduler);
  for (auto [entry, user, password] : {std::tuple{kDialEntryName, "alice", kLoginPassword},
                                       std::tuple{kVpnEntryName, "vpn-alice", kVpnPassword}}) {
    RasEntry e;
    e.deviceType = "modem";
    // Taken from the emulator's own first line, so the entry names a device that its configuration
    // has.
    e.deviceName = config.lines.front().name;
    e.localPhoneNumber = "5550100";
    // The entry is set up before its dial parameters, as those belong to an entry. 0 is success. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(remote.SetEntryProperties(entry, e, kRasEntrySize, {}), 0u) << entry;
    RasDialParams p;
    p.entryName = entry;
    p.userName = user;
    p.password = password;
    ASSERT_EQ(remote.SetDialParams(p, true), 0u) << entry;
  }
}

void ExpectNoSecretsInFolder(const std::filesystem::path& folder, const std::string& when) {
  int files = 0;
  // Takes in whatever lies beside the hive, such as a database journal, and not just the main
  // file. The iterator does not descend into subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(entry.path(), bytes));
    ExpectNoSecrets(bytes, entry.path().filename().string() + " " + when);
    ++files;
  }
  // An empty folder would pass the search without anything having been read.
  EXPECT_GE(files, 1);
}

TEST(Secrets, PasswordsAreNotInTheHiveFilesBytes) {
  struct Case {
    const char* what;
    bool olderClearText;  // an earlier version left the login in the clear
    bool savePassword;
  } cases[] = {
      {"new device", false, true},
      {"clear-text login rewritten", true, true},
      {"clear-text login no longer saved", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    corvane::testing::TempDir dir;
    const auto device = dir / "device";
    const auto hivePath = device / "registry.hive";
    std::filesystem::create_directories(device);
    // The keys are kept beside the device folder, not in it, so the folder search covers only what
    // the hive leaves there.
    SodiumProtectedData protector(dir / "keys");
    if (c.olderClearText) StoreClearTextLogin(hivePath);
    {
      // The block ends the hive's life before the "(closed)" search, and the hive is then opened
      // afresh for reading back.
      auto hive = OpenSqliteRegistryHive(hivePath);
      ASSERT_NE(hive, nullptr);
      StoreSecrets(*hive, protector, c.savePassword);
      // The older value stays in the main file until the journal is folded
      // back at the session's end; new secrets are never there in the clear.
      if (!c.olderClearText) ExpectNoSecretsInFolder(device, "(open)");
    }
    ExpectNoSecretsInFolder(device, "(closed)");

    // The protected forms are there and give the passwords back.
    auto hive = OpenSqliteRegistryHive(hivePath);
    // New objects on the reopened hive: what they return has come from the file, not from memory
    // left over from saving.
    StartupSettings records(*hive, protector);
    records.Load();
    // In the third case the older clear-text login was planted and saving is off, so both the
    // password and the PIN must come back empty.
    EXPECT_EQ(records.prefs.password, c.savePassword ? kLoginPassword : "");
    EXPECT_EQ(records.prefs.simPin, c.savePassword ? kSimPin : "");
    EmulatorConfig config;
    ManualScheduler scheduler;
    EmulatedRemoteAccess remote(config, *hive, protector, scheduler);
    // Dial parameters do not follow the savePassword flag: both entries must still report a
    // password in the third case.
    for (const char* entry : {kDialEntryName, kVpnEntryName}) {
      RasDialParams p;
      bool hasPassword = false;
      EXPECT_EQ(remote.GetDialParams(entry, p, hasPassword), 0u) << entry;
      EXPECT_TRUE(hasPassword) << entry;
    }
  }
}

// A whole call with its tunnel, then a refused login: no diagnostic line,
// message or window text carries a password.
TEST(Secrets, DiagnosticLinesAndTextsOfACallCarryNoPassword) {
  using connection_testing::ConnectionWorld;
  EmulatorConfig config = connection_testing::DefaultEmulatorConfig();
  // The map has to exist, though empty, because each round below clears and refills it through
  // accounts.
  config.accounts = std::map<std::string, std::string>{};
  ConnectionWorld w(config);
  w.user.password = kLoginPassword;
  w.user.vpnPassword = kVpnPassword;
  w.policy.vpnEnabled = true;
  w.macros.SetMacro("<UserPassword>", kLoginPassword);
  w.macros.SetMacro("<VpnPassword>", kVpnPassword);

  RecordingConnectionWindow window;
  ManualWindowTimers timers;
  QueuedMessagePort port;
  auto advance = [&](std::uint64_t ms) {
    // The first pass has step 0 and only handles what is already due or posted; advance(6000) thus
    // makes 61 passes, 60 of them moving time by 100 ms. Messages are delivered after the
    // scheduler and again after the timers, so that what either posts is handled within the same
    // step.
    for (std::uint64_t t = 0; t <= ms; t += 100) {
      const std::uint64_t step = t == 0 ? 0 : 100;
      w.clock.Advance(step);
      w.scheduler.Advance(step);
      port.DeliverPosted();
      timers.Advance(step);
      port.DeliverPosted();
    }
  };
  std::string seen;
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted login" : "refused login");
    // Without an entry in the list no login is accepted, which is how the second round gets its
    // refusal.
    w.emulatorConfig.accounts->clear();
    if (accepted) {
      (*w.emulatorConfig.accounts)["pre.auth/alice@example.net.suf"] = kLoginPassword;
      (*w.emulatorConfig.accounts)["alice"] = kVpnPassword;  // the tunnel's login
    }
    std::vector<const PopRecord*> pops = {&w.ProviderPop()};
    // Drops the previous round's texts, and its onEnd handler, which refers to a controller that
    // no longer exists.
    window = RecordingConnectionWindow();
    auto controller = std::make_unique<ConnectionController>(w.context, window, timers, port, "9, 555 1234", pops);
    window.onEnd = [&](int) { controller->OnWindowDestroyed(); };
    controller->OnInitDialog();
    advance(6000);
    if (accepted) {
      // Proves that the accepted round got all the way through login; a call that stopped early
      // would have little to leak.
      EXPECT_EQ(controller->CallState(), ConnectionController::kConnected);
    }
    controller->OnCancel();
    // Gathered after OnCancel, so that lines and texts written while hanging up are searched too.
    for (const auto& line : w.diagnostics.lines) seen += line + "\n";
    for (const auto& text : window.statusTexts) seen += text + "\n";
    for (const auto& text : window.mainTexts) seen += text + "\n";
    for (const auto& text : w.messages.Texts()) seen += text + "\n";
  }
  ASSERT_FALSE(w.diagnostics.lines.empty());
  ExpectNoSecrets(seen, "the call's lines and texts");
}

std::string RunCtl(const std::filesystem::path& root, const std::filesystem::path& config, const char* args) {
  // The two variables are set for this one command only, and stderr is joined to stdout so that
  // error messages are searched as well.
  std::string command = "CORVANE_ROOT='" + root.string() + "' XDG_CONFIG_HOME='" + config.string() + "' '" +
                        CORVANE_CTL_PATH + "' " + args + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

TEST(Secrets, CtlSettingsShowsWhetherAPasswordIsSetNeverWhichOne) {
  corvane::testing::TempDir dir;
  const auto config = dir / "config";
  DeviceRoot root(dir / "device");
  std::filesystem::create_directories(root.Root());
  {
    // The keys go under the folder that RunCtl passes as XDG_CONFIG_HOME. The block closes the
    // hive before the separate corvane-ctl process reads it.
    SodiumProtectedData protector(config / "corvane");
    auto hive = OpenSqliteRegistryHive(root.HivePath());
    ASSERT_NE(hive, nullptr);
    StoreSecrets(*hive, protector);
    // Values the dialer does not read are listed by name alone.
    hive->SetValue(kRoot + "userpref.ini\\VPN", "Password", RegValue::String(kVpnPassword));
    hive->SetValue(kRoot + "userpref.ini\\Login", "OldPassword", RegValue::String(kLoginPassword));
  }
  for (const char* args : {"settings", "settings --json"}) {
    std::string out = RunCtl(root.Root(), config, args);
    // Shows that the tool did report a stored password; empty output or an error message fails
    // here instead of passing the search below.
    EXPECT_NE(out.find("(set)"), std::string::npos) << args << ":\n" << out;
    ExpectNoSecrets(out, std::string("corvane-ctl ") + args);
  }
}

std::string ReadProcFile(const std::filesystem::path& path) {
  // Files in /proc report a size of 0, so the content is read until it ends. A process that has
  // gone meanwhile gives "". The zero bytes between arguments are kept.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits (bounded) until `fifo` can be opened for reading and gives a line.
bool AwaitLine(const std::filesystem::path& fifo) {
  // With O_NONBLOCK the open returns at once even when nobody has the FIFO open for writing; a
  // blocking open would hang the test if the program never started.
  int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  // Waits at most 10 seconds. POLLIN is checked because poll also wakes for a hang-up or an error,
  // with nothing to read.
  bool ok = ::poll(&p, 1, 10000) == 1 && (p.revents & POLLIN);
  char c;
  ok = ok && ::read(fd, &c, 1) == 1;
  ::close(fd);
  return ok;
}

// An event action whose command line expands both passwords starts the agent;
// while that process runs, no command line of the machine holds them, and
// the agent's own environment does (so the test looks at the right process).
TEST(Secrets, NoCommandLineHoldsAPasswordWhileAnActionRuns) {
  corvane::testing::TempDir dir;
  const auto ready = dir / "ready";
  const auto gate = dir / "gate";
  // The two FIFOs hold the program still: it reports on `ready` once it runs, then blocks on
  // `gate` until the test has looked through /proc. Both must exist before the launch, or the
  // shell's redirection to `ready` would create an ordinary file.
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const auto program = dir.Write("Flowmark.exe", "#!/bin/sh\necho up > \"$HARDENING_READY\"\nread line < \"$HARDENING_GATE\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  ::setenv("HARDENING_READY", ready.c_str(), 1);
  ::setenv("HARDENING_GATE", gate.c_str(), 1);

  SettingsProfile profile;
  auto hive = MakeMemoryRegistryHive();
  CustomerProfile customer(*hive, profile);
  MacroTable macros;
  macros.InitMacroTable(customer);
  macros.SetMacro("<UserPassword>", kLoginPassword);
  macros.SetMacro("<VpnPassword>", kVpnPassword);
  EventActionTable table;
  auto action = std::make_unique<EventAction>();
  // The number must match the list the action is put in and the event that is run, 4 in all three
  // places.
  action->eventNumber = 4;
  action->commandLine = "Flowmark.exe -u alice -w <UserPassword> -x <VpnPassword>";
  table.List(4)->Append(std::move(action));
  TextArena arena;
  PopRecord pop(PopFields{.POP = "P", .fromPhonebook = 1}, arena);
  PosixProcessLauncher launcher;
  CountingWaitCursor cursor;
  RunEventActions(table, 4, &pop, ActionLaunchServices{macros, launcher, cursor, program});
  ASSERT_TRUE(AwaitLine(ready)) << "the action's program did not start";

  int processes = 0;
  bool agentSeen = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only names made of digits are processes: "4242" is examined, "self" and "meminfo" are
    // skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = ReadProcFile(entry.path() / "cmdline");
    ++processes;
    ExpectNoSecrets(cmdline, "/proc/" + name + "/cmdline");
    // The program is a shell script, so its path appears as an argument of the interpreter's
    // command line, and that identifies the process.
    if (cmdline.find(program.string()) != std::string::npos) {
      std::string environ = ReadProcFile(entry.path() / "environ");
      agentSeen = agentSeen || environ.find(kLoginPassword) != std::string::npos;
    }
  }
  EXPECT_GT(processes, 1);
  EXPECT_TRUE(agentSeen) << "no running agent with the expanded arguments was found";

  // Opening for writing blocks until the script opens its end for reading. The line written then
  // ends its `read` and lets it exit, so this has to come after the search.
  int fd = ::open(gate.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  (void)!::write(fd, "go\n", 3);
  ::close(fd);
  ::unsetenv("HARDENING_READY");
  ::unsetenv("HARDENING_GATE");
}

TEST(Secrets, TheOutsideRequestSocketRefusesAnotherUser) {
  // Fails rather than skips, so that a run without root cannot look as if the check had been made.
  if (::geteuid() != 0) GTEST_FAIL() << "needs root to act as another user (make test runs as root)";
  // Must come before any socket path is worked out, since it redirects XDG_RUNTIME_DIR to the
  // test's own folder.
  RuntimeFolder runtime;
  std::string error;
  ASSERT_TRUE(EnsureWindowRuntimeFolder(&error)) << error;
  const auto path = WindowSocketPath(4242);
  ScopedFd listener(ListenOnLocalSocket(path, &error));
  ASSERT_GE(listener.get(), 0) << error;

  // The folder and the socket are closed to everyone else.
  EXPECT_EQ(RunAsUser(kNobodyUid, kNobodyGid, [&] {
              LocalConnectResult result;
              ScopedFd fd(ConnectToLocalSocket(path, result));
              // 0 is returned only for an explicit refusal. RunAsUser's own codes, 100 and 200,
              // fail the comparison as well, so a child that never became the other user does not
              // count as refused.
              return fd.get() < 0 && result == LocalConnectResult::Refused ? 0 : 1;
            }),
            0);

  // Opened up by mistake, the socket still serves no other user.
  ASSERT_EQ(::chmod(WindowRuntimeFolder().c_str(), 0711), 0);
  // On Linux, connecting needs write permission on the socket and search permission on its folder.
  // With both granted, the refusal can only come from the check made when the request is served.
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  // Started without waiting, because this process has to accept and serve the connection while the
  // child sends. The child's 1 means that its message was delivered.
  pid_t child = StartAsUser(kNobodyUid, kNobodyGid, [] {
    WindowMessage message{kUserMessageBase + 1, 7, 9};
    return SendOutsideRequest(4242, message) == OutsideRequestResult::Delivered ? 1 : 0;
  });
  pollfd p{listener.get(), POLLIN, 0};
  // Bounds the wait to 10 seconds; accept alone would block for good if the child never connected.
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  ScopedFd connection(::accept(listener.get(), nullptr, nullptr));
  ASSERT_GE(connection.get(), 0);
  bool delivered = false;
  EXPECT_EQ(ServeOutsideRequest(connection.get(),
                                [&](const WindowMessage&) {
                                  delivered = true;
                                  return 1;
                                }),
            OutsideRequestResult::Refused);
  // The result alone would not show whether the handler had run before the refusal.
  EXPECT_FALSE(delivered);
  ::close(connection.release());
  // The connection is closed first, so a child still waiting for an answer sees it end. Exit codes
  // 100 and 200 fail here too.
  EXPECT_EQ(WaitForExitCode(child), 0);
}

}  // namespace
}  // namespace corvane
