#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane {

// Same-area patterns of single areas, from "cedr_areacode.txt". The key is the
// country code text followed directly by the area code text ("US" and "212"
// give "US212"), matched exactly and case-sensitively.
class AreaCodeRuleMap {
 public:
  // A later pattern for the same key replaces the earlier one.
  void Insert(std::string_view countryCode, std::string_view areaCode, std::string_view pattern);
  const std::string* Find(std::string_view countryCode, std::string_view areaCode) const;
  std::size_t Size() const { return patterns_.size(); }
  void Clear() { patterns_.clear(); }

 private:
  std::unordered_map<std::string, std::string> patterns_;
};

// Fills `map` from the area-code file at `path`: country code, area code and
// same-area pattern per line; shorter lines and comment lines are skipped,
// further fields ignored. A missing file leaves the map as it was.
void LoadAreaCodeRules(AreaCodeRuleMap& map, const std::filesystem::path& path);

// When `map` holds the key, overwrites `pattern` with its pattern and returns
// true; otherwise leaves `pattern` unchanged.
bool FindAreaCodeRule(const AreaCodeRuleMap& map, std::string_view countryCode,
                      std::string_view areaCode, std::string& pattern);

}  // namespace corvane
