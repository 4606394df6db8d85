// corvane: the dial-up roaming client.
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/PosixProcessLauncher.h"
#include "app/CCorvaneApp.h"
#include "app/CMainFrame.h"
#include "app/DialerInstance.h"
#include "app/EndingSignalNotifier.h"
#include "app/ProvisioningAdvice.h"
#include "connection/CallLog.h"
#include "connection/ConnectionContext.h"
#include "mobile/MobilePlanBook.h"
#include "platform/qt/QtBeeper.h"
#include "platform/system/Clock.h"
#include "platform/system/CoreDumps.h"
#include "platform/system/DiagnosticSink.h"
#include "platform/system/TextFormat.h"
#include "platform/window/ResourceIds.h"
#include "ui/CConnectionStatusDlg.h"
#include "ui/CCorvaneView.h"
#include "ui/CPopListCtrl.h"
#include "ui/ConnectionTrayIcon.h"
#include "ui/QtMainFormDialogs.h"
#include "platform/qt/AutomationServer.h"
#include "platform/qt/DialerTranslations.h"
#include "platform/qt/QtLineConfigEditor.h"
#include "platform/qt/QtMessageBoxService.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtWaitCursor.h"
#include "platform/registry/SqliteRegistryHive.h"
#include "platform/remote/backend/RemoteBackend.h"
#include "settings/PhonebookUpdateState.h"
#include "update/BackgroundUpdate.h"
#include "update/BundleSwap.h"

// The one application object: constructed before main, destroyed by the
// runtime's exit processing, on every path that ends the process normally.
corvane::CCorvaneApp theApp;

namespace {

// CORVANE_FIRST_WINDOW set: the start-up is being measured. The end of each
// step is noted on the steady clock (CLOCK_MONOTONIC, shared with the
// measuring process). Once the event loop has taken the first window's own
// events, the notes go to standard output as "STEP NANOSECONDS" lines, the
// last one "first-window", and the program ends at once without any exit
// work; with the value "stop" it stops itself instead, so that its measurer
// can read its memory before ending it. With "settled" it goes on until the
// access-point list has completed its order (it does after its first paint),
// notes "settled" and stops itself.
class StartupSteps {
 public:
  StartupSteps() : mode_(std::getenv("CORVANE_FIRST_WINDOW")) { Note("main"); }
  bool Measuring() const { return mode_ != nullptr; }
  void Note(const char* step) {
    if (Measuring()) notes_.emplace_back(step, std::chrono::steady_clock::now().time_since_epoch().count());
  }
  void FirstWindow(QObject& context) {
    Note("first-window");
    if (std::strcmp(mode_, "settled") == 0) {
      Settle(context);
      return;
    }
    Finish();
  }

 private:
  // Looks again after each pass of the event loop until no list waits for
  // its order.
  void Settle(QObject& context) {
    bool pending = false;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (auto* list = qobject_cast<corvane::CPopListCtrl*>(widget)) pending = pending || list->Model().OrderPending();
    }
    if (!pending) {
      Note("settled");
      Finish();
    }
    QTimer::singleShot(0, &context, [this, &context] { Settle(context); });
  }

  [[noreturn]] void Finish() {
    std::string text;
    for (const auto& [step, ns] : notes_) text += std::string(step) + " " + std::to_string(ns) + "\n";
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (std::strcmp(mode_, "stop") == 0 || std::strcmp(mode_, "settled") == 0) ::raise(SIGSTOP);
    ::_exit(0);
  }

  const char* mode_;
  std::vector<std::pair<const char*, long long>> notes_;
};

constexpr const char kUsage[] =
    "usage: corvane [--help | --version]\n"
    "\n"
    "The dial-up roaming client: its window finds a provider's access points by\n"
    "country, state and city or by area code, and dials them. It works on the\n"
    "device root CORVANE_ROOT, else $XDG_DATA_HOME/corvane/device.\n"
    "\n"
    "It needs a display: DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM (offscreen\n"
    "for automation without one).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The dialer's own command line, read before the toolkit's: --help and
