#include "settings/SettingsSchema.h"

#include "platform/system/TextFormat.h"

namespace corvane {

bool SettingsNameMatches(std::string_view declared, std::string_view name) {
  const std::size_t hole = declared.find("%d");
  if (hole == std::string_view::npos) return EqualsNoCase(declared, name);
  const std::string_view prefix = declared.substr(0, hole);
  const std::string_view suffix = declared.substr(hole + 2);
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (!EqualsNoCase(name.substr(0, prefix.size()), prefix)) return false;
  if (!EqualsNoCase(name.substr(name.size() - suffix.size()), suffix)) return false;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.front() == '0') return false;
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool SettingsSchema::HasSection(std::string_view section) const {
  for (const SettingsSection& s : sections) {
    if (EqualsNoCase(s.name, section)) return true;
  }
  return false;
}

bool SettingsSchema::Reads(std::string_view section, std::string_view name) const {
  for (const SettingsSection& s : sections) {
    if (!EqualsNoCase(s.name, section)) continue;
    for (std::string_view k : s.keys) {
      if (SettingsNameMatches(k, name)) return true;
    }
    for (std::string_view k : s.sharedKeys) {
      if (SettingsNameMatches(k, name)) return true;
    }
  }
  return false;
}

}  // namespace corvane
