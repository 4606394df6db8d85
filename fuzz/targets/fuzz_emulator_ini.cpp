// The emulated handheld's "emulator.ini", then the lookups made from it.
#include "fuzz/ScratchFile.h"
#include "platform/remote/emulated/EmulatorConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  std::vector<std::string> warnings;
  EmulatorConfig config = EmulatorConfig::Parse(fuzz::Bytes(data, size), "emulator.ini", warnings);
  // The numbers differ in shape, one being empty; what matches depends on the fuzzed text, so a
  // null rule is a normal outcome and only a found one is asked for its fail state.
  for (const char* number : {"5550199", "+1 (617) 555-0100", "", "0676"}) {
    if (const EmulatorConfig::NumberRule* rule = config.RuleFor(number)) (void)rule->FailState();
  }
  (void)config.VpnResultFor("10.9.9.9");
  return 0;
}
