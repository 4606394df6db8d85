// The access-point file, then the city list derived from what it gave.
#include "fuzz/ScratchFile.h"
#include "phonebook/Phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static fuzz::ScratchFile file("cepop.txt");
  Phonebook book;
  book.ReadPopFile(file.Write(fuzz::Bytes(data, size)));
  book.LoadCityList(file.Absent("cecity.txt"));
  book.MarkRegionsWithCities();
  for (const PopRecord& pop : book.Pops()) (void)book.FindCountryOfPop(pop);
  return 0;
}
