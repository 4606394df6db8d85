#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/MacroEntry.h"

namespace corvane {

class CustomerProfile;

// The macro names the dialer knows, with their current values. Entries are
// added only by InitMacroTable; lookups take the first entry in table order
// whose name matches without regard to letter case.
class MacroTable {
 public:
  // A value contributes at most this many characters to an expansion.
  static constexpr std::size_t kMaxValueChars = 99;

  // Appends the 26 entries with their start values; the customer, profile
  // and phonebook numbers come from `customer`.
  void InitMacroTable(const CustomerProfile& customer);

  // The first matching entry gets `value`; an unknown name changes nothing.
  void SetMacro(std::string_view name, std::string_view value);
  // SetMacro with the number in signed decimal.
  void SetMacroNumber(std::string_view name, int number);

  // `templateText` with every macro name replaced by its value (at most 99
  // characters of it). A "<" that starts no known name is kept, and values
  // are not expanded again. The result holds at most twice as many
  // characters as the template minus one.
  std::string ExpandMacros(std::string_view templateText) const;

  // The first entry, in table order, whose name starts `text` (letter case
  // not significant): the macro an expansion replaces at a "<". nullptr when
  // none does.
  const MacroEntry* MatchAt(std::string_view text) const;

  // The first entry named `name` (letter case not significant), or nullptr.
  const MacroEntry* Find(std::string_view name) const;
  std::size_t Count() const { return entries_.size(); }
  const MacroEntry& At(std::size_t i) const { return *entries_.at(i); }

 private:
  MacroEntry* FindEntry(std::string_view name) const;

  std::vector<std::unique_ptr<MacroEntry>> entries_;
};

}  // namespace corvane
