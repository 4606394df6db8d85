#pragma once

#include <span>

#include "platform/registry/RegistryHive.h"
#include "platform/system/ProtectedData.h"
#include "settings/CustomerProfile.h"
#include "settings/RasPreferences.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "settings/UserPreferences.h"

namespace corvane {

// The three settings records start-up reads, over one hive and one profile:
// the customer profile, the connection policy, then the user's preferences
// with the event actions, which take defaults and forced values from the two
// before them. The records point into each other: the object stays where it
// was made.
class StartupSettings {
 public:
  // Constructs the records with their store names; nothing is read yet.
  // `hive` and `protector` must outlive the object.
  StartupSettings(RegistryHive& hive, ProtectedData& protector);
  StartupSettings(const StartupSettings&) = delete;
  StartupSettings& operator=(const StartupSettings&) = delete;

  // Reads the three records, in that order.
  void Load();

  // The keys the loads may read, in the order of their stores: the customer
  // profile's, the event actions' (also the customer profile's store), the
  // connection policy's and the user preferences'.
  static std::span<const SettingsSchema* const> Schemas();

  SettingsProfile profile;
  CustomerProfile customer;
  RasPreferences policy;
  UserPreferences prefs;
};

}  // namespace corvane
