#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/CityEntry.h"
#include "phonebook/CityRanks.h"
#include "phonebook/ColumnMap.h"
#include "phonebook/CountryEntry.h"
#include "phonebook/PopRecord.h"
#include "platform/system/TranslatedText.h"
#include "phonebook/RegionEntry.h"

namespace corvane {

class DeviceRoot;
class MessageBoxService;

// The access points and the country, city and region lists, loaded once at
// start-up and never changed afterwards. Everybody else holds plain pointers
// to its records and entries, which stay valid while the Phonebook lives (a
// load replaces a list and invalidates pointers into it).
class Phonebook {
 public:
  Phonebook() = default;
  Phonebook(const Phonebook&) = delete;
  Phonebook& operator=(const Phonebook&) = delete;
  Phonebook(Phonebook&&) = default;
  Phonebook& operator=(Phonebook&&) = default;

  // The load sequence of start-up: regions, access points, cities (derived
  // from the access points and written when "cecity.txt" is missing),
  // countries (with the dialing location's country code), then
  // MarkRegionsWithCities. 0 when the dialer can go on; 1 when start-up must
  // end, its message ("POP database is empty; Please sync the phonebook." or
  // "Unable to open country file") already shown through `messages`.
  int LoadPhonebook(const DeviceRoot& root, std::string_view fromCountryCode,
                    MessageBoxService& messages);
  // The message of a load that found no access points (untranslated: shown through Tr).
  static constexpr const char* kEmptyDatabaseText =
      CORVANE_TRANSLATE_NOOP("corvane", "POP database is empty; Please sync the phonebook.");

  // The steps of LoadPhonebook.
  // 0 read, 1 first line does not begin with "#VER", -1 cannot be opened.
  int ReadPopFile(const std::filesystem::path& path);
  // 0 loaded, 1 cannot be opened.
  int LoadRegionList(const std::filesystem::path& path);
  // Reads the city file; when it cannot be opened, derives the list from the
  // access points (sorted by country code, region code, city name as exact
  // text, no duplicates) and writes it to `path`. Always 0.
  int LoadCityList(const std::filesystem::path& path);
  // 0 loaded, 1 cannot be opened. Keeps the countries that have cities
  // (shown 1) and the dialing location's country (shown 0). Resets the
  // lookup caches.
  int LoadCountryList(const std::filesystem::path& path, std::string_view locationCountryCode);
  void MarkRegionsWithCities();

  // Lookups with a one-entry cache each: the first matching entry, or
  // nullptr. A failed lookup leaves the cache as it was, so an empty key
  // answers nullptr until some lookup has been cached.
  const CountryEntry* FindCountryByCode(std::string_view code) const;
  const CountryEntry* FindCountryByName(std::string_view name) const;
  const CountryEntry* FindCountryOfPop(const PopRecord& pop) const;

  // The lists, in their order (access points in file order).
  const std::vector<PopRecord>& Pops() const { return pops_; }
  const std::vector<CountryEntry>& Countries() const { return countries_; }
  const std::vector<CityEntry>& Cities() const { return cities_; }
  const std::vector<RegionEntry>& Regions() const { return regions_; }

  // The column assignment in force; a "#HDR" line changes it for the rest of
  // the run (a later ReadPopFile starts from it).
  const ColumnMap& Columns() const { return columns_; }

  // The ranks of the access points' CITY texts, for SortPops; made at the
  // first call after a read (a few tens of milliseconds for a million access
  // points) and kept until the next read.
  const CityRanks& CityOrder() const;

  // Bytes reserved for the access points' texts.
  std::size_t PopTextBytes() const { return popTexts_.Capacity(); }

 private:
  struct LookupCache {
    std::string key;
    const CountryEntry* result = nullptr;
  };
  template <class Field>
  const CountryEntry* Find(LookupCache& cache, std::string_view key, Field field) const;
  void ResetLookupCaches();
  void DeriveCityList();

  std::vector<PopRecord> pops_;
  TextArena popTexts_;
  mutable std::unique_ptr<CityRanks> cityRanks_;
  std::vector<CountryEntry> countries_;
  std::vector<CityEntry> cities_;
  std::vector<RegionEntry> regions_;
  ColumnMap columns_;
  mutable LookupCache byCode_, byName_, ofPop_;
};

}  // namespace corvane
