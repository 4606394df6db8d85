#include "settings/SettingsSchema.h"

#include <algorithm>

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

std::optional<std::string> SettingsSchema::ListGapBefore(std::string_view section, std::string_view name,
                                                         std::span<const std::string> stored) const {
  auto isStored = [&](std::string_view n) {
    return std::any_of(stored.begin(), stored.end(), [&](const std::string& s) { return EqualsNoCase(s, n); });
  };
  for (const SettingsSection& s : sections) {
    if (!EqualsNoCase(s.name, section)) continue;
    for (auto group : {s.keys, s.sharedKeys}) {
      for (std::string_view k : group) {
        const std::size_t hole = k.find("%d");
        if (hole == std::string_view::npos || !SettingsNameMatches(k, name)) continue;
        const std::string_view digits = name.substr(hole, name.size() - (k.size() - 2));
        // Beyond the count of stored names a lower number is surely missing;
        // the bound also keeps a long run of digits from overflowing.
        std::size_t number = 0;
        for (char c : digits) {
          number = number * 10 + static_cast<std::size_t>(c - '0');
          if (number > stored.size() + 1) break;
        }
        for (std::size_t n = 1; n < number; ++n) {
          std::string lower(k);
          lower.replace(hole, 2, std::to_string(n));
          if (!isStored(lower)) return lower;
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace corvane
