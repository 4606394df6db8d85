#include "phonebook/Phonebook.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "datafiles/LineTokenizer.h"
#include "phonebook/CityFile.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

namespace {

constexpr const char* kPopFile = "\\Program Files\\Nomra\\cepbook.txt";
constexpr const char* kRegionFile = "\\Program Files\\Nomra\\ceregion.txt";
constexpr const char* kCityFile = "\\Program Files\\Nomra\\cecity.txt";
constexpr const char* kCountryFile = "\\Program Files\\Nomra\\cecountry.txt";
constexpr const char* kNoPhonebook = "POP database is empty; Please sync the phonebook.";
constexpr const char* kNoCountryFile = "Unable to open country file";

// Runs `onLine` with the line buffer and its fields for every line of `path`
// that is not a blank or comment line, split into at most `capacity` fields.
// False when the file cannot be opened.
template <int capacity, class OnLine>
bool ForEachDataLine(const std::filesystem::path& path, OnLine onLine) {
  auto reader = TextLineReader::Open(path);
  if (!reader) return false;
  std::string line;
  char* fields[capacity];
  while (reader->ReadLine(line)) {
    if (IsSkippableLine(line.data())) continue;
    int n = SplitFields(line.data(), fields, capacity);
    onLine(fields, n);
  }
  return true;
}

}  // namespace

int Phonebook::LoadPhonebook(const DeviceRoot& root, std::string_view fromCountryCode,
                             MessageBoxService& messages) {
  if (LoadRegionList(root.Map(kRegionFile)) != 0) {
    messages.Show(kNoPhonebook);
    return 1;
  }
  if (ReadPopFile(root.Map(kPopFile)) != 0) {
    messages.Show(kNoPhonebook);
    return 1;
  }
  LoadCityList(root.Map(kCityFile));
  if (LoadCountryList(root.Map(kCountryFile), fromCountryCode) != 0) {
    messages.Show(kNoCountryFile);
    return 1;
  }
  MarkRegionsWithCities();
  return 0;
}

int Phonebook::ReadPopFile(const std::filesystem::path& path) {
  pops_.clear();
  popTexts_.Clear();
  auto reader = TextLineReader::Open(path);
  if (!reader) return -1;

  std::string line;
  char* fields[29];
  bool first = true;
  while (reader->ReadLine(line)) {
    if (first) {
      if (line.compare(0, 4, "#VER") != 0) return 1;
      first = false;
    }
    char* buf = line.data();
    if (IsSkippableLine(buf)) {
      if (std::strncmp(buf, "#HDR", 4) != 0) continue;
      int n = SplitFields(buf, fields, kPopColumnCount);
      for (int i = 0; i < n; ++i) {
        std::string_view name(fields[i]);
        // The first name follows "#HDR" and one separator character.
        if (i == 0) name = name.size() >= 5 ? name.substr(5) : std::string_view();
        columns_.Assign(name, i);
      }
      continue;
    }
    if (SplitFields(buf, fields, 29) < kPopColumnCount) continue;

    auto text = [&](PopColumn c) { return std::string_view(fields[columns_.Position(c)]); };
    auto number = [&](PopColumn c) { return ReadLeadingInt(text(c)); };
    std::string_view pop = text(PopColumn::POP);
    if (!pops_.empty() && pops_.back().POP() == pop) continue;

    pops_.emplace_back(
        PopFields{
            .POP = pop,
            .COUNTRY = text(PopColumn::COUNTRY),
            .REGION = text(PopColumn::REGION),
            .CITY = text(PopColumn::CITY),
            .AREA_CODE = text(PopColumn::AREA_CODE),
            .PHONE_NUMBER = text(PopColumn::PHONE_NUMBER),
            .SUPPORT_PHONE = text(PopColumn::SUPPORT_PHONE),
            .MAX_SPEED = number(PopColumn::MAX_SPEED),
            .SCRIPT = text(PopColumn::SCRIPT),
            .PREFIX = text(PopColumn::PREFIX),
            .SUFFIX = text(PopColumn::SUFFIX),
            .ALL_CITY = number(PopColumn::ALL_CITY),
            .SORT_ORDER = number(PopColumn::SORT_ORDER),
            .STATIC_DNS = number(PopColumn::STATIC_DNS),
            .DNS_IP = text(PopColumn::DNS_IP),
            .ISDN = number(PopColumn::ISDN),
            .TIME_START = number(PopColumn::TIME_START),
            .TIME_END = number(PopColumn::TIME_END),
            .MEDIA = text(PopColumn::MEDIA),
            .BILL_CODE = text(PopColumn::BILL_CODE),
            .fromPhonebook = 1,
        },
        popTexts_);
  }
  return 0;
}

