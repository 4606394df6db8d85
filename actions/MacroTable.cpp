#include "actions/MacroTable.h"

#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "settings/CustomerProfile.h"

namespace corvane {

void MacroTable::InitMacroTable(const CustomerProfile& customer) {
  const std::string unset = "?";
  const std::pair<const char*, std::string> start[] = {
      {"<AutoRedial>", unset},
      {"<CustomerID>", Format("%d", customer.customerId)},
      {"<DialRasEntry>", "NomraConnect"},
      {"<PopID>", unset},
      {"<Prefix>", unset},
      {"<ProfileID>", Format("%d", customer.profileId)},
      {"<PhonebookID>", Format("%d", customer.phonebookId)},
      {"<RasErrorCode>", unset},
      {"<Suffix>", unset},
      {"<UserName>", unset},
      {"<UserDomain>", unset},
      {"<UserPassword>", unset},
      {"<Version>", "Nxr_CE_Build13"},
      {"<VpnDomain>", unset},
      {"<VpnPassword>", unset},
      {"<VpnUserName>", unset},
      {"<WinHandle>", unset},
      {"<WinMessage>", "1132"},
      {"<Language>", ""},
      {"<Login>", unset},
      {"<City>", unset},
      {"<Region>", unset},
      {"<Country>", unset},
      {"<ModemPhone>", unset},
      {"<DialString>", unset},
      {"<SqmDialString>", unset},
  };
  // A second call would append a second set behind the first, and lookups would still stop at the
  // older entries.
  for (const auto& [name, value] : start) entries_.push_back(std::make_unique<MacroEntry>(name, value));
}

MacroEntry* MacroTable::FindEntry(std::string_view name) const {
  for (const auto& e : entries_) {
    if (EqualsNoCase(e->name, name)) return e.get();
  }
  return nullptr;
}

const MacroEntry* MacroTable::MatchAt(std::string_view text) const {
  for (const auto& e : entries_) {
    if (text.size() >= e->name.size() && EqualsNoCase(text.substr(0, e->name.size()), e->name)) return e.get();
  }
  return nullptr;
}

const MacroEntry* MacroTable::Find(std::string_view name) const { return FindEntry(name); }

void MacroTable::SetMacro(std::string_view name, std::string_view value) {
  if (MacroEntry* e = FindEntry(name)) e->value = std::string(value);
}

void MacroTable::SetMacroNumber(std::string_view name, int number) {
  SetMacro(name, Format("%d", number));
}

std::string MacroTable::ExpandMacros(std::string_view templateText) const {
  std::string out;
  std::size_t pos = 0;
  while (pos < templateText.size()) {
    if (templateText[pos] == '<') {
      if (const MacroEntry* match = MatchAt(templateText.substr(pos))) {
        out += FirstChars(match->value, kMaxValueChars);
        // Every name ends in ">", so the closing bracket lies within the match.
        pos = templateText.find('>', pos) + 1;
        continue;
      }
    }
    out += templateText[pos];
    ++pos;
  }
  std::size_t templateChars = CharCount(templateText);
  if (templateChars == 0) return {};
  return std::string(FirstChars(out, 2 * templateChars - 1));
}

}  // namespace corvane
