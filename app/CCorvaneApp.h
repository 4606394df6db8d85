#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "app/AppServices.h"
#include "app/CMainFrame.h"
#include "actions/MacroTable.h"
#include "devices/LineDevice.h"
#include "phonebook/Phonebook.h"
#include "platform/window/CommandTarget.h"
#include "settings/BookmarkStore.h"
#include "settings/StartupSettings.h"

namespace corvane {

class CCorvaneDoc;

// The dialer's application object. It owns every record that lives for the
// whole run, in this declaration order, so that destroying it (also by the
// runtime's exit processing after a plain exit) destroys them in reverse:
// the line devices, the macro table, the three settings records (the user
// preferences, the connection policy, the customer profile), the bookmark
// store (which then writes unsaved changes) and the phonebook.
//
// The program has one global instance, constructed before main; it gets its
// services with Attach before InitInstance.
class CCorvaneApp : public CommandTarget {
 public:
  static constexpr const char* kDisplayName = "NomraConnect PDA";

  CCorvaneApp();
  virtual ~CCorvaneApp();
  CCorvaneApp(const CCorvaneApp&) = delete;
  CCorvaneApp& operator=(const CCorvaneApp&) = delete;

  // Takes the services and constructs the records with their store and file
  // names ("config.ini", "raspref.ini", "userpref.ini", "bookmark.ini"; the
  // bookmarks are read at once).
  void Attach(AppServices services);

  // The start-up sequence; false ends the program without a window.
  virtual bool InitInstance();
  // The framework's exit work only: the frame and document still open are
  // destroyed. Returns the exit code (0).
  virtual int ExitInstance();
  // Writes the user preferences; only the main form's exit path calls it.
  void SavePreferences();
  // Ends the process through the runtime's exit with `status`, after
  // storing the main window's placement.
  void EndProcess(int status);
  // Stores where the main window is, for the next start (WindowPlacement.h).
  void SaveWindowPlacement();

  // The About and Options > Connection... commands; New and Open keep the framework's behaviour.
  bool OnCommand(int commandId) override;
  void OnAppAbout();
  // Options > Connection...: the user's redial and idle options.
  void OnConnectionOptions();

  // The frame's form view (the program's main form); without one the frame
  // is not created and InitInstance fails.
  void SetViewFactory(CMainFrame::ViewFactory factory) { viewFactory_ = std::move(factory); }

  Phonebook& GetPhonebook() { return phonebook_; }
  BookmarkStore& GetBookmarks() { return *bookmarks_; }
  CustomerProfile& GetCustomerProfile() { return settings_->customer; }
  UserPreferences& GetUserPreferences() { return settings_->prefs; }
  MacroTable& GetMacroTable() { return macroTable_; }
  RasPreferences& GetRasPreferences() { return settings_->policy; }
  LineDeviceList& GetLineDevices() { return lineDevices_; }

  const AppServices& Services() const { return services_; }
  SettingsProfile& Profile() { return settings_->profile; }
  CMainFrame* GetMainWnd() const { return frame_.data(); }
  CCorvaneDoc* GetDocument() const { return document_.get(); }

 private:
  bool CreateDocumentAndFrame();
  void Step(const char* step);

  AppServices services_;
  CMainFrame::ViewFactory viewFactory_;

  // The records, in the documented order.
  Phonebook phonebook_;
  std::optional<BookmarkStore> bookmarks_;
  std::optional<StartupSettings> settings_;
  MacroTable macroTable_;
  LineDeviceList lineDevices_;

  std::unique_ptr<CCorvaneDoc> document_;
  QPointer<CMainFrame> frame_;
  bool ending_ = false;
};

// The application object of the process (the one most recently constructed
// and not yet destroyed), as the framework's accessor gives it.
CCorvaneApp* AfxGetCorvaneApp();

}  // namespace corvane
