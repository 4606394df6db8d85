#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/MainFormWindow.h"

class QWidget;

namespace corvane {

class BookmarkStore;
class PopRecord;

// The modal dialogs the main form opens, each run to its end on the GUI
// thread. The main form's model keeps the rules around them (when to open
// which, what to store afterwards); an implementation only builds, runs and
// reads the dialog. Tests give the form a recording fake, so that nothing
// modal runs.
class MainFormDialogs {
 public:
  virtual ~MainFormDialogs() = default;

  // The User Info sheet (caption string 118) on `startPage` (1: the tunnel
  // page, where the sheet has one), filled from the user's preferences. True
  // on OK, after the sheet's user name, domain, password, save-password flag
  // and NT domain, and its tunnel page's VPN user name, password and domain,
  // went into the preferences; false on Cancel, with nothing changed.
  virtual bool RunUserInfo(QWidget* parent, int startPage, bool validate) = 0;
  // The Device Selection dialog on the stored device name; the choice on OK.
  virtual std::optional<DeviceChoice> RunDeviceSelect(QWidget* parent, const std::string& deviceName) = 0;
  // The Dial Properties dialog for `pop` (may be null); it stores into the
  // dialing location itself on OK.
  virtual void RunDialProperties(QWidget* parent, const PopRecord* pop) = 0;
  // The Connection Status dialog for one call to `pops` (first to last) with
  // `numberPart` as the number. True when it ended asking that the program
  // end (the user disconnected a live connection).
  virtual bool RunConnectionStatus(QWidget* parent, const std::string& numberPart,
                                   const std::vector<const PopRecord*>& pops) = 0;
  // The Add Bookmark dialog; it adds to the application's store itself.
  virtual void RunAddBookmark(QWidget* parent, const std::string& name, const std::string& dialString,
                              const PopRecord& pop) = 0;
  // The Bookmarks dialog over `workingCopy`.
  virtual BookmarksOutcome RunBookmarks(QWidget* parent, BookmarkStore& workingCopy) = 0;
};

}  // namespace corvane
