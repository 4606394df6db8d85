#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryHive.h"
#include "platform/system/IpAddress.h"
#include "settings/SettingsSchema.h"

namespace corvane {

// The application object's three profile settings. Each read or write pass
// over a store makes them current, in order: application name "NomraDialer",
// registry key "Nomra\NomraDialer", profile name = the store name. The typed
// operations act on the store that is current, not on the record's own name.
class SettingsProfile {
 public:
  void SetApplicationName(std::string_view name) { applicationName_ = name; }
  void SetRegistryKey(std::string_view key) { registryKey_ = key; }
  void SetProfileName(std::string_view name) { profileName_ = name; }
  const std::string& ApplicationName() const { return applicationName_; }
  const std::string& RegistryKey() const { return registryKey_; }
  const std::string& ProfileName() const { return profileName_; }

 private:
  std::string applicationName_;
  std::string registryKey_;
  std::string profileName_;
};

// Base of every settings record. Values live at
//   HKEY_CURRENT_USER\software\<registry key>\<profile name>\<section>, value <key>,
// always as strings. Opening a value's key creates every missing level, so a
// read of a missing section leaves the empty key behind. Nothing fails: a
// missing or unreadable value gives the default, a failed write is ignored.
class SettingsStore {
 public:
  // Stores the name and makes it the current profile name at once.
  SettingsStore(RegistryHive& hive, SettingsProfile& profile, std::string_view storeName);
  // An unnamed store; nothing else happens.
  SettingsStore(RegistryHive& hive, SettingsProfile& profile);
  virtual ~SettingsStore();

  const std::string& StoreName() const { return storeName_; }

  // Makes `storeName` current (the three settings, in order) before a pass.
  void BeginPass(std::string_view storeName);

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultText);
  // Leading-number conversion of the text (the default given as text, e.g. "60").
  int ReadInt(std::string_view section, std::string_view key, std::string_view defaultText);
  // True when the first character is "Y", "y" or "1".
  bool ReadBool(std::string_view section, std::string_view key, bool defaultFlag);
  // Sets the mask bits in `bits` when the flag reads true, clears them otherwise.
  void ReadOptionBit(std::string_view section, std::string_view key, bool defaultFlag,
                     std::uint32_t& bits, std::uint32_t mask);
  // 0 and the address filled for "%d.%d.%d.%d" (low eight bits of each);
  // 1 with the address unchanged otherwise.
  int ReadIpAddress(std::string_view section, std::string_view key, IpAddress& address);
  // Appends the values of the keys `pattern` with "%d" replaced by 1, 2, ...
  // until the first missing one or one that is "_NO_MORE_"; returns how many.
  int ReadList(std::string_view section, std::string_view pattern, std::vector<std::string>& list);

  // The same reads of a key as a loader's schema declares it.
  std::string ReadString(const SettingsKey& key, std::string_view defaultText) {
    return ReadString(key.section, key.name, defaultText);
  }
  int ReadInt(const SettingsKey& key, std::string_view defaultText) {
    return ReadInt(key.section, key.name, defaultText);
  }
  bool ReadBool(const SettingsKey& key, bool defaultFlag) { return ReadBool(key.section, key.name, defaultFlag); }
  int ReadList(const SettingsKey& key, std::vector<std::string>& list) { return ReadList(key.section, key.name, list); }

  void WriteString(std::string_view section, std::string_view key, std::string_view text);
  void WriteInt(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool flag);

  // Deletes a value of the current store (used where a value must not linger).
  void DeleteValue(std::string_view section, std::string_view key);

  // The same writes of a key as a loader's schema declares it.
  void WriteString(const SettingsKey& key, std::string_view text) { WriteString(key.section, key.name, text); }
  void WriteInt(const SettingsKey& key, int value) { WriteInt(key.section, key.name, value); }
  void WriteBool(const SettingsKey& key, bool flag) { WriteBool(key.section, key.name, flag); }
  void DeleteValue(const SettingsKey& key) { DeleteValue(key.section, key.name); }

  RegistryHive& Hive() { return hive_; }
  SettingsProfile& Profile() { return profile_; }

 protected:
  // The registry key of a section of the current store.
  std::string SectionKey(std::string_view section) const;

  RegistryHive& hive_;
  SettingsProfile& profile_;
  std::string storeName_;
};

}  // namespace corvane
