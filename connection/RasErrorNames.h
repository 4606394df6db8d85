#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The symbolic name of a RAS error code 600..756 ("UNKNOWN" for 600) or
// of this system's own codes (900 ERROR_NUMBER_BLACKLISTED, 901
// ERROR_DIAL_DELAYED); nullptr for any other code.
const char* RasErrorName(std::uint32_t code);

// The text shown for a RAS error: "Ras Error %d : %s" with the code and its
// name for a code RasErrorName names, else "Ras Dial Error %d" (the code in signed decimal).
// Always returns 1.
int RasErrorText(std::int32_t code, std::string& output);

// The name of a connection state ("RASCS_DeviceConnected"), or the state in
// decimal for a value without a name. For diagnostics only.
std::string RasStateName(std::uint32_t state);

}  // namespace corvane