// --version print and end the program, and without a display to open it ends
// with one line instead of the toolkit's abort. nullopt: the program goes on
// (every other argument is the toolkit's, as before).
std::optional<int> EarlyCommandLine(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("corvane %s\n", CORVANE_VERSION);
    return 0;
  }
  bool platformArgument = false;
  for (int i = 1; i < argc; ++i) platformArgument = platformArgument || std::strcmp(argv[i], "-platform") == 0;
  if (!platformArgument && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fputs("corvane: no display: none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set\n", stderr);
    return 1;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  if (std::optional<int> status = EarlyCommandLine(argc, argv)) return *status;
  StartupSteps steps;
  // The user's passwords are held in the clear during a call: no core file
  // of the dialer may carry them.
  DisableCoreDumps();
  QApplication qtApp(argc, argv);
  // The user's language, before any text is made.
  InstallTranslations(qtApp, TranslationLanguagesFromEnvironment(), TranslationsFolder());
  steps.Note("toolkit");

  DeviceRoot root = DeviceRoot::FromEnvironment();
  // Nothing is created on a device that is not provisioned: a root, hive or
  // lock left there would make provisioning refuse the device.
  if (!root.IsProvisioned()) {
    const std::string message = UnprovisionedDeviceMessage(root);
    std::fprintf(stderr, "corvane: %s\n", message.c_str());
    AutomationServer* automation = AutomationServer::StartIfRequested();
    QtMessageBoxService boxes;
    boxes.Show(message);
    delete automation;
    return 1;
  }
  // One dialer per device: a later start brings the running one forward
  // and ends, before it serves automation or touches the device.
  std::unique_ptr<DialerInstance> instance;
  std::string instanceNote;
  switch (DialerInstance::ClaimDevice(root, instance, instanceNote)) {
    case DialerInstance::Claim::First:
      instance->Serve([] { BringForward(WindowToBringForward(theApp.GetMainWnd())); });
      break;
    case DialerInstance::Claim::Forwarded:
      return 0;
    case DialerInstance::Claim::NoAnswer:
      std::fprintf(stderr, "corvane: %s\n", instanceNote.c_str());
      return 1;
    case DialerInstance::Claim::Unavailable:
      std::fprintf(stderr, "corvane: another dialer of this device cannot be found (%s)\n", instanceNote.c_str());
      break;
  }
  if (!root.EnsureExists()) {
    std::fprintf(stderr, "corvane: cannot create the device root %s\n", root.Root().c_str());
    return 1;
  }
  std::unique_ptr<RegistryHive> hive = OpenSqliteRegistryHive(root.HivePath());
  if (!hive) {
    std::fprintf(stderr, "corvane: cannot open the registry hive %s\n", root.HivePath().c_str());
    return 1;
  }
  // Before anything is loaded: a phonebook update staged while a dialer ran
  // goes in now, unless another dialer runs. The lock is held for the run,
  // so that no update replaces files this run reads.
  std::optional<std::string> swappedVersion;
  std::string swapNote;
  std::unique_ptr<FileLock> dialerRun = EnterDialerRun(root, swappedVersion, swapNote);
  if (!swapNote.empty()) DefaultDiagnostics().Line("phonebook update: " + swapNote);
  if (swappedVersion) {
    SettingsProfile profile;
    PhonebookUpdateState state(*hive, profile);
    state.Load();
    state.lastVersion = *swappedVersion;
    state.Save();
    DefaultDiagnostics().Line("phonebook update: version " + *swappedVersion + " put in place");
  }
  SodiumProtectedData protector(SodiumProtectedData::DefaultKeyDir());
  QtScheduler scheduler;
  // The emulated handheld, or the machine's serial lines and pppd, as the
  // device's \Windows\device.ini chooses.
  RemoteBackend handheld(root, *hive, protector, scheduler);
  // The device's own configuration dialog of a line device.
  QtLineConfigEditor lineConfigEditor;
  handheld.SetEditor(&lineConfigEditor);
  // Until start-up sets the display name, boxes carry the program's name.
  QtMessageBoxService messages;
  QtWaitCursor waitCursor;
  AutomationServer* automation = AutomationServer::StartIfRequested();

  AppServices services;
  services.root = root;
  services.hive = hive.get();
  services.protector = &protector;
  services.telephony = &handheld.Telephony();
  services.messages = &messages;
  services.waitCursor = &waitCursor;
  services.emulated = handheld.Emulated() != nullptr;
  services.endProcess = [automation, &instance](int status) {
    delete automation;  // its socket goes with it
    if (instance) instance->Close();
    std::exit(status);
  };
  if (steps.Measuring()) services.startupStep = [&steps](const char* step) { steps.Note(step); };
  theApp.Attach(std::move(services));
  steps.Note("services");

  // What the main form and the calls it starts work with. These outlive the
  // view: ExitInstance destroys the frame before main returns, and an exit
  // through EndProcess never unwinds main.
  QtBeeper beeper;
  SystemClock clock;
  PosixProcessLauncher launcher;
  RasEntryRunState rasRun;
  // The plans the main form offers on a mobile line; a call finds the plan
  // of the access point it dials here.
  MobilePlanBook mobilePlans;
  std::unique_ptr<ConnectionContext> connection;
  std::unique_ptr<QtMainFormDialogs> dialogs;
  theApp.SetViewFactory([&](CCorvaneDoc&, QWidget* parent) -> QWidget* {
    CCorvaneApp& app = theApp;
    connection.reset(new ConnectionContext{*hive, handheld.RemoteAccess(), handheld.Telephony(), messages,
                                           app.GetCustomerProfile(), app.GetRasPreferences(),
                                           app.GetUserPreferences(), app.GetLineDevices(), rasRun,
                                           app.GetMacroTable(), launcher, waitCursor, clock,
                                           DefaultDiagnostics(), app.Services().root, &app.GetPhonebook()});
    connection->mobilePlans = &mobilePlans;
    // One background phonebook update per run at most, after a connected call.
    connection->onConnected = [&app, &clock, &hive, updateStarted = false]() mutable {
      if (updateStarted) return;
      updateStarted = StartPhonebookUpdateIfDue(app.Services().root, *hive,
                                                app.GetUserPreferences().autoUpdatePhonebook,
                                                app.GetCustomerProfile().pbUpdateFrequency, clock,
                                                DefaultCtlProgram())
                          .has_value();
    };
    // Every dial attempt goes to the device's call log.
    connection->onCallLogged = [log = CallLog(CallLog::DevicePath(app.Services().root))](const CallLogEntry& e) {
      if (!log.Append(e)) DefaultDiagnostics().Line("call log: cannot write " + log.Path().string());
    };
    if (ConnectionTrayIcon::Wanted()) {
      static ConnectionTrayIcon* tray = new ConnectionTrayIcon(qApp);
      connection->onCallState = [](int state) { tray->SetCallState(state); };
    }
    dialogs = std::make_unique<QtMainFormDialogs>(*connection, app.GetUserPreferences(), app.GetLineDevices(),
                                                  app.GetBookmarks(), app.GetPhonebook(), app.Services().root,
                                                  beeper);
    CorvaneViewContext context{app.GetPhonebook(), app.GetUserPreferences(), app.GetBookmarks(),
                               app.GetRasPreferences(), app.Services().root, messages, waitCursor, beeper, clock,
                               *dialogs, [&app] { app.SavePreferences(); },
                               [&app](int status) { app.EndProcess(status); }};
    context.devices = &app.GetLineDevices();
    context.mobilePlans = &mobilePlans;
    return new CCorvaneView(std::move(context), parent);
  });

  // SIGTERM, SIGINT and SIGHUP end the program as Options > Exit does (the
  // preferences saved), a call first: hung up as its Disconnect or Cancel
  // would, so that no link is left behind. The work runs on the event loop,
  // never in the handler.
  EndingSignalNotifier endingSignals([ending = false](int signal) mutable {
    if (ending) return;  // a later signal while the first one's end runs
    ending = true;
    DefaultDiagnostics().Line(Format("signal %d: the program ends", signal));
    CConnectionStatusDlg::EndCallsForProgramEnd();
    if (CMainFrame* frame = theApp.GetMainWnd(); frame && frame->RouteCommand(ID_APP_EXIT)) return;
    theApp.EndProcess(0);
  });

  int status = 0;
  if (theApp.InitInstance()) {
    if (steps.Measuring()) QTimer::singleShot(0, &qtApp, [&steps, &qtApp] { steps.FirstWindow(qtApp); });
    status = qtApp.exec();
  }
  // A start from here on is the device's next dialer.
  if (instance) instance->Close();
  const int exitCode = theApp.ExitInstance();
  delete automation;
  return status != 0 ? status : exitCode;
}
