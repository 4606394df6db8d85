/*
 * Fills the customer's settings from the customer profile store in one pass. LoadCustomerProfile
 * reads section by section through the inherited Read calls, and each name goes through Key, which
 * looks it up in the tables at compile time; the same tables form the schema that Schema hands
 * out. Plain values go straight into fields, while the timeout texts and the DNS list are split by
 * local helpers first.
 */
#include "settings/CustomerProfile.h"

#include <string_view>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"

namespace corvane {
namespace {

// The keys LoadCustomerProfile reads, by section: a new key is one more name.
constexpr std::string_view kProfileKeys[] = {
    "CustomerID", "ProfileID", "PhonebookURL%d", "PhonebookUserID", "PhonebookPassword", "PBServer",
    "CustomerPopSortFlag", "PBUpdateFrequency", "UpdatePB", "AllowChangeUpdatePB", "SmartRedial",
    "AllowChangeSmartRedial", "IdleTimeout", "ConnectionTimeout", "AllowSavePassword", "ShowPrice",
    "PhonebookID", "AskUpdateDialer", "AllowRoaming", "AllowChangeRoaming",
};
constexpr std::string_view kDomainKeys[] = {"DomainName", "DomainName%d", "AuthPrefix", "DomainEditable"};
constexpr std::string_view kNomraKeys[] = {"DNS", "SupportEmail"};
constexpr SettingsSection kSections[] = {
    {"Profile", kProfileKeys},
    {"Domain", kDomainKeys},
    {"Nomra", kNomraKeys},
};
constexpr SettingsSchema kSchema{kCustomerProfileStore, kSections};

consteval SettingsKey Key(std::string_view section, std::string_view name) {
  return DeclaredKey(kSections, section, name);
}

// The fields of a comma-separated setting, split in a bounded working copy.
// `work` keeps the buffer the fields point into.
int SplitSetting(std::string_view text, std::string& work, char** fields, int capacity) {
  // Replacing the buffer invalidates the fields of an earlier call, so a caller that reuses work
  // must have read them by then, as LoadCustomerProfile does between its two timeouts.
  work = std::string(FirstChars(text, CustomerProfile::kTimeoutTextChars));
  return SplitFields(work.data(), fields, capacity);
}

// A comma-separated list with the blanks around each entry trimmed; empty
// entries are dropped.
std::vector<std::string> SplitServerList(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  // Also runs when pos equals the length, which covers an empty text and one ending in a comma;
  // substr accepts that position and the empty entry is dropped.
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    // Without this, npos + 1 would wrap to 0 and the loop would start over.
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = text.substr(pos, comma - pos);
    std::size_t b = item.find_first_not_of(" \t");
    std::size_t e = item.find_last_not_of(" \t");
    // For a blank-only entry both searches give npos, so testing b is enough. In " ab " b is 1 and
    // e is 2, giving a length of 2.
    if (b != std::string_view::npos) out.emplace_back(item.substr(b, e - b + 1));
    pos = comma + 1;
  }
  return out;
}

}  // namespace

const SettingsSchema& CustomerProfile::Schema() { return kSchema; }

CustomerProfile::CustomerProfile(RegistryHive& hive, SettingsProfile& profile)
    : SettingsStore(hive, profile, kCustomerProfileStore) {}

void CustomerProfile::LoadCustomerProfile() {
  BeginPass(kCustomerProfileStore);
  // Both lists start empty on each load; the domain fallback below depends on domainList being
  // empty when no numbered domain is read.
  phonebookUrls.clear();
  domainList.clear();

  customerId = ReadInt(Key("Profile", "CustomerID"), "0");
  profileId = ReadInt(Key("Profile", "ProfileID"), "0");
  ReadList(Key("Profile", "PhonebookURL%d"), phonebookUrls);
  phonebookUserId = ReadString(Key("Profile", "PhonebookUserID"), "");
  phonebookPassword = ReadString(Key("Profile", "PhonebookPassword"), "");
  pbServer = ReadInt(Key("Profile", "PBServer"), "3");
  customerPopSortFlag = ReadString(Key("Profile", "CustomerPopSortFlag"), "first");
  pbUpdateFrequency = ReadInt(Key("Profile", "PBUpdateFrequency"), "1");
  updatePb = ReadBool(Key("Profile", "UpdatePB"), true);
  allowChangeUpdatePb = ReadBool(Key("Profile", "AllowChangeUpdatePB"), true);
  smartRedial = ReadBool(Key("Profile", "SmartRedial"), false);
  allowChangeSmartRedial = ReadBool(Key("Profile", "AllowChangeSmartRedial"), true);

  std::string work;
  char* fields[3] = {};
  std::string idle = ReadString(Key("Profile", "IdleTimeout"), "0,0,0");
  // All or nothing: 30,60 has only two fields, so the three values become 0.
  if (SplitSetting(idle, work, fields, 3) == 3) {
    for (int i = 0; i < 3; ++i) idleTimeout[i] = ReadLeadingInt(fields[i]);
  } else {
    idleTimeout = {0, 0, 0};
  }

  std::string limit = ReadString(Key("Profile", "ConnectionTimeout"), "0,0");
  // A lone number is a limit without its partner: 60 gives a limit of 60 and a second value of 1,
  // while a missing value is read as 0,0 and gives 0 for both.
  if (SplitSetting(limit, work, fields, 2) == 2) {
    connectionLimit = ReadLeadingInt(fields[0]);
    connectionSecondValue = ReadLeadingInt(fields[1]);
  } else {
    connectionLimit = ReadLeadingInt(FirstChars(limit, kTimeoutTextChars));
    connectionSecondValue = 1;
  }

  allowSavePassword = ReadBool(Key("Profile", "AllowSavePassword"), true);
  showPrice = ReadBool(Key("Profile", "ShowPrice"), true);
  phonebookId = ReadInt(Key("Profile", "PhonebookID"), "0");
  askUpdateDialer = ReadBool(Key("Profile", "AskUpdateDialer"), true);
  allowRoaming = ReadBool(Key("Profile", "AllowRoaming"), false);
  allowChangeRoaming = ReadBool(Key("Profile", "AllowChangeRoaming"), true);

  domainName = ReadString(Key("Domain", "DomainName"), "");
  ReadList(Key("Domain", "DomainName%d"), domainList);
  // Numbered domains win. The single domain is copied in only when there are none, so the list
  // stays empty only if neither form is set.
  if (domainList.empty() && !domainName.empty()) domainList.push_back(domainName);
  authPrefix = ReadString(Key("Domain", "AuthPrefix"), "");
  domainEditable = ReadBool(Key("Domain", "DomainEditable"), true);

  // One "DNS" value holding the servers separated by commas.
  dnsServers = SplitServerList(ReadString(Key("Nomra", "DNS"), ""));
  supportEmail = ReadString(Key("Nomra", "SupportEmail"), "");
}

}  // namespace corvane
