#pragma once

// The variable-size blocks both line backends fill for the telephony
// service's callers (layouts: RasRecords.h varblock, TelephonyService.h
// linecaps). Each checks the caller's block first: kLineErrInvalParam when
// its total size exceeds the byte string, kLineErrStructureTooSmall when the
// fixed part does not fit. A block too small for the variable part gets only
// its needed size, and 0 is returned, as on the handheld.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// A device configuration block holding `data` in `stringFormat`
// (varblock::kStringFormat*).
std::int32_t FillConfigBlock(std::string& block, std::string_view data, std::uint32_t stringFormat);

// A line capabilities block (Unicode strings) with `mediaModes` and the line
// name `nameBytes`, UTF-16LE with its terminator; empty: the block has no name.
std::int32_t FillLineCaps(std::string& caps, std::string_view nameBytes, std::uint32_t mediaModes);

}  // namespace corvane
