// The mobile operators' file: as the database, and as a bundle's file merged
// over a small database, with what every reader relies on checked.
#include <string>

#include "fuzz/ScratchFile.h"
#include "mobile/MobileProviders.h"

namespace {

void Check(const corvane::MobileProviders& providers) {
  for (std::size_t i = 0; i < providers.countries.size(); ++i) {
    const corvane::MobileCountry& c = providers.countries[i];
    if (c.code.size() != 2 || c.code[0] < 'a' || c.code[0] > 'z' || c.code[1] < 'a' || c.code[1] > 'z')
      __builtin_trap();
    if (i > 0 && !(providers.countries[i - 1].code < c.code)) __builtin_trap();  // ordered, once each
    if (providers.FindCountry(c.code) != &c) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  static const MobileProviders base = [] {
    std::string error;
    auto parsed = MobileProviders::Parse(
        "<serviceproviders format=\"2.0\"><country code=\"de\"><name>Germany</name>"
        "<provider><name>One</name><gsm><network-id mcc=\"262\" mnc=\"01\"/><apn value=\"web\"/></gsm></provider>"
        "</country></serviceproviders>",
        error);
    if (!parsed) __builtin_trap();
    return *parsed;
  }();
  std::string error;
  auto parsed = MobileProviders::Parse(fuzz::Bytes(data, size), error);
  if (!parsed) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  Check(*parsed);
  MobileProviders merged = base;
  merged.MergeBundle(*parsed);
  Check(merged);
  return 0;
}
