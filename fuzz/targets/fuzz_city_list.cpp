// The city list as read from its file.
#include "fuzz/ScratchFile.h"
#include "phonebook/Phonebook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static fuzz::ScratchFile file("cecity.txt");
  Phonebook book;
  book.LoadCityList(file.Write(fuzz::Bytes(data, size)));
  book.MarkRegionsWithCities();
  return 0;
}
