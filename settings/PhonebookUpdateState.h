#pragma once

#include <cstdint>
#include <string>

#include "settings/SettingsStore.h"

namespace corvane {

inline constexpr const char* kPhonebookUpdateStore = "pbupdate.ini";

// What the phonebook update keeps on the device between runs: the provider's
// public key (set at provisioning), the time of the last successful check and
// the version of the last update put in place, and the validators of the
// manifest last accepted and of the quality figures last installed, for the
// next conditional requests.
class PhonebookUpdateState : public SettingsStore {
 public:
  PhonebookUpdateState(RegistryHive& hive, SettingsProfile& profile);

  void Load();
  // Writes every field back.
  void Save();
  // The keys Load reads and Save writes.
  static const SettingsSchema& Schema();

  // "Update"
  std::string providerKey;     // "ProviderKey": the provider's Ed25519 public key, hex
  std::int64_t lastCheck = 0;  // "LastCheck": Unix seconds; 0 never
  std::string lastVersion;     // "LastVersion"
  std::string manifestUrl;     // "ManifestURL": where the validators below came from
  std::string manifestEtag;    // "ManifestETag"
  std::string manifestLastModified;  // "ManifestLastModified"
  std::string qualityEtag;           // "QualityETag": of the quality.txt installed, from manifestUrl
};

}  // namespace corvane
