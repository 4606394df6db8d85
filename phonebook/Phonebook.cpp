#include "phonebook/Phonebook.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "datafiles/DataLineReader.h"
#include "datafiles/LineTokenizer.h"
#include "phonebook/CityFile.h"
#include "phonebook/TextKeys.h"
#include "platform/system/DeviceRoot.h"
#include "platform/system/TextFiles.h"
#include "platform/system/TextFormat.h"
#include "platform/system/Utf8.h"
#include "platform/system/TranslatedText.h"
#include "platform/window/MessageBoxService.h"

namespace corvane {

namespace {

constexpr const char* kPopFile = "\\Program Files\\Nomra\\cepbook.txt";
constexpr const char* kRegionFile = "\\Program Files\\Nomra\\ceregion.txt";
constexpr const char* kCityFile = "\\Program Files\\Nomra\\cecity.txt";
constexpr const char* kCountryFile = "\\Program Files\\Nomra\\cecountry.txt";
constexpr const char* kNoCountryFile = CORVANE_TRANSLATE_NOOP("corvane", "Unable to open country file");

// Runs `onLine` with the line buffer and its fields for every line of `path`
// that is not a blank or comment line, split into at most `capacity` fields.
// False when the file cannot be opened. When `list` is given, it is
// reserved for the whole file once the first lines have shown how long a
// line is, so that it does not grow by copies.
template <int capacity, class OnLine, class List = std::vector<int>>
bool ForEachDataLine(const std::filesystem::path& path, OnLine onLine, List* list = nullptr) {
  auto reader = DataLineReader::Open(path);
  if (!reader) return false;
  DataLineReader::Line line;
  FieldSpan fields[capacity];
  constexpr std::size_t kSampleLines = 1024;
  std::size_t lines = 0;
  while (reader->Next(line)) {
    if (list != nullptr && ++lines == kSampleLines) {
      const double perLine = static_cast<double>(reader->Consumed()) / static_cast<double>(kSampleLines);
      list->reserve(static_cast<std::size_t>(static_cast<double>(reader->FileSize()) / perLine * 1.1) + kSampleLines);
    }
    if (IsSkippableCutLine(line.text)) continue;
    int n = SplitFields(line.text, line.size, fields, capacity);
    onLine(fields, n);
  }
  return true;
}

std::string_view View(const FieldSpan& f) { return std::string_view(f.text, f.size); }

// ReadLeadingInt, with a short way for the common field of a few digits.
int ReadNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || static_cast<unsigned char>(text[0] - '0') > 9) return ReadLeadingInt(text);
  // Nine digits or fewer cannot leave the integer's range.
  int value = 0;
  for (char c : text) {
    if (static_cast<unsigned char>(c - '0') > 9) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int Phonebook::LoadPhonebook(const DeviceRoot& root, std::string_view fromCountryCode,
                             MessageBoxService& messages) {
  if (LoadRegionList(root.Map(kRegionFile)) != 0) {
    messages.Show(Tr(kEmptyDatabaseText));
    return 1;
  }
  if (ReadPopFile(root.Map(kPopFile)) != 0) {
    messages.Show(Tr(kEmptyDatabaseText));
    return 1;
  }
  LoadCityList(root.Map(kCityFile));
  if (LoadCountryList(root.Map(kCountryFile), fromCountryCode) != 0) {
    messages.Show(Tr(kNoCountryFile));
    return 1;
  }
  MarkRegionsWithCities();
  return 0;
}

int Phonebook::ReadPopFile(const std::filesystem::path& path) {
  cityRanks_.reset();
  pops_.clear();
  pops_.shrink_to_fit();
  popTexts_.Clear();
  auto reader = DataLineReader::Open(path);
  if (!reader) return -1;

  DataLineReader::Line line;
  FieldSpan fields[29];
  bool first = true;
  // Once the first rows have shown how long a row is, the list is reserved
  // for the whole file, so that it does not grow by copies (a growing list
  // holds its old and its new storage at once).
  constexpr std::size_t kSampleRows = 4096;
  bool reserved = false;
  while (reader->Next(line)) {
    char* buf = line.text;
    if (first) {
      if (line.size < 4 || std::memcmp(buf, "#VER", 4) != 0) return 1;
      first = false;
    }
    if (IsSkippableCutLine(buf)) {
      if (std::strncmp(buf, "#HDR", 4) != 0) continue;
      int n = SplitFields(buf, line.size, fields, kPopColumnCount);
      for (int i = 0; i < n; ++i) {
        std::string_view name = View(fields[i]);
        // The first name follows "#HDR" and one separator character, which
        // may take several bytes (a no-break space, or U+FFFD for an invalid byte).
        if (i == 0) name.remove_prefix(FirstChars(name, 5).size());
        columns_.Assign(name, i);
      }
      continue;
    }
    if (SplitFields(buf, line.size, fields, 29) < kPopColumnCount) continue;

    auto text = [&](PopColumn c) { return View(fields[columns_.Position(c)]); };
    auto number = [&](PopColumn c) { return ReadNumber(text(c)); };
    std::string_view pop = text(PopColumn::POP);
    if (!pops_.empty() && pops_.back().POP() == pop) continue;

    if (!reserved && pops_.size() == kSampleRows) {
      reserved = true;
      const double perRow = static_cast<double>(reader->Consumed()) / static_cast<double>(kSampleRows);
      pops_.reserve(static_cast<std::size_t>(static_cast<double>(reader->FileSize()) / perRow * 1.1) + kSampleRows);
    }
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
  bool opened = ForEachDataLine<4>(path, [&](FieldSpan* f, int n) {
    if (n == 4)
      regions_.push_back({std::string(View(f[0])), std::string(View(f[1])), std::string(View(f[2])),
                          std::string(View(f[3])), 0});
  });
  return opened ? 0 : 1;
}

int Phonebook::LoadCityList(const std::filesystem::path& path) {
  cities_.clear();
  bool opened = ForEachDataLine<4>(path, [&](FieldSpan* f, int n) {
    if (n == 4)
      cities_.push_back({std::string(View(f[0])), std::string(View(f[1])), std::string(View(f[2])),
                         std::string(View(f[3]))});
  }, &cities_);
  if (opened) return 0;
  DeriveCityList();
  // A failed write is silent: the derived list serves this run.
  WriteFileAtomically(path, FormatCityFile(cities_));
  return 0;
}

namespace {

// The hash of an access point's city key: country, region and city.
std::uint32_t CityKeyTag(const PopRecord& p) {
  return HashTag(MixText(MixText(MixText(kTextHashSeed, p.COUNTRY()), p.REGION()), p.CITY()));
}

// Whether a stored key (country, zero byte, region, zero byte, city) is the
// access point's.
bool IsCityKeyOf(std::string_view key, const PopRecord& p) {
  const std::string_view country = p.COUNTRY(), region = p.REGION(), city = p.CITY();
  if (key.size() != country.size() + region.size() + city.size() + 2) return false;
  const char* k = key.data();
  auto same = [](const char* a, std::string_view b) { return b.empty() || std::memcmp(a, b.data(), b.size()) == 0; };
  return same(k, country) && k[country.size()] == '\0' && same(k + country.size() + 1, region) &&
         k[country.size() + 1 + region.size()] == '\0' && same(k + country.size() + region.size() + 2, city);
}

}  // namespace

void Phonebook::DeriveCityList() {
  // Gives the list that inserting every access point into a sorted list
  // gives: ordered by country code, region code and city name as exact text,
  // one entry per key. Equal keys make equal entries, so the duplicates are
  // dropped first (there are several access points per city) and only the
  // distinct cities are sorted.
  //
  // A key is written as country, zero byte, region, zero byte, city: texts
  // read from the file hold no zero byte, so these keys order as the three
  // texts do one after the other. The distinct keys lie one after another in
  // one buffer, and the table of them holds each key's hash, so that looking
  // a key up reads one table slot and, for a key already there, one stretch
  // of that buffer, never another record.
  //
  // At a million access points the table and the buffer outgrow the
  // processor's caches, so each access point's slot is fetched some steps
  // ahead of its lookup, and the key a slot names halfway there: the lookups
  // then wait for memory together instead of one after the other.
  struct Slot {
    std::uint32_t tag;     // the key's hash; it also places the slot
    std::uint32_t offset;  // of the key in `keys` (its size first), kEmpty when free
  };
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  constexpr std::size_t kAhead = 16;
  const std::size_t n = pops_.size();
  std::string keys;
  std::vector<Slot> table(1024, Slot{0, kEmpty});
  std::size_t distinct = 0;
  auto keyAt = [&keys](std::uint32_t offset) {
    std::uint32_t size;
    std::memcpy(&size, keys.data() + offset, sizeof size);
    return std::string_view(keys.data() + offset + sizeof size, size);
  };
  std::uint32_t tags[kAhead * 2];  // pop i's tag at i % (2 * kAhead)
  for (std::size_t i = 0; i < n + kAhead; ++i) {
    // The records themselves come from memory too: each one and its texts
    // are asked for ahead of their hash.
    if (i + 4 * kAhead < n) __builtin_prefetch(&pops_[i + 4 * kAhead]);
    if (i + 2 * kAhead < n) __builtin_prefetch(pops_[i + 2 * kAhead].COUNTRY().data());
    if (i < n) {
      const std::uint32_t tag = CityKeyTag(pops_[i]);
      tags[i % (kAhead * 2)] = tag;
      __builtin_prefetch(&table[tag & (table.size() - 1)]);
    }
    if (i >= kAhead / 2 && i - kAhead / 2 < n) {
      const Slot& slot = table[tags[(i - kAhead / 2) % (kAhead * 2)] & (table.size() - 1)];
      if (slot.offset != kEmpty) __builtin_prefetch(keys.data() + slot.offset);
    }
    if (i < kAhead) continue;
    const std::size_t at = i - kAhead;
    const std::uint32_t tag = tags[at % (kAhead * 2)];
    const PopRecord& pop = pops_[at];
    std::size_t mask = table.size() - 1;
    std::size_t j = tag & mask;
    bool found = false;
    for (; table[j].offset != kEmpty; j = (j + 1) & mask) {
      if (table[j].tag == tag && IsCityKeyOf(keyAt(table[j].offset), pop)) {
        found = true;
        break;
      }
    }
    if (found) continue;
    table[j] = {tag, static_cast<std::uint32_t>(keys.size())};
    const std::uint32_t size =
        static_cast<std::uint32_t>(pop.COUNTRY().size() + pop.REGION().size() + pop.CITY().size() + 2);
    keys.append(reinterpret_cast<const char*>(&size), sizeof size);
    keys.append(pop.COUNTRY());
    keys.push_back('\0');
    keys.append(pop.REGION());
    keys.push_back('\0');
    keys.append(pop.CITY());
    if (++distinct * 2 > table.size()) {
      std::vector<Slot> bigger(table.size() * 2, Slot{0, kEmpty});
      mask = bigger.size() - 1;
      for (const Slot& slot : table) {
        if (slot.offset == kEmpty) continue;
        std::size_t m = slot.tag & mask;
        while (bigger[m].offset != kEmpty) m = (m + 1) & mask;
        bigger[m] = slot;
      }
      table.swap(bigger);
    }
  }

  // Sorted by their first sixteen bytes as numbers; only keys that agree
  // there are compared as texts.
  struct SortKey {
    std::uint64_t high, low;
    std::uint32_t offset, size;
  };
  std::vector<SortKey> order;
  order.reserve(distinct);
  for (const Slot& slot : table) {
    if (slot.offset == kEmpty) continue;
    const std::string_view k = keyAt(slot.offset);
    order.push_back({BigEndianHead(k), BigEndianHead(k, 8),
                     static_cast<std::uint32_t>(k.data() - keys.data()), static_cast<std::uint32_t>(k.size())});
  }
  std::vector<Slot>().swap(table);
  std::sort(order.begin(), order.end(), [&keys](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return std::string_view(keys.data() + a.offset, a.size) < std::string_view(keys.data() + b.offset, b.size);
  });

  // The key of the first region with the access point's region code, of any country.
  std::unordered_map<std::string_view, std::string_view> keyOfRegion;
  for (const auto& r : regions_) keyOfRegion.emplace(r.regionCode, r.regionKey);

  cities_.reserve(order.size());
  for (const SortKey& k : order) {
    std::string_view text(keys.data() + k.offset, k.size);
    const std::size_t end1 = text.find('\0');
    const std::size_t end2 = text.find('\0', end1 + 1);
    std::string_view country = text.substr(0, end1);
    std::string_view region = text.substr(end1 + 1, end2 - end1 - 1);
    std::string_view city = text.substr(end2 + 1);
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

  bool opened = ForEachDataLine<5>(path, [&](FieldSpan* f, int n) {
    if (n < 4) return;
    std::string_view code = View(f[0]);
    int shown;
    if (withCities.count(code)) {
      shown = 1;
    } else if (code == locationCountryCode) {
      shown = 0;
    } else {
      return;
    }
    int placement = ReadLeadingInt(View(f[3]));
    countries_.push_back({std::string(code), ReadLeadingInt(View(f[1])), std::string(View(f[2])),
                          placement == 0 ? -1 : placement,
                          shown});
  });
  return opened ? 0 : 1;
}

void Phonebook::MarkRegionsWithCities() {
  std::unordered_set<std::string_view> cityKeys;
  for (const auto& c : cities_) cityKeys.insert(c.regionKey);
  for (auto& r : regions_) {
    if (r.hasCities == 1) continue;
    // The region's country must be listed and some city must carry its key. The city's own country
    // is not compared.
    if (FindCountryByCode(r.countryCode) != nullptr && cityKeys.count(r.regionKey)) r.hasCities = 1;
  }
}

const CityRanks& Phonebook::CityOrder() const {
  if (!cityRanks_) cityRanks_ = std::make_unique<CityRanks>(pops_.data(), pops_.size());
  return *cityRanks_;
}

template <class Field>
const CountryEntry* Phonebook::Find(LookupCache& cache, std::string_view key, Field field) const {
  if (key == cache.key) return cache.result;
  for (const auto& c : countries_) {
    if (c.*field == key) {
      // Written only on success, so a miss scans the whole list each time it is asked. The caches
      // are mutable: const lookups still change them.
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
