#include "settings/StartupSettings.h"

#include "settings/LoadEventActions.h"

namespace corvane {

StartupSettings::StartupSettings(RegistryHive& hive, ProtectedData& protector)
    : customer(hive, profile), policy(hive, profile), prefs(hive, profile, customer, policy, protector) {}

void StartupSettings::Load() {
  customer.LoadCustomerProfile();
  policy.LoadRasPreferences();
  prefs.LoadUserPreferences();
}

std::span<const SettingsSchema* const> StartupSettings::Schemas() {
  static const SettingsSchema* const schemas[] = {
      &CustomerProfile::Schema(),
      &EventActionsSchema(),
      &RasPreferences::Schema(),
      &UserPreferences::Schema(),
  };
  return schemas;
}

}  // namespace corvane
