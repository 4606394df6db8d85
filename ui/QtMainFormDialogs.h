#pragma once

#include <functional>

#include "ui/MainFormDialogs.h"

namespace corvane {

class Beeper;
class DeviceRoot;
class MessageBoxService;
class Phonebook;
class UserPreferences;
struct ConnectionContext;

// The main form's dialogs as the program runs them: each one built over the
// application's records, run modally and destroyed.
//
// The User Info sheet, the Device Selection dialog and the two bookmark
// dialogs are run through the hooks below; a hook that is not set answers
// Cancel (and, for the bookmarks, nothing chosen).
class QtMainFormDialogs final : public MainFormDialogs {
 public:
  QtMainFormDialogs(ConnectionContext& connection, UserPreferences& preferences, const Phonebook& phonebook,
                    const DeviceRoot& root, MessageBoxService& messages, Beeper& beeper);
  ~QtMainFormDialogs() override;

  bool RunUserInfo(QWidget* parent, int startPage, bool validate) override;
  std::optional<DeviceChoice> RunDeviceSelect(QWidget* parent, const std::string& deviceName) override;
  void RunDialProperties(QWidget* parent, const PopRecord* pop) override;
  bool RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                           const std::vector<const PopRecord*>& pops) override;
  void RunAddBookmark(QWidget* parent, const std::string& name, const std::string& dialString,
                      const PopRecord& pop) override;
  BookmarksOutcome RunBookmarks(QWidget* parent, BookmarkStore& workingCopy) override;

  std::function<bool(QWidget* parent, int startPage, bool validate)> userInfoHook;
  std::function<std::optional<DeviceChoice>(QWidget* parent, const std::string& deviceName)> deviceSelectHook;
  std::function<void(QWidget* parent, const std::string& name, const std::string& dialString,
                     const PopRecord& pop)>
      addBookmarkHook;
  std::function<BookmarksOutcome(QWidget* parent, BookmarkStore& workingCopy)> bookmarksHook;

 private:
  ConnectionContext& connection_;
  UserPreferences& preferences_;
  const Phonebook& phonebook_;
  const DeviceRoot& root_;
  MessageBoxService& messages_;
  Beeper& beeper_;
};

}  // namespace corvane
