#include "ui/QtMainFormDialogs.h"

#include "connection/ConnectionContext.h"
#include "settings/UserPreferences.h"
#include "ui/CConnectionStatusDlg.h"
#include "ui/CDialPropertiesDlg.h"

namespace corvane {

QtMainFormDialogs::QtMainFormDialogs(ConnectionContext& connection, UserPreferences& preferences,
                                     const Phonebook& phonebook, const DeviceRoot& root,
                                     MessageBoxService& messages, Beeper& beeper)
    : connection_(connection),
      preferences_(preferences),
      phonebook_(phonebook),
      root_(root),
      messages_(messages),
      beeper_(beeper) {}

QtMainFormDialogs::~QtMainFormDialogs() = default;

bool QtMainFormDialogs::RunUserInfo(QWidget* parent, int startPage, bool validate) {
  if (!userInfoHook) return false;
  return userInfoHook(parent, startPage, validate);
}

std::optional<DeviceChoice> QtMainFormDialogs::RunDeviceSelect(QWidget* parent, const std::string& deviceName) {
  if (!deviceSelectHook) return std::nullopt;
  return deviceSelectHook(parent, deviceName);
}

void QtMainFormDialogs::RunDialProperties(QWidget* parent, const PopRecord* pop) {
  CDialPropertiesDlg dialog(preferences_.location, phonebook_, pop, root_, messages_, beeper_, parent);
  dialog.exec();
}

bool QtMainFormDialogs::RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                                            const std::vector<const PopRecord*>& pops) {
  if (pops.empty()) return false;
  return CConnectionStatusDlg::RunModal(connection_, numberPart, pops, parent);
}

void QtMainFormDialogs::RunAddBookmark(QWidget* parent, const std::string& name, const std::string& dialString,
                                       const PopRecord& pop) {
  if (addBookmarkHook) addBookmarkHook(parent, name, dialString, pop);
}

BookmarksOutcome QtMainFormDialogs::RunBookmarks(QWidget* parent, BookmarkStore& workingCopy) {
  if (!bookmarksHook) return {};
  return bookmarksHook(parent, workingCopy);
}

}  // namespace corvane
