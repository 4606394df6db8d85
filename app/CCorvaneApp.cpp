#include "app/CCorvaneApp.h"

#include <cstdlib>

#include "app/CAboutDlg.h"
#include "app/CCorvaneDoc.h"
#include "app/ProvisioningAdvice.h"
#include "app/WindowPlacement.h"
#include "devices/EnumerateLineDevices.h"
#include "dialogs/ConnectionOptionsModel.h"
#include "platform/window/ResourceIds.h"
#include "ui/CConnectionOptionsDlg.h"

namespace corvane {
namespace {
CCorvaneApp* g_app = nullptr;
}  // namespace

CCorvaneApp* AfxGetCorvaneApp() { return g_app; }

CCorvaneApp::CCorvaneApp() { g_app = this; }

CCorvaneApp::~CCorvaneApp() {
  // Windows go before the records they point into. After EndProcess the
  // runtime's exit processing destroys this object when the toolkit's own
  // statics may be gone already: the windows are then left to the process's end.
  if (!ending_) delete frame_.data();
  document_.reset();
  if (g_app == this) g_app = nullptr;
}

void CCorvaneApp::Attach(AppServices services) {
  services_ = std::move(services);
  RegistryHive& hive = *services_.hive;
  bookmarks_.emplace(services_.root.Map(kBookmarkFileName));
  settings_.emplace(hive, *services_.protector);
}

bool CCorvaneApp::InitInstance() {
  MessageBoxService& messages = *services_.messages;
  WaitCursor& cursor = *services_.waitCursor;

  cursor.Begin();
  // Start-up goes on with whatever was found, also with no device at all.
  EnumerateLineDevices(lineDevices_, *services_.telephony, messages);
  settings_->Load();
  Step("settings");
  messages.SetDisplayName(kDisplayName);
  // A sync can bring a missing phonebook only from the profile's address.
  PhonebookLoadMessages loadMessages(messages, services_.root, settings_->customer.phonebookUrls.empty());
  if (phonebook_.LoadPhonebook(services_.root, settings_->prefs.location.fromCountryCode, loadMessages) == 1)
    return false;  // the message has been shown
  Step("phonebook");
  macroTable_.InitMacroTable(settings_->customer);
  cursor.End();

  if (!CreateDocumentAndFrame()) return false;
  Step("frame");
  if (services_.hive) RestoreWindowPlacement(*services_.hive, *frame_);
  frame_->show();
  frame_->repaint();
  Step("shown");
  return true;
}

void CCorvaneApp::Step(const char* step) {
  if (services_.startupStep) services_.startupStep(step);
}

bool CCorvaneApp::CreateDocumentAndFrame() {
  // The single-document template: CCorvaneDoc, CMainFrame, the view. With no
  // command-line arguments: a new, empty document with its frame and view.
  auto document = std::make_unique<CCorvaneDoc>();
  if (!document->OnNewDocument()) return false;
  auto* frame = new CMainFrame(*this, *document, viewFactory_);
  if (frame->OnCreate() != 0) {
    delete frame;
    return false;
  }
  document_ = std::move(document);
  frame_ = frame;
  // Closing the frame destroys the document with it, as the framework does.
  QObject::connect(frame, &QObject::destroyed, [this] { document_.reset(); });
  return true;
}

int CCorvaneApp::ExitInstance() {
  delete frame_.data();
  document_.reset();
  return 0;
}

void CCorvaneApp::SavePreferences() { settings_->prefs.SaveUserPreferences(); }

void CCorvaneApp::SaveWindowPlacement() {
  if (frame_ && services_.hive) corvane::SaveWindowPlacement(*services_.hive, *frame_);
}

void CCorvaneApp::EndProcess(int status) {
  SaveWindowPlacement();
  ending_ = true;
  if (services_.endProcess) services_.endProcess(status);
  else std::exit(status);
}

bool CCorvaneApp::OnCommand(int commandId) {
  if (commandId == ID_OPTIONS_CONNECTION) {
    OnConnectionOptions();
    return true;
  }
  if (commandId != ID_APP_ABOUT) return false;
  OnAppAbout();
  return true;
}

void CCorvaneApp::OnConnectionOptions() {
  ConnectionOptionsModel model(settings_->customer, settings_->prefs);
  QPointer<CConnectionOptionsDlg> dialog = new CConnectionOptionsDlg(model, frame_.data());
  dialog->exec();
  delete dialog.data();
}

void CCorvaneApp::OnAppAbout() {
  // On the heap: should the frame go while the box runs, it takes the box with it.
  QPointer<CAboutDlg> about = new CAboutDlg(frame_.data(), services_.emulated);
  about->exec();
  delete about.data();
}

}  // namespace corvane
