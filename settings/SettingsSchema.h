#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// One value a loader reads: a section of its store and a value name.
struct SettingsKey {
  std::string_view section;
  std::string_view name;
};

// The value names a loader reads in one section of its store. A name with
// "%d" is a numbered list (SettingsStore::ReadList): it stands for the names
// with 1, 2, ... in place of the "%d", written without leading zeros.
struct SettingsSection {
  std::string_view name;
  std::span<const std::string_view> keys;
  // A group of names read alike in several sections (a RAS entry template).
  std::span<const std::string_view> sharedKeys = {};
};

// Every key one loader may read of one store, declared once beside the
// loader. The loader names its reads through `DeclaredKey`, so a read of an
// undeclared key does not build; `corvane-ctl settings` warns of every stored
// value that no schema of its store declares. A read made only under a
// condition is declared all the same: the value is the dialer's.
struct SettingsSchema {
  std::string_view store;
  std::span<const SettingsSection> sections;

  // Whether a section of this name is declared (names compare without regard
  // to case, as the registry's do).
  bool HasSection(std::string_view section) const;
  // Whether value `name` of `section` is declared, a numbered list's names
  // included.
  bool Reads(std::string_view section, std::string_view name) const;
  // A numbered list is read from 1 up to its first missing name, so a stored
  // name of it beyond a gap is never reached. For value `name` of `section`,
  // with `stored` the names of the section's values the dialer can read:
  // the list's first missing name below `name`, or nullopt when there is
  // none (or `name` is no list's name).
  std::optional<std::string> ListGapBefore(std::string_view section, std::string_view name,
                                           std::span<const std::string> stored) const;
};

// Whether `name` is one of the names `declared` stands for, without regard to case.
bool SettingsNameMatches(std::string_view declared, std::string_view name);

// The key `name` of `section` as `sections` declare it (its own or a shared
// name); evaluated while compiling, and an undeclared key is an error there.
consteval SettingsKey DeclaredKey(std::span<const SettingsSection> sections, std::string_view section,
                                  std::string_view name) {
  for (const SettingsSection& s : sections) {
    if (s.name != section) continue;
    for (std::string_view k : s.keys) {
      if (k == name) return {s.name, k};
    }
    for (std::string_view k : s.sharedKeys) {
      if (k == name) return {s.name, k};
    }
  }
  throw "the key is not declared in the loader's schema";
}

// A name of a shared group, for reads made in a section chosen at run time.
consteval std::string_view DeclaredSharedName(std::span<const std::string_view> group, std::string_view name) {
  for (std::string_view k : group) {
    if (k == name) return k;
  }
  throw "the name is not declared in the shared group";
}

}  // namespace corvane
