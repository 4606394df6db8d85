/*
 * Tests one access point against each chosen part of a filter; a single mismatch rejects it, and a
 * default filter accepts every record.
 */
#include "phonebook/PopFilter.h"

namespace corvane {

bool MatchesFilter(const PopFilter& f, const PopRecord& p) {
  if (!f.anyCountry && p.COUNTRY() != f.country) return false;
  if (!f.anyRegion && !p.REGION().empty() && p.REGION() != f.region) return false;
  if (!f.anyCity && (p.REGION() != f.cityRegion || p.CITY() != f.city)) return false;
  if (!f.anyAreaCode && p.AREA_CODE() != f.areaCode) return false;
  return true;
}

}  // namespace corvane
