#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings/SettingsStore.h"

namespace corvane {

inline constexpr const char* kCustomerProfileStore = "config.ini";

// What holds for all users of one customer: numbers, login domains, the
// authentication prefix, DNS servers, the connection limit and which user
// choices are allowed. Filled from outside; the dialer only reads it, once.
class CustomerProfile : public SettingsStore {
 public:
  CustomerProfile(RegistryHive& hive, SettingsProfile& profile);

  // Reads every key, in the fixed order, into the fields.
  void LoadCustomerProfile();
  // The keys LoadCustomerProfile reads.
  static const SettingsSchema& Schema();

  // The "IdleTimeout" and "ConnectionTimeout" texts are split in a working
  // copy of this many characters; a longer text is cut to it.
  static constexpr std::size_t kTimeoutTextChars = 50;

  // "Profile"
  int customerId = 0;
  int profileId = 0;
  int phonebookId = 0;
  std::vector<std::string> phonebookUrls;
  std::string phonebookUserId;
  std::string phonebookPassword;
  int pbServer = 3;
  std::string customerPopSortFlag = "first";
  int pbUpdateFrequency = 1;
  bool updatePb = true;
  bool allowChangeUpdatePb = true;
  bool smartRedial = false;
  bool allowChangeSmartRedial = true;
  // The user's "AllowRoaming" of a mobile line: its default, and whether
  // the user may change it (as "SmartRedial" and "AllowChangeSmartRedial").
  bool allowRoaming = false;
  bool allowChangeRoaming = true;
  std::array<int, 3> idleTimeout{};  // first, second and third idle value
  int connectionLimit = 0;           // minutes; 0 means no limit
  int connectionSecondValue = 0;
  bool allowSavePassword = true;
  bool showPrice = true;
  bool askUpdateDialer = true;

  // "Domain"
  std::string domainName;               // the single domain
  std::vector<std::string> domainList;  // "DomainName%d", else the single domain
  std::string authPrefix;               // %a of the login formats
  bool domainEditable = true;

  // "Nomra"
  std::vector<std::string> dnsServers;
  std::string supportEmail;
};

}  // namespace corvane
