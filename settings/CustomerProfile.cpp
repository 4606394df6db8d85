#include "settings/CustomerProfile.h"

#include <string_view>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// The fields of a comma-separated setting, split in a bounded working copy.
// `work` keeps the buffer the fields point into.
int SplitSetting(std::string_view text, std::string& work, char** fields, int capacity) {
  work = std::string(FirstChars(text, CustomerProfile::kTimeoutTextChars));
  return SplitFields(work.data(), fields, capacity);
}

// A comma-separated list with the blanks around each entry trimmed; empty
// entries are dropped.
std::vector<std::string> SplitServerList(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = text.substr(pos, comma - pos);
    std::size_t b = item.find_first_not_of(" \t");
    std::size_t e = item.find_last_not_of(" \t");
    if (b != std::string_view::npos) out.emplace_back(item.substr(b, e - b + 1));
    pos = comma + 1;
  }
  return out;
}

}  // namespace

CustomerProfile::CustomerProfile(RegistryHive& hive, SettingsProfile& profile)
    : SettingsStore(hive, profile, kCustomerProfileStore) {}

void CustomerProfile::LoadCustomerProfile() {
  BeginPass(kCustomerProfileStore);
  phonebookUrls.clear();
  domainList.clear();

  customerId = ReadInt("Profile", "CustomerID", "0");
  profileId = ReadInt("Profile", "ProfileID", "0");
  ReadList("Profile", "PhonebookURL%d", phonebookUrls);
  phonebookUserId = ReadString("Profile", "PhonebookUserID", "");
  phonebookPassword = ReadString("Profile", "PhonebookPassword", "");
  pbServer = ReadInt("Profile", "PBServer", "3");
  customerPopSortFlag = ReadString("Profile", "CustomerPopSortFlag", "first");
  pbUpdateFrequency = ReadInt("Profile", "PBUpdateFrequency", "1");
  updatePb = ReadBool("Profile", "UpdatePB", true);
  allowChangeUpdatePb = ReadBool("Profile", "AllowChangeUpdatePB", true);
  smartRedial = ReadBool("Profile", "SmartRedial", false);
  allowChangeSmartRedial = ReadBool("Profile", "AllowChangeSmartRedial", true);

  std::string work;
  char* fields[3] = {};
  std::string idle = ReadString("Profile", "IdleTimeout", "0,0,0");
  if (SplitSetting(idle, work, fields, 3) == 3) {
    for (int i = 0; i < 3; ++i) idleTimeout[i] = ReadLeadingInt(fields[i]);
  } else {
    idleTimeout = {0, 0, 0};
  }

  std::string limit = ReadString("Profile", "ConnectionTimeout", "0,0");
  if (SplitSetting(limit, work, fields, 2) == 2) {
    connectionLimit = ReadLeadingInt(fields[0]);
    connectionSecondValue = ReadLeadingInt(fields[1]);
  } else {
    connectionLimit = ReadLeadingInt(FirstChars(limit, kTimeoutTextChars));
    connectionSecondValue = 1;
  }

  allowSavePassword = ReadBool("Profile", "AllowSavePassword", true);
  showPrice = ReadBool("Profile", "ShowPrice", true);
  phonebookId = ReadInt("Profile", "PhonebookID", "0");
  askUpdateDialer = ReadBool("Profile", "AskUpdateDialer", true);

  domainName = ReadString("Domain", "DomainName", "");
  ReadList("Domain", "DomainName%d", domainList);
  if (domainList.empty() && !domainName.empty()) domainList.push_back(domainName);
  authPrefix = ReadString("Domain", "AuthPrefix", "");
  domainEditable = ReadBool("Domain", "DomainEditable", true);

  // One "DNS" value holding the servers separated by commas.
  dnsServers = SplitServerList(ReadString("Nomra", "DNS", ""));
  supportEmail = ReadString("Nomra", "SupportEmail", "");
}

}  // namespace corvane
