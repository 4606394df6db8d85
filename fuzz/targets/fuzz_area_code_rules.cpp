// The area-code dialing rules, "cedr_areacode.txt".
#include "dialing/AreaCodeRuleMap.h"
#include "fuzz/ScratchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  // Static, so the folder is set up once and the file is reused for every input.
  static fuzz::ScratchFile file("cedr_areacode.txt");
  // A new map each time keeps rules from one input out of the next.
  AreaCodeRuleMap map;
  LoadAreaCodeRules(map, file.Write(fuzz::Bytes(data, size)));
  std::string pattern;
  (void)FindAreaCodeRule(map, "US", "212", pattern);
  return 0;
}
