/*
 * Reads area-code lines into a hash map and looks patterns up in it. Insert and Find build their
 * keys through one helper, so both always join the texts in the same way. Loading does not clear
 * the map first, so its lines add to or replace what is there.
 */
#include "dialing/AreaCodeRuleMap.h"

#include <memory>

#include "datafiles/LineTokenizer.h"
#include "platform/system/TextFiles.h"

namespace corvane {

namespace {
constexpr int kAreaFields = 3;

std::string MakeKey(std::string_view countryCode, std::string_view areaCode) {
  std::string key;
  key.reserve(countryCode.size() + areaCode.size());
  key.append(countryCode).append(areaCode);
  return key;
}
}  // namespace

void AreaCodeRuleMap::Insert(std::string_view countryCode, std::string_view areaCode,
                             std::string_view pattern) {
  patterns_.insert_or_assign(MakeKey(countryCode, areaCode), std::string(pattern));
}

// The pointer leads into the map: inserting other keys keeps it valid, Clear does not.
const std::string* AreaCodeRuleMap::Find(std::string_view countryCode,
                                         std::string_view areaCode) const {
  auto it = patterns_.find(MakeKey(countryCode, areaCode));
  return it == patterns_.end() ? nullptr : &it->second;
}

void LoadAreaCodeRules(AreaCodeRuleMap& map, const std::filesystem::path& path) {
  std::unique_ptr<TextLineReader> reader = TextLineReader::Open(path);
  if (!reader) return;
  std::string line;
  while (reader->ReadLine(line)) {
    if (IsSkippableLine(line.data())) continue;
    // The fourth slot makes the pattern end at its comma. The fields point into `line`, so Insert
    // has to copy them before the next read.
    char* fields[kAreaFields + 1];
    if (SplitFields(line.data(), fields, kAreaFields + 1) < kAreaFields) continue;
    map.Insert(fields[0], fields[1], fields[2]);
  }
}

bool FindAreaCodeRule(const AreaCodeRuleMap& map, std::string_view countryCode,
                      std::string_view areaCode, std::string& pattern) {
  const std::string* found = map.Find(countryCode, areaCode);
  if (!found) return false;
  pattern = *found;
  return true;
}

}  // namespace corvane
