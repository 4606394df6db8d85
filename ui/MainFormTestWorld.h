#pragma once

// Test support: the main form's device and records (dialogs/MainFormTestWorld.h)
// with the form itself over them, its dialogs a recorder.

#include <memory>

#include "dialogs/MainFormTestWorld.h"
#include "platform/window/Beeper.h"
#include "ui/CCorvaneView.h"
#include "ui/RecordingMainFormDialogs.h"

namespace corvane::testing {

struct MainFormWorld : MainFormRecords {
  CountingBeeper beeper;
  RecordingMainFormDialogs dialogs{&prefs};

  std::unique_ptr<CCorvaneView> MakeView() {
    CorvaneViewContext context{phonebook, prefs,        *bookmarks,    policy,     root,       messages,
                               waitCursor, beeper,      clock,         dialogs,    SavePreferences(),
                               EndProcess(), &timers,   &countryRules, pickerOrder};
    context.devices = &devices;
    context.mobilePlans = &mobilePlans;
    context.mobileDatabase = mobileDatabase;
    return std::make_unique<CCorvaneView>(std::move(context));
  }
};

}  // namespace corvane::testing
