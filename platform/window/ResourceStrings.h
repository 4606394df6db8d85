#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The program's string table, by resource id. An id the table lacks gives
// the empty text, as a failed load does on the handheld.
std::string LoadResourceString(std::uint32_t id);

// Ids the window code uses by name.
inline constexpr std::uint32_t kIdrMainFrame = 128;  // document template string and menu

}  // namespace corvane
