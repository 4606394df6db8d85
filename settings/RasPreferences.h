#pragma once

#include <string>
#include <string_view>

#include "platform/remote/RasRecords.h"
#include "settings/SettingsStore.h"

namespace corvane {

inline constexpr const char* kRasPreferencesStore = "raspref.ini";

// The connection policy: the RAS entry templates for provider, customer and
// tunnel entries, their login formats, the NT-domain and the VPN policy.
// Filled from outside; the dialer only reads it, once.
class RasPreferences : public SettingsStore {
 public:
  RasPreferences(RegistryHive& hive, SettingsProfile& profile);

  void LoadRasPreferences();
  // The keys LoadRasPreferences reads; the template's in each of its sections.
  static const SettingsSchema& Schema();
  // Fills `entry` from the template keys of `section` of the current store:
  // a zeroed record with its size field, then option bits, five IP
  // addresses, frame size, protocol and framing flags.
  void ReadRasEntryTemplate(std::string_view section, RasEntry& entry);

  RasEntry customerEntry;
  RasEntry networkEntry;
  RasEntry vpnEntry;  // localPhoneNumber holds "ServerIp", at most 128 characters

  // "Customer"
  bool useVpnCustPop = false;
  bool useNTDomain = false;
  bool ntDomainEditable = false;  // always false without useNTDomain
  std::string ntDomain;
  std::string customerLoginFormat = "%p%u%s";

  // "Nomra"
  std::string networkLoginFormat = "%p%a%u@%d%s";

  // "Vpn"
  bool vpnEnabled = false;
  bool vpnSameUserInfo = true;
  bool vpnAllowSavePassword = true;
  int vpnConnectDelay = 0;
  int vpnDisconnectDelay = 0;
  std::string vpnDomain;
  bool vpnDomainEditable = false;
  std::string vpnLoginFormat = "%u";
};

}  // namespace corvane
