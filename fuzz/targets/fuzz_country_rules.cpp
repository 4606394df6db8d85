// The country dialing rules, "cedr_country.txt".
#include "dialing/CountryRuleTable.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static fuzz::ScratchFile file("cedr_country.txt");
  CountryRuleTable table;
  LoadCountryRules(table, file.Write(fuzz::Bytes(data, size)));
  // Besides ordinary codes this tries zero, a negative number and 65537, which would become 1 if
  // cut to 16 bits.
  for (std::int32_t code : {0, 1, 49, 65537, -1}) (void)FindCountryRule(table, code);
  return 0;
}
