#pragma once

// Test support: a small provisioned device (phonebook, location lists, dial
// rules) with the application's records loaded from it, and the main form
// over them with manual timers, clock and dialogs.

#include <memory>
#include <string>
#include <vector>

#include "dialing/CountryRuleTable.h"
#include "phonebook/Phonebook.h"
#include "phonebook/PhonebookTestFiles.h"
#include "platform/registry/RegistryHive.h"
#include "platform/system/Clock.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/ManualClock.h"
#include "platform/system/ProtectedData.h"
#include "platform/window/Beeper.h"
#include "platform/window/ManualWindowTimers.h"
#include "platform/window/MessageBoxService.h"
#include "platform/window/RecordingMessageBox.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/WindowTimers.h"
#include "settings/BookmarkStore.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/SettingsStore.h"
#include "settings/UserPreferences.h"
#include "testing/TempDir.h"
#include "ui/CCorvaneView.h"
#include "ui/RecordingMainFormDialogs.h"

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

struct MainFormWorld {
  TempDir dir;
  TempDir keys;
  DeviceRoot root{dir.path()};
  std::unique_ptr<RegistryHive> hive = MakeMemoryRegistryHive();
  SettingsProfile profile;
  CustomerProfile customer{*hive, profile};
  RasPreferences policy{*hive, profile};
  SodiumProtectedData protector{keys.path()};
  UserPreferences prefs{*hive, profile, customer, policy, protector};
  Phonebook phonebook;
  std::unique_ptr<BookmarkStore> bookmarks;
  RecordingMessageBox messages;
  CountingWaitCursor waitCursor;
  CountingBeeper beeper;
  ManualClock clock;
  ManualWindowTimers timers;
  CountryRuleTable countryRules;
  RecordingMainFormDialogs dialogs{&prefs};
  // The pickers' order; null: the system locale's.
  PickerTextCompare pickerOrder;
  int preferenceWrites = 0;
  std::vector<int> exits;

  MainFormWorld() {
    dir.Write(NomraFile("ceregion.txt"), "US,MA,Massachusetts,MA\nUS,NY,New York,NY\n");
    dir.Write(NomraFile("cecountry.txt"), "US,1,United States,1\nFR,33,France,-1\n");
    dir.Write(NomraFile("cepbook.txt"), MainFormPhonebook());
    dir.Write(NomraFile("cedr_country.txt"),
              "United States,1,1,G,1FG,011EFG,*FG\nFrance,33,33,G,0FG,00EFG,#FG\n");
    dir.Write(NomraFile("cedr_areacode.txt"), "");
  }

  // Reads the settings and the phonebook, as start-up does.
  void Load() {
    customer.LoadCustomerProfile();
    policy.LoadRasPreferences();
    prefs.LoadUserPreferences();
    phonebook.LoadPhonebook(root, prefs.location.fromCountryCode, messages);
    bookmarks = std::make_unique<BookmarkStore>(dir / "bookmark.ini");
  }

  std::unique_ptr<CCorvaneView> MakeView() {
    CorvaneViewContext context{phonebook, prefs, *bookmarks, policy, root, messages, waitCursor,
                               beeper, clock, dialogs,
                               [this] {
                                 ++preferenceWrites;
                                 prefs.SaveUserPreferences();
                               },
                               [this](int status) { exits.push_back(status); }, &timers, &countryRules,
                               pickerOrder};
    return std::make_unique<CCorvaneView>(std::move(context));
  }
};

}  // namespace corvane::testing
