/*
 * Loads and saves the few values the phonebook update carries from one run to the next. Load and
 * Save go through the same declared names, so what one writes the other finds. The constructor
 * reads nothing, so Load has to come before changing fields and calling Save; otherwise Save
 * writes the defaults over the stored values.
 */
#include "settings/PhonebookUpdateState.h"

#include <cstdlib>
#include <string_view>

namespace corvane {
namespace {

constexpr std::string_view kUpdateKeys[] = {
    "ProviderKey", "LastCheck", "LastVersion", "ManifestURL", "ManifestETag", "ManifestLastModified", "QualityETag"};
constexpr SettingsSection kSections[] = {{"Update", kUpdateKeys}};
constexpr SettingsSchema kSchema{kPhonebookUpdateStore, kSections};

consteval SettingsKey Key(std::string_view name) { return DeclaredKey(kSections, "Update", name); }

}  // namespace

const SettingsSchema& PhonebookUpdateState::Schema() { return kSchema; }

PhonebookUpdateState::PhonebookUpdateState(RegistryHive& hive, SettingsProfile& profile)
    : SettingsStore(hive, profile, kPhonebookUpdateStore) {}

void PhonebookUpdateState::Load() {
  BeginPass(kPhonebookUpdateStore);
  providerKey = ReadString(Key("ProviderKey"), "");
  // Seconds do not fit ReadInt's 32 bits for long; read as text.
  const std::string check = ReadString(Key("LastCheck"), "0");
  char* end = nullptr;
  const long long seconds = std::strtoll(check.c_str(), &end, 10);
  // Takes the leading number and turns anything unusable into 0: 1700000000 stays, 12abc gives 12,
  // while abc, an empty text and -5 give 0.
  lastCheck = (end != check.c_str() && seconds > 0) ? seconds : 0;
  lastVersion = ReadString(Key("LastVersion"), "");
  manifestUrl = ReadString(Key("ManifestURL"), "");
  manifestEtag = ReadString(Key("ManifestETag"), "");
  manifestLastModified = ReadString(Key("ManifestLastModified"), "");
  qualityEtag = ReadString(Key("QualityETag"), "");
}

void PhonebookUpdateState::Save() {
  BeginPass(kPhonebookUpdateStore);
  WriteString(Key("ProviderKey"), providerKey);
  // Written as text to match Load, which parses it with strtoll.
  WriteString(Key("LastCheck"), std::to_string(lastCheck));
  WriteString(Key("LastVersion"), lastVersion);
  WriteString(Key("ManifestURL"), manifestUrl);
  WriteString(Key("ManifestETag"), manifestEtag);
  WriteString(Key("ManifestLastModified"), manifestLastModified);
  WriteString(Key("QualityETag"), qualityEtag);
}

}  // namespace corvane