int Phonebook::LoadRegionList(const std::filesystem::path& path) {
  regions_.clear();
  bool opened = ForEachDataLine<4>(path, [&](char** f, int n) {
    if (n == 4) regions_.push_back({f[0], f[1], f[2], f[3], 0});
  });
  return opened ? 0 : 1;
}

int Phonebook::LoadCityList(const std::filesystem::path& path) {
  cities_.clear();
  bool opened = ForEachDataLine<4>(path, [&](char** f, int n) {
    if (n == 4) cities_.push_back({f[0], f[1], f[2], f[3]});
  });
  if (opened) return 0;
  DeriveCityList();
  // A failed write is silent: the derived list serves this run.
  WriteFileAtomically(path, FormatCityFile(cities_));
  return 0;
}

void Phonebook::DeriveCityList() {
  // Gives the list that inserting every access point into a sorted list
  // gives: ordered by country code, region code and city name as exact text,
  // one entry per key. Equal keys make equal entries, so the duplicates are
  // dropped first (there are several access points per city) and only the
  // distinct cities are sorted.
  using Key = std::tuple<std::string_view, std::string_view, std::string_view>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::hash<std::string_view> h;
      std::size_t v = h(std::get<0>(k));
      v = v * 1000003u ^ h(std::get<1>(k));
      return v * 1000003u ^ h(std::get<2>(k));
    }
  };
  std::unordered_set<Key, KeyHash> seen;
  seen.reserve(pops_.size() / 2 + 1);
  std::vector<Key> order;
  for (const auto& p : pops_) {
    Key key(p.COUNTRY(), p.REGION(), p.CITY());
    if (seen.insert(key).second) order.push_back(key);
  }
  std::sort(order.begin(), order.end());

  // The key of the first region with the access point's region code, of any country.
  std::unordered_map<std::string_view, std::string_view> keyOfRegion;
  for (const auto& r : regions_) keyOfRegion.emplace(r.regionCode, r.regionKey);

  cities_.reserve(order.size());
  for (const auto& [country, region, city] : order) {
    std::string_view regionKey;
    if (!region.empty()) {
      auto it = keyOfRegion.find(region);
      if (it != keyOfRegion.end()) regionKey = it->second;
    }
    cities_.push_back({std::string(country), std::string(region), std::string(city), std::string(regionKey)});
  }
}

int Phonebook::LoadCountryList(const std::filesystem::path& path,
                               std::string_view locationCountryCode) {
  countries_.clear();
  ResetLookupCaches();
  std::unordered_set<std::string_view> withCities;
  for (const auto& c : cities_) withCities.insert(c.countryCode);

  bool opened = ForEachDataLine<5>(path, [&](char** f, int n) {
    if (n < 4) return;
    std::string_view code(f[0]);
    int shown;
    if (withCities.count(code)) {
      shown = 1;
    } else if (code == locationCountryCode) {
      shown = 0;
    } else {
      return;
    }
    int placement = ReadLeadingInt(f[3]);
    countries_.push_back({std::string(code), ReadLeadingInt(f[1]), f[2], placement == 0 ? -1 : placement,
                          shown});
  });
  return opened ? 0 : 1;
}

void Phonebook::MarkRegionsWithCities() {
  std::unordered_set<std::string_view> cityKeys;
  for (const auto& c : cities_) cityKeys.insert(c.regionKey);
  for (auto& r : regions_) {
    if (r.hasCities == 1) continue;
    if (FindCountryByCode(r.countryCode) != nullptr && cityKeys.count(r.regionKey)) r.hasCities = 1;
  }
}

template <class Field>
const CountryEntry* Phonebook::Find(LookupCache& cache, std::string_view key, Field field) const {
  if (key == cache.key) return cache.result;
  for (const auto& c : countries_) {
    if (c.*field == key) {
      cache.key = key;
      cache.result = &c;
      return &c;
    }
  }
  return nullptr;
}

const CountryEntry* Phonebook::FindCountryByCode(std::string_view code) const {
  return Find(byCode_, code, &CountryEntry::code);
}

const CountryEntry* Phonebook::FindCountryByName(std::string_view name) const {
  return Find(byName_, name, &CountryEntry::name);
}

const CountryEntry* Phonebook::FindCountryOfPop(const PopRecord& pop) const {
  return Find(ofPop_, pop.COUNTRY(), &CountryEntry::code);
}

void Phonebook::ResetLookupCaches() {
  byCode_ = {};
  byName_ = {};
  ofPop_ = {};
}

}  // namespace corvane
