// The country list, after a city list that names a few countries.
#include "fuzz/ScratchFile.h"
#include "phonebook/Phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static fuzz::ScratchFile cities("cecity.txt");
  static fuzz::ScratchFile file("cecountry.txt");
  static bool written = false;
  // The city file never changes, so it is written on the first input only; each later run just
  // loads it again into a new phonebook.
  if (!written) {
    cities.Write("US,NY,New York\nDE,BY,Munich\nFR,,Paris\n");
    written = true;
  }
  Phonebook book;
  book.LoadCityList(cities.Path());
  // The cities must be loaded first, so that the fuzzed country list meets a phonebook that
  // already has entries.
  book.LoadCountryList(file.Write(fuzz::Bytes(data, size)), "US");
  for (const CountryEntry& country : book.Countries()) {
    (void)book.FindCountryByCode(country.code);
    (void)book.FindCountryByName(country.name);
  }
  (void)book.FindCountryByCode("");
  return 0;
}
