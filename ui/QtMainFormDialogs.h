#pragma once

#include "devices/LineDevice.h"
#include "ui/MainFormDialogs.h"

namespace corvane {

class Beeper;
class DeviceRoot;
class Phonebook;
class UserPreferences;
struct ConnectionContext;

// The main form's dialogs as the program runs them: each one built over the
// application's records, run modally and destroyed. The messages, the
// customer profile, the connection policy and the platform services come
// from the call context.
class QtMainFormDialogs final : public MainFormDialogs {
 public:
  QtMainFormDialogs(ConnectionContext& connection, UserPreferences& preferences, LineDeviceList& devices,
                    BookmarkStore& bookmarks, const Phonebook& phonebook, const DeviceRoot& root, Beeper& beeper);
  ~QtMainFormDialogs() override;

  bool RunUserInfo(QWidget* parent, int startPage, bool validate) override;
  std::optional<DeviceChoice> RunDeviceSelect(QWidget* parent, const std::string& deviceName) override;
  void RunDialProperties(QWidget* parent, const PopRecord* pop) override;
  bool RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                           const std::vector<const PopRecord*>& pops) override;
  void RunAddBookmark(QWidget* parent, const std::string& name, const std::string& dialString,
                      const PopRecord& pop) override;
  BookmarksOutcome RunBookmarks(QWidget* parent, BookmarkStore& workingCopy) override;

 private:
  ConnectionContext& connection_;
  UserPreferences& preferences_;
  LineDeviceList& devices_;
  BookmarkStore& bookmarks_;
  const Phonebook& phonebook_;
  const DeviceRoot& root_;
  Beeper& beeper_;
};

}  // namespace corvane
