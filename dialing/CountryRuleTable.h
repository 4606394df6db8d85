#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "dialing/CountryDialRule.h"

namespace corvane {

// The country rules of "cedr_country.txt", keyed by TAPI country code taken as
// 16 bits unsigned (so 1 and 65537 are the same key). The program uses the one
// process-wide table (Process()); tests make their own.
class CountryRuleTable {
 public:
  static CountryRuleTable& Process();

  // True once a country file has been read to its end; a filled table is
  // never read again or changed.
  bool Filled() const { return filled_; }
  void MarkFilled() { filled_ = true; }

  // A later rule for the same key replaces the earlier one.
  void Insert(std::int32_t tapiCountryCode, const CountryDialRule& rule);
  const CountryDialRule* Find(std::int32_t tapiCountryCode) const;
  std::size_t Size() const { return rules_.size(); }

 private:
  std::unordered_map<std::uint16_t, CountryDialRule> rules_;
  bool filled_ = false;
};

// Fills `table` from the country file at `path` unless it is already filled.
// A file that cannot be opened leaves the table unfilled, so that the next
// caller tries again. Lines need 7 fields: name (ignored), TAPI country code,
// calling code, same-area, long-distance, international and all-city pattern;
// shorter lines and comment lines are skipped, further fields ignored.
void LoadCountryRules(CountryRuleTable& table, const std::filesystem::path& path);

// A copy of the rule for the TAPI country code (as 16 bits), or nullopt.
std::optional<CountryDialRule> FindCountryRule(const CountryRuleTable& table,
                                               std::int32_t tapiCountryCode);

}  // namespace corvane
