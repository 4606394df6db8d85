/*
 * Opens the main form's dialogs for real and turns what the user did into plain return values. A
 * call builds its dialog on the stack from the references kept here, blocks until the dialog
 * closes, and copies the results out before the dialog is destroyed at the end of the call. No
 * dialog state is kept between calls; what lasts goes into the preferences or the bookmark stores.
 */
#include "ui/QtMainFormDialogs.h"

#include "connection/ConnectionContext.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "ui/CAddBookmarkDlg.h"
#include "ui/CBookmarksDlg.h"
#include "ui/CConnectOptDlg.h"
#include "ui/CConnectionStatusDlg.h"
#include "ui/CDeviceSelectDlg.h"
#include "ui/CDialPropertiesDlg.h"

namespace corvane {

// Keeps references only, so the seven objects must outlive this one. Members of the connection
// context are read at each call, so a later change to them reaches the next dialog.
QtMainFormDialogs::QtMainFormDialogs(ConnectionContext& connection, UserPreferences& preferences,
                                     LineDeviceList& devices, BookmarkStore& bookmarks, const Phonebook& phonebook,
                                     const DeviceRoot& root, Beeper& beeper)
    : connection_(connection),
      preferences_(preferences),
      devices_(devices),
      bookmarks_(bookmarks),
      phonebook_(phonebook),
      root_(root),
      beeper_(beeper) {}

QtMainFormDialogs::~QtMainFormDialogs() = default;

bool QtMainFormDialogs::RunUserInfo(QWidget* parent, int startPage, bool validate) {
  CConnectOptDlg sheet(CConnectOptDlg::kUserInfoCaptionString, parent, startPage, validate, connection_.customer,
                       connection_.policy, preferences_, connection_.messages, &devices_);
  if (sheet.exec() != QDialog::Accepted) return false;
  // Reached only after OK; any other way of closing the sheet returns false above and skips this
  // store.
  sheet.StoreInto(preferences_);
  return true;
}

std::optional<DeviceChoice> QtMainFormDialogs::RunDeviceSelect(QWidget* parent, const std::string& deviceName) {
  // The dialog starts from deviceName. Nothing is stored here: the caller gets the choice, or
  // nullopt when the dialog was not accepted.
  CDeviceSelectDlg dialog(deviceName, devices_, connection_.telephony, connection_.remote, connection_.messages,
                          connection_.policy.networkEntry, parent, connection_.moduleInstance);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return DeviceChoice{dialog.ChosenName(), dialog.ChosenType()};
}

void QtMainFormDialogs::RunDialProperties(QWidget* parent, const PopRecord* pop) {
  CDialPropertiesDlg dialog(preferences_.location, phonebook_, pop, root_, connection_.messages, beeper_, parent);
  dialog.exec();
}

bool QtMainFormDialogs::RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                                            const std::vector<const PopRecord*>& pops) {
  // With no access point to dial, no dialog opens and the result is false.
  if (pops.empty()) return false;
  return CConnectionStatusDlg::RunModal(connection_, numberPart, pops, parent);
}

void QtMainFormDialogs::RunAddBookmark(QWidget* parent, const std::string& name, const std::string& dialString,
                                       const PopRecord& pop) {
  CAddBookmarkDlg dialog(name, dialString, pop, bookmarks_, connection_.messages, parent);
  dialog.exec();
}

BookmarksOutcome QtMainFormDialogs::RunBookmarks(QWidget* parent, BookmarkStore& workingCopy) {
  // Works on the caller's copy, not on bookmarks_, which RunAddBookmark hands to its dialog.
  // Keeping or dropping the edits is thus left to the caller.
  CBookmarksDlg dialog(workingCopy, connection_.messages, parent);
  BookmarksOutcome outcome;
  outcome.ok = dialog.exec() == QDialog::Accepted;
  // The remaining fields are filled in however the dialog was closed, so a caller has to look at
  // ok before it acts on them.
  outcome.changed = dialog.Changed();
  outcome.popId = dialog.PopId();
  outcome.dialString = dialog.DialString();
  return outcome;
}

}  // namespace corvane
