#pragma once

#include <cstdint>

namespace corvane {

// A plain-language line for the RAS errors a traveller meets on the road
// (busy, no answer, no dial tone, no carrier, refused access, a modem that
// does not answer, a tunnel that is refused, and a mobile line's SIM, network
// and roaming ends): what happened and what to try.
// It is shown under the "Ras Error %d : %s" line, never instead of it.
// nullptr for every other code. The English text, marked for translation
// under kTextContext: pass it through Tr.
const char* RasErrorAdvice(std::uint32_t code);

}  // namespace corvane
