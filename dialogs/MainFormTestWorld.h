#pragma once

// Test support: a small provisioned device (phonebook, location lists, dial
// rules) with the application's records loaded from it and the services the
// main form works with: manual timers and clock, recording message boxes and
// wait cursor. MainFormModelWorld adds the model over a recording form.

#include <memory>
#include <string>
#include <vector>

#include "dialing/CountryRuleTable.h"
#include "dialogs/MainFormModel.h"
#include "dialogs/RecordingMainFormWindow.h"
#include "mobile/MobilePlanBook.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PhonebookTestFiles.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ManualClock.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/ManualWindowTimers.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/WindowTimers.h"
#include "settings/BookmarkStore.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/SettingsStore.h"
#include "settings/StartupSettings.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"

namespace corvane::testing {

// Five access points: three in the US (two regions), two in France, one of
// them valid in all cities. Area code 212 is in both countries.
inline std::string MainFormPhonebook() {
  return "#VER\n" +
         PopRow("P1", {{0, "US"}, {1, "MA"}, {2, "Boston"}, {3, "617"}, {4, "5550100"}}) +
         PopRow("P2", {{0, "US"}, {1, "NY"}, {2, "New York"}, {3, "212"}, {4, "5550111"}}) +
         PopRow("P3", {{0, "US"}, {1, "NY"}, {2, "Brooklyn"}, {3, "718"}, {4, "5550122"}}) +
         PopRow("P4", {{0, "FR"}, {1, ""}, {2, "Paris"}, {3, "1"}, {4, "45000000"}}) +
         PopRow("P5", {{0, "FR"}, {1, ""}, {2, "Nice"}, {3, "212"}, {4, "49000000"}, {24, "1"}});
}

struct MainFormRecords {
  TempDir dir;
  TempDir keys;
  DeviceRoot root{dir.path()};
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SodiumProtectedData protector{keys.path()};
  StartupSettings settings{*hive, protector};
  SettingsProfile& profile = settings.profile;
  CustomerProfile& customer = settings.customer;
  RasPreferences& policy = settings.policy;
  UserPreferences& prefs = settings.prefs;
  Phonebook phonebook;
  std::unique_ptr<BookmarkStore> bookmarks;
  RecordingMessageBox messages;
  CountingWaitCursor waitCursor;
  ManualClock clock;
  ManualWindowTimers timers;
  CountryRuleTable countryRules;
  // The pickers' order; null: the form's default.
  PickerTextCompare pickerOrder;
  // The line devices the user's device is looked up in (none: a modem line),
  // the plans' book, and the operators' database (none written: missing).
  LineDeviceList devices;
  MobilePlanBook mobilePlans;
  std::filesystem::path mobileDatabase = dir / "serviceproviders.xml";
  int preferenceWrites = 0;
  std::vector<int> exits;

  MainFormRecords() {
    dir.Write(NomraFile("ceregion.txt"), "US,MA,Massachusetts,MA\nUS,NY,New York,NY\n");
    dir.Write(NomraFile("cecountry.txt"), "US,1,United States,1\nFR,33,France,-1\n");
    dir.Write(NomraFile("cepbook.txt"), MainFormPhonebook());
    dir.Write(NomraFile("cedr_country.txt"),
              "United States,1,1,G,1FG,011EFG,*FG\nFrance,33,33,G,0FG,00EFG,#FG\n");
    dir.Write(NomraFile("cedr_areacode.txt"), "");
  }

  // Reads the settings and the phonebook, as start-up does.
  void Load() {
    settings.Load();
    phonebook.LoadPhonebook(root, prefs.location.fromCountryCode, messages);
    bookmarks = std::make_unique<BookmarkStore>(dir / "bookmark.ini");
  }

  // The exit path as the application gives it: counted writes, recorded ends.
  std::function<void()> SavePreferences() {
    return [this] {
      ++preferenceWrites;
      prefs.SaveUserPreferences();
    };
  }
  std::function<void(int)> EndProcess() {
    return [this](int status) { exits.push_back(status); };
  }
};

struct MainFormModelWorld : MainFormRecords {
  RecordingMainFormWindow window;

  // The model over the recording form; the form's notices go to it.
  std::unique_ptr<MainFormModel> MakeModel() {
    window.preferences = &prefs;
    MainFormContext context{phonebook, prefs, *bookmarks, policy, root, messages, waitCursor, clock, timers,
                            SavePreferences(), EndProcess(), &countryRules, pickerOrder};
    context.devices = &devices;
    context.mobilePlans = &mobilePlans;
    context.mobileDatabase = mobileDatabase;
    auto model = std::make_unique<MainFormModel>(std::move(context), window);
    window.model = model.get();
    return model;
  }
};

}  // namespace corvane::testing
