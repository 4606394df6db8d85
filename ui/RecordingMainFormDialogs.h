/*
 * Stands in for the main form's dialogs in tests. A call first records its arguments, then runs
 * the test's hook if that dialog has one and it is set, and last returns a preset result if the
 * dialog has one. Tests set the results and hooks before the call and read the recorded lists
 * afterwards. Presets are not used up: the same answer is given until the test changes it.
 */
#pragma once

// Test support: the main form's dialogs as a recorder that answers from
// preset results, so that nothing modal runs in a test.

#include <functional>
#include <string>
#include <vector>

#include "dialogs/RecordingMainFormWindow.h"
#include "phonebook/PopRecord.h"
#include "settings/UserPreferences.h"
#include "ui/MainFormDialogs.h"

namespace corvane {

class RecordingMainFormDialogs final : public MainFormDialogs {
 public:
  explicit RecordingMainFormDialogs(UserPreferences* preferences = nullptr) : preferences(preferences) {}

  struct UserInfoCall {
    int startPage;
    bool validate;
  };
  struct ConnectionCall {
    std::string numberPart;
    std::vector<std::string> pops;  // POP values, in the order handed over
  };
  struct AddBookmarkCall {
    std::string name;
    std::string dialString;
    std::string pop;
  };

  bool RunUserInfo(QWidget*, int startPage, bool validate) override {
    // Recorded before the result is looked at, so a cancelled sheet counts as a call too.
    userInfoCalls.push_back({startPage, validate});
    if (!userInfoResult) return false;
    // Without preferences an OK is still reported, but nothing is stored.
    if (preferences) StoreUserInfo(*preferences, *userInfoResult, startPage);
    return true;
  }
  std::optional<DeviceChoice> RunDeviceSelect(QWidget*, const std::string& deviceName) override {
    deviceCalls.push_back(deviceName);
    return deviceResult;
  }
  void RunDialProperties(QWidget*, const PopRecord* pop) override {
    dialPropertiesCalls.push_back(pop);
    if (onDialProperties) onDialProperties();
  }
  bool RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                           const std::vector<const PopRecord*>& pops) override {
    ConnectionCall call{numberPart, {}};
    // The POP values are copied into strings, so the record stays readable after the access points
    // are gone.
    for (const PopRecord* pop : pops) call.pops.emplace_back(pop->POP());
    connectionCalls.push_back(call);
    // The call is already in connectionCalls, so the hook can inspect it, and it can act on the
    // parent window as if the dialog were open.
    if (onConnection) onConnection(parent);
    return connectionEndsProgram;
  }
  void RunAddBookmark(QWidget*, const std::string& name, const std::string& dialString,
                      const PopRecord& pop) override {
    addBookmarkCalls.push_back({name, dialString, std::string(pop.POP())});
  }
  BookmarksOutcome RunBookmarks(QWidget*, BookmarkStore& workingCopy) override {
    ++bookmarksCalls;
    // The hook may edit the working copy in the user's place; the caller sees those edits when
    // this returns.
    if (onBookmarks) onBookmarks(workingCopy);
    return bookmarksResult;
  }

  // Not owned; when set, it must outlive the calls to RunUserInfo.
  UserPreferences* preferences;                   // where the sheet's OK stores
  std::optional<UserInfoValues> userInfoResult;  // nullopt: Cancel
  // Left unset, it answers as a cancelled dialog does.
  std::optional<DeviceChoice> deviceResult;
  bool connectionEndsProgram = false;
  BookmarksOutcome bookmarksResult;
  std::function<void()> onDialProperties;
  std::function<void(QWidget* parent)> onConnection;
  std::function<void(BookmarkStore&)> onBookmarks;

  std::vector<UserInfoCall> userInfoCalls;
  std::vector<std::string> deviceCalls;
  // The pointers as handed over, null included; compare them freely, but follow them only while
  // their records live.
  std::vector<const PopRecord*> dialPropertiesCalls;
  std::vector<ConnectionCall> connectionCalls;
  std::vector<AddBookmarkCall> addBookmarkCalls;
  int bookmarksCalls = 0;
};

}  // namespace corvane
