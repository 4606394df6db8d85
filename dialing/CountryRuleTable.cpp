/*
 * Reads the country file into a table once and answers lookups from it. LoadCountryRules checks
 * the filled mark first and sets it last, so later calls return without touching the file. Insert
 * does not check the mark itself.
 */
#include "dialing/CountryRuleTable.h"

#include <memory>
#include <string>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"

namespace corvane {

namespace {
constexpr int kCountryFields = 7;
}  // namespace

CountryRuleTable& CountryRuleTable::Process() {
  static CountryRuleTable table;
  return table;
}

// Insert and Find must narrow the code in the same way, or stored rules would be missed; -1, for
// example, becomes 65535 in both.
void CountryRuleTable::Insert(std::int32_t tapiCountryCode, const CountryDialRule& rule) {
  rules_.insert_or_assign(static_cast<std::uint16_t>(tapiCountryCode), rule);
}

const CountryDialRule* CountryRuleTable::Find(std::int32_t tapiCountryCode) const {
  auto it = rules_.find(static_cast<std::uint16_t>(tapiCountryCode));
  return it == rules_.end() ? nullptr : &it->second;
}

void LoadCountryRules(CountryRuleTable& table, const std::filesystem::path& path) {
  if (table.Filled()) return;
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(path);
  if (!reader) return;
  std::string line;
  while (reader->ReadLine(line)) {
    if (IsSkippableLine(line.data())) continue;
    // One more slot than needed so that the seventh field ends at its comma.
    char* fields[kCountryFields + 1];
    if (SplitFields(line.data(), fields, kCountryFields + 1) < kCountryFields) continue;
    CountryDialRule rule;
    rule.callingCode = ReadLeadingInt(fields[2]);
    rule.sameAreaRule = fields[3];
    rule.longDistanceRule = fields[4];
    rule.internationalRule = fields[5];
    rule.allCityRule = fields[6];
    table.Insert(ReadLeadingInt(fields[1]), rule);
  }
  // Reaching the end is enough: a file without one usable line also counts as filled and is not
  // read again.
  table.MarkFilled();
}

// The copy stays usable whatever happens to the table, unlike the pointer from Find.
std::optional<CountryDialRule> FindCountryRule(const CountryRuleTable& table,
                                               std::int32_t tapiCountryCode) {
  const CountryDialRule* rule = table.Find(tapiCountryCode);
  if (!rule) return std::nullopt;
  return *rule;
}

}  // namespace corvane
