// The region list.
#include "fuzz/ScratchFile.h"
#include "phonebook/Phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  // Static, so the scratch file is set up once and then rewritten by each run in this process.
  static fuzz::ScratchFile file("ceregion.txt");
  Phonebook book;
  book.LoadRegionList(file.Write(fuzz::Bytes(data, size)));
  book.MarkRegionsWithCities();
  return 0;
}
